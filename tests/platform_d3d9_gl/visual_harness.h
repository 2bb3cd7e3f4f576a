// The visual harness: a device on the OpenGL back end, a few ways to put geometry on its back
// buffer, and the read-back and comparison of what was drawn.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "d3d9.h"
#include "d3d9backend.h"
#include "screenshot.h"

namespace fernmoor::d3d9::testing {

// Channels within `tolerance` of each other.
::testing::AssertionResult Near(D3DCOLOR actual, D3DCOLOR expected, int tolerance = 2);

struct ScreenVertex {
  float x, y, z, rhw;
  D3DCOLOR colour;
  float u, v;
};
constexpr DWORD kScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

struct WorldVertex {
  float x, y, z;
  float nx, ny, nz;
  D3DCOLOR colour;
  float u, v;
};
constexpr DWORD kWorldFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// A clockwise strip over pixels [left, right) x [top, bottom) with texture coordinates u0..u1, v0..v1.
std::vector<ScreenVertex> ScreenQuad(float left, float top, float right, float bottom, D3DCOLOR colour, float z = 0.5f,
                                     float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1);
// The same quad wound counter-clockwise.
std::vector<ScreenVertex> ScreenQuadCcw(float left, float top, float right, float bottom, D3DCOLOR colour,
                                        float z = 0.5f);

class VisualTest : public ::testing::Test {
 protected:
  static constexpr UINT kWidth = 64, kHeight = 64;
  static constexpr D3DCOLOR kBackground = 0xFF404040;

  void SetUp() override;
  void TearDown() override;

  // The back buffer cleared to kBackground, depth 1, stencil 0.
  void ClearAll();
  void DrawScreen(const std::vector<ScreenVertex> &strip, D3DPRIMITIVETYPE type = D3DPT_TRIANGLESTRIP);
  // World-space strip (positions pass through identity transforms unless the case sets others).
  void DrawWorld(const std::vector<WorldVertex> &strip, D3DPRIMITIVETYPE type = D3DPT_TRIANGLESTRIP);
  // A managed texture whose texel (x, y) of `level` is `texel(level, x, y)`.
  IDirect3DTexture9 *MakeTexture(UINT width, UINT height, UINT levels,
                                 const std::function<D3DCOLOR(UINT, UINT, UINT)> &texel);
  // A cube texture whose every texel of face f is colours[f].
  IDirect3DCubeTexture9 *MakeCube(UINT edge, const D3DCOLOR (&colours)[6]);
  Picture Read(IDirect3DSurface9 *target);
  Picture ReadBack() { return Read(back); }
  // What a swap chain last presented, at the size of the display; a test failure and an empty
  // picture when it cannot be read.
  Picture ReadFront(IDirect3DSwapChain9 *chain);

  IDirect3D9 *d3d = nullptr;
  IDirect3DDevice9 *device = nullptr;
  IDirect3DSurface9 *back = nullptr;
};

// One picture to draw and the pixels it must show.
struct Probe {
  UINT x, y;
  D3DCOLOR expected;
  int tolerance = 3;
};
// Every probe of a case checked on the picture it drew.
void ExpectProbes(const Picture &picture, const std::vector<Probe> &probes);

// Colours the case tables draw with; kBack is the cleared background.
constexpr D3DCOLOR kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF,
                   kYellow = 0xFFFFFF00, kCyan = 0xFF00FFFF, kBack = 0xFF404040;
// 2x2: red, green on the top row; blue, white below (a MakeTexture texel function).
D3DCOLOR Checker(UINT level, UINT x, UINT y);
// A world-space quad over clip x from `left` to `right` (the whole height) at depth z, all corners
// with one normal and colour; identity transforms put it straight on the target.
std::vector<WorldVertex> WorldQuad(float left, float right, D3DVECTOR n, D3DCOLOR colour, float z = 0.5f);

}  // namespace fernmoor::d3d9::testing
