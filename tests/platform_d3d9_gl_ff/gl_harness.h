// A tiny GL harness for the fixed-function programs: a headless context (SDL2 offscreen, EGL), the
// texts linked as the draw path joins them, and one vertex drawn as a big point into a float target
// so that a test reads back exactly what the programs computed.
#pragma once

#include <epoxy/gl.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "GlFixedFunction.h"

namespace fernmoor::d3d9::testing {

using Float4 = std::array<float, 4>;

// One vertex: generic attribute values by name (fm_a_POSITION0, ...).
using Vertex = std::vector<std::pair<std::string, Float4>>;

// A stage's texture: one texel (1x1), two (2x1) or four (2x2, rows from the top); none reads (0, 0, 0, 0).
using Texels = std::vector<Float4>;
using StageTextures = std::array<Texels, kTextureStages>;

// What a draw leaves in the target (kTarget x kTarget, RGBA floats, cleared to 0).
struct Readback {
  static constexpr int kTarget = 16;
  std::vector<float> pixels;
  Float4 At(int x, int y) const;
  Float4 Centre() const { return At(kTarget / 2, kTarget / 2); }
  int Covered() const;  // pixels a draw wrote (alpha of the clear is 0, so any write with alpha > 0 counts)
};

struct GlLinked {
  GLuint program = 0;
  std::string error;  // the GL log with the sources, when it failed
};

class GlHarness {
 public:
  // The context, made once; a test calls Require() first so that a machine without GL fails.
  static GlHarness &Instance();
  const std::string &Problem() const { return m_problem; }

  // Vertex text with its main renamed and called; pixel text likewise, followed by the epilogue.
  GlLinked Link(const std::string &vertex, const std::string &pixel, const std::string &epilogue);
  // Offset and size of a block member (`fm_FixedFunction.name`) as the program sees it; -1 if absent.
  std::pair<GLint, GLint> BlockMember(GLuint program, const char *name);
  GLint BlockSize(GLuint program);

  // One vertex as a point; `textures` are what each stage's 2D (and cube) texture holds, point sampled.
  Readback Draw(GLuint program, const FixedFunctionBlock &block, const Vertex &vertex, const StageTextures &textures = {});

 private:
  GlHarness();
  std::string m_problem;
  GLuint m_fbo = 0, m_target = 0, m_vao = 0, m_ubo = 0;
  std::array<GLuint, kTextureStages> m_tex2d{}, m_cube{};
};

// A pixel text that shows one varying (a float is shown in all four channels).
std::string ProbePixelGlsl(const char *varying, bool scalar = false);

}  // namespace fernmoor::d3d9::testing

// Fails the test when the harness has no context.
#define REQUIRE_GL()                                                                                   \
  do {                                                                                                 \
    ASSERT_EQ(::fernmoor::d3d9::testing::GlHarness::Instance().Problem(), "") << "no GL context";     \
  } while (0)
