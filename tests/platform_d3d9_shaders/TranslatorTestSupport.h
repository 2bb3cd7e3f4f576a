// Helpers of the translator tests: assemble a text and translate it.
#pragma once

#include <gtest/gtest.h>

#include "ShaderCase.h"

namespace fernmoor::d3d9::testing {

inline std::vector<DWORD> Assemble(const std::string &text) {
  std::vector<DWORD> tokens;
  std::string error;
  EXPECT_TRUE(BuildShader({text, "", ""}, &tokens, &error)) << text << "\n" << error;
  return tokens;
}

inline bool IsPixelText(const std::string &text) { return text.rfind("ps", 0) == 0; }

inline GlslStage Translate(const std::string &text, const std::array<SamplerKind, 16> &kinds = {}) {
  return TranslateShader(Assemble(text), IsPixelText(text), kinds);
}

}  // namespace fernmoor::d3d9::testing
