// HLSL programs arrive already as GLSL with their maps: they only need the stage's description.
#include <algorithm>
#include <iterator>

#include "GlShaderTranslator.h"

namespace fernmoor::d3d9 {

namespace {

// The index in kNames is the D3DDECLUSAGE value itself, so the table has to keep the enum's order:
// "TEXCOORD" sits at 5, which is D3DDECLUSAGE_TEXCOORD. Matching is exact and case-sensitive; any
// other name gives -1.
int UsageCode(const std::string &usage) {
  static const char *const kNames[] = {"POSITION", "BLENDWEIGHT", "BLENDINDICES", "NORMAL",   "PSIZE",
                                       "TEXCOORD", "TANGENT",     "BINORMAL",     "TESSFACTOR", "POSITIONT",
                                       "COLOR",    "FOG",         "DEPTH",        "SAMPLE"};
  // Catches a missing or extra name at compile time, but not two swapped ones.
  static_assert(std::size(kNames) == MAXD3DDECLUSAGE + 1);
  for (int i = 0; i < int(std::size(kNames)); ++i)
    if (usage == kNames[i]) return i;
  return -1;
}

// The declared type of a sampler uniform in the GLSL text.
SamplerKind DeclaredKind(const std::string &glsl, const std::string &name) {
  // The leading space and the semicolon keep s1 from matching inside s10 or as1. A hit on a line
  // that names no sampler type moves the search on to the next one.
  for (std::size_t at = glsl.find(" " + name + ";"); at != std::string::npos; at = glsl.find(" " + name + ";", at + 1)) {
    const std::size_t line = glsl.rfind('\n', at);
    const std::string text = glsl.substr(line == std::string::npos ? 0 : line + 1, at - (line == std::string::npos ? 0 : line + 1));
    // Cube and 3D go first because the plain "sampler" test below would match them too.
    if (text.find("samplerCube") != std::string::npos) return SamplerKind::Cube;
    if (text.find("sampler3D") != std::string::npos) return SamplerKind::Volume;
    if (text.find("sampler") != std::string::npos) return SamplerKind::Texture2D;
  }
  return SamplerKind::Texture2D;
}

}  // namespace

GlslStage StageFromHlsl(const hlsl::CompiledProgram &program, bool pixel) {
  GlslStage stage;
  stage.version = program.version;
  if ((program.version & 0xFFFF0000u) != (pixel ? 0xFFFF0000u : 0xFFFE0000u)) {
    stage.error = std::string("the carried HLSL program is not a ") + (pixel ? "pixel" : "vertex") + " program";
    return stage;
  }
  if (program.glsl.find("void main()") == std::string::npos) {
    stage.error = "the carried HLSL program has no main()";
    return stage;
  }
  stage.source = program.glsl;
  // The count reaches to the end of the furthest binding, gaps included: first register 10 with 4
  // registers needs 14.
  for (const hlsl::ConstantBinding &c : program.constants)
    stage.floatRegisters = std::max(stage.floatRegisters, c.firstRegister + c.registerCount);
  for (const hlsl::SamplerBinding &s : program.samplers) {
    // The source and any earlier samplers are already filled in when this returns, so only ok
    // tells success.
    if (s.stage >= 16) {
      stage.error = "the carried HLSL program samples stage " + std::to_string(s.stage);
      return stage;
    }
    // Pixel samplers keep units 0 to 15 and vertex samplers take 16 to 31: vertex stage 2 becomes
    // 18.
    stage.samplers.push_back({s.glslName, pixel ? s.stage : 16 + s.stage, DeclaredKind(program.glsl, s.glslName)});
  }
  const auto vars = [](const std::vector<hlsl::StageVariable> &from, std::vector<GlslStage::Var> &to) {
    for (const hlsl::StageVariable &v : from) {
      const int usage = UsageCode(v.usage);
      if (usage < 0 || v.usageIndex > 15) continue;  // VPOS and the like are GL's own variables
      to.push_back({v.glslName, static_cast<BYTE>(usage), static_cast<BYTE>(v.usageIndex)});
    }
  };
  vars(program.inputs, stage.inputs);
  vars(program.outputs, stage.outputs);
  stage.ok = true;
  return stage;
}

}  // namespace fernmoor::d3d9
