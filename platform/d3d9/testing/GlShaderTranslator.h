// Direct3D 9 shader bytecode (vs_1_1..vs_3_0, ps_1_1..ps_3_0) and HLSL programs carried in a
// 'GLSL' comment, both as GLSL stages with one interface: inputs, outputs, samplers and constant
// blocks by fixed names, so that any vertex part links with any pixel part or fixed-function part.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "HlslProgram.h"
#include "d3d9.h"

namespace fernmoor::d3d9 {

enum class SamplerKind { Texture2D, Cube, Volume };

struct GlslStage {
  bool ok = false;
  std::string error;  // why a program could not be translated
  DWORD version = 0;  // the shader's version token
  std::string source;  // GLSL 3.30 core with its own void main()
  struct Var {
    std::string name;
    BYTE usage;  // D3DDECLUSAGE_*
    BYTE usageIndex;
  };
  std::vector<Var> inputs, outputs;
  struct Sampler {
    std::string name;
    UINT unit;
    SamplerKind kind;
  };
  std::vector<Sampler> samplers;
  UINT floatRegisters = 0;  // how many float registers the block declares
};

// ps_1_1..ps_1_3 lookups of stages 0-3 that D3DTTFF_PROJECTED divides: the component they divide by
// (2 = y, 3 = z, 4 = w), 0 where the stage is not projected.
using ProjectedStages = std::array<uint8_t, 4>;

// Translates a token stream; the bound kinds decide the sampler types of ps_1_x only, the projected
// stages the lookups of ps_1_1..ps_1_3 only.
// A stream that is not understood gives ok = false with the reason (it is data, never trusted).
GlslStage TranslateShader(const std::vector<DWORD> &tokens, bool pixel,
                          const std::array<SamplerKind, 16> &boundKinds, const ProjectedStages &projected = {});

// The stage of an HLSL program that arrived as GLSL in its 'GLSL' comment.
GlslStage StageFromHlsl(const hlsl::CompiledProgram &program, bool pixel);

// The translations of one shader object: one, or one per set of bound kinds (and projected
// stages) for ps_1_x.
class CShaderTranslations {
 public:
  // The stage stays at its address for the life of this object (callers key their own caches by it).
  const GlslStage &Get(const std::vector<DWORD> &tokens, bool pixel, const std::array<SamplerKind, 16> &boundKinds,
                       const ProjectedStages &projected = {});

 private:
  struct Entry {
    std::array<SamplerKind, 16> kinds;
    ProjectedStages projected;
    std::unique_ptr<const GlslStage> stage;
  };
  std::vector<Entry> m_entries;
};

}  // namespace fernmoor::d3d9
