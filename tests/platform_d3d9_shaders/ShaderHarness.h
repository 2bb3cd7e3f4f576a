// A headless GL context of the shader tests: compiles translated stages, draws one quad over a small
// target with them and reads the pixels back (row 0 at the top, as Direct3D has it).
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "GlShaderTranslator.h"

namespace fernmoor::d3d9::testing {

struct HarnessTexture {
  SamplerKind kind = SamplerKind::Texture2D;
  unsigned width = 1, height = 1, depth = 1;  // cube: width = height, six faces
  std::vector<D3DCOLOR> texels;               // rows top first; cube faces +x -x +y -y +z -z; volume slices
  bool linear = false;
};

struct HarnessDraw {
  // Vertex attributes by usage name ("POSITION0", "TEXCOORD1"): the quad's corners top-left,
  // top-right, bottom-left, bottom-right.
  std::map<std::string, std::array<std::array<float, 4>, 4>> attributes;
  std::array<std::array<float, 4>, 256> vertexFloats{}, pixelFloats{};
  std::array<std::array<int, 4>, 16> vertexInts{}, pixelInts{};
  std::array<int, 16> vertexBools{}, pixelBools{};
  std::array<std::array<float, 4>, 8> bumpMatrix{}, bumpLuminance{};
  std::map<unsigned, HarnessTexture> textures;  // by unit: 0..15 pixel, 16..19 vertex
  D3DCOLOR clear = 0xFF000000;
};

constexpr unsigned kHarnessSize = 32;

// The quad's default attributes: the whole target at depth 0.5, TEXCOORD0 from (0, 0) at the
// top-left to (1, 1), COLOR0 white.
HarnessDraw DefaultDraw();

class CShaderHarness {
 public:
  // The process's context; null with the reason when there is none.
  static CShaderHarness *Get(std::string *error);

  // Compiles one stage; the driver's log when it fails, empty when it compiles.
  std::string CompileProblems(const std::string &source, bool pixel);
  // Draws with the two texts (an empty text takes a pass-through stage) and reads the target back
  // in D3DCOLOR values; false with the reason when the program does not link.
  bool Draw(const GlslStage *vertex, const GlslStage *pixel, const HarnessDraw &draw, std::vector<D3DCOLOR> *pixels,
            std::string *error);

 private:
  CShaderHarness() = default;
};

}  // namespace fernmoor::d3d9::testing
