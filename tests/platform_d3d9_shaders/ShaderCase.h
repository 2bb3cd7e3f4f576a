// One shader case read from its data file: the shader sources (assembly or HLSL), the constants,
// textures and attributes of the draw, and the colours expected at probe points (or the reason the
// translation must refuse the program).
#pragma once

#include <string>
#include <vector>

#include "ShaderHarness.h"

namespace fernmoor::d3d9::testing {

struct ShaderSource {
  std::string text;     // empty: the harness's pass-through stage
  std::string profile;  // HLSL only: "vs_2_0", ...; empty for assembly
  std::string entry;
};

struct Probe {
  unsigned x = 0, y = 0;  // pixels, top-left origin
  D3DCOLOR colour = 0;
  int line = 0;
};

struct ShaderCase {
  ShaderSource vertex, pixel;
  HarnessDraw draw = DefaultDraw();
  std::array<SamplerKind, 16> boundKinds{};
  int tolerance = 2;
  std::vector<Probe> probes;
  std::string refusal;  // text the translation error must contain; empty when it must translate
};

// Reads a case file's text; false with "line N: reason" when the text is not a case.
bool ParseShaderCase(const std::string &text, ShaderCase *result, std::string *error);

// Assembles or compiles a source into its token stream; false with the tool's messages.
bool BuildShader(const ShaderSource &source, std::vector<DWORD> *tokens, std::string *error);

}  // namespace fernmoor::d3d9::testing
