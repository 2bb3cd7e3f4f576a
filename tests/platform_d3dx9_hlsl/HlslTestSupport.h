// Compiling through the public entry point and reading the carried program back.
#pragma once

#include <gtest/gtest.h>

#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>

#include <memory>
#include <string>
#include <vector>

#include "HlslCompiler.h"
#include "d3dx9shader.h"

namespace fernmoor::hlsl::testing {

// Gives the HLSL tests one call to compile a source and one to check the resulting GLSL. Compile
// copies the tokens and messages out of the returned buffers, releases those, and decodes the
// program carried in the tokens. GlslProblems parses and links such GLSL with glslang and returns
// an empty string when nothing is wrong.
struct Compiled {
  HRESULT hr = E_FAIL;
  std::vector<DWORD> tokens;
  std::string errors;
  CompiledProgram program;
};

inline Compiled Compile(const std::string &source, const char *profile, const char *entry = "main",
                        const D3DXMACRO *defines = nullptr) {
  Compiled out;
  LPD3DXBUFFER code = nullptr, errors = nullptr;
  out.hr = D3DXCompileShader(source.c_str(), static_cast<UINT>(source.size()), defines, nullptr, entry, profile, 0,
                             &code, &errors, nullptr);
  if (code) {
    const DWORD *words = static_cast<const DWORD *>(code->GetBufferPointer());
    out.tokens.assign(words, words + code->GetBufferSize() / sizeof(DWORD));
    // EXPECT rather than ASSERT: an ASSERT returns without a value, which this function cannot do,
    // and it would skip the Release below.
    EXPECT_TRUE(DecodeProgram(out.tokens.data(), out.tokens.size(), &out.program));
    code->Release();
  }
  if (errors) {
    out.errors = static_cast<const char *>(errors->GetBufferPointer());
    errors->Release();
  }
  return out;
}

// Checks GLSL as a desktop GL 3.3 driver would; several stages are linked, so varyings must meet.
inline std::string GlslProblems(const std::vector<std::pair<EShLanguage, std::string>> &stages) {
  // A local static runs this once per process, before the first shader is made.
  static const bool initialized = glslang::InitializeProcess();
  (void)initialized;
  std::vector<std::unique_ptr<glslang::TShader>> shaders;
  // Declared after the shaders so that it is destroyed before them, as it holds plain pointers to
  // them.
  glslang::TProgram program;
  for (const auto &[language, text] : stages) {
    auto shader = std::make_unique<glslang::TShader>(language);
    const char *strings[] = {text.c_str()};
    shader->setStrings(strings, 1);
    shader->setEnvInput(glslang::EShSourceGlsl, language, glslang::EShClientNone, 0);
    // 330 is the version assumed where a text has no #version line of its own.
    if (!shader->parse(GetDefaultResources(), 330, false, EShMsgDefault))
      return std::string("parse: ") + shader->getInfoLog() + "\n" + text;
    program.addShader(shader.get());
    shaders.push_back(std::move(shader));
  }
  if (!program.link(EShMsgDefault)) return std::string("link: ") + program.getInfoLog();
  return "";
}

}  // namespace fernmoor::hlsl::testing
