/*
 * Sets up a Direct3D 9 device on the OpenGL back end for each test, draws small shapes on it and
 * compares the pixels read back with expected colours. Quad builders produce vertex strips, the
 * draw methods submit them from user memory, and Read turns a surface into a Picture that
 * ExpectProbes samples. The fixture's device and back buffer are shared by these steps, so SetUp
 * must have succeeded first. Textures returned to a test must be released before TearDown, which
 * expects the device's last reference to go there.
 */
#include "visual_harness.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "../platform_d3d9/DeviceFixture.h"

namespace fernmoor::d3d9::testing {

namespace {
std::string Hex(D3DCOLOR c) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(c));
  return text;
}
}  // namespace

::testing::AssertionResult Near(D3DCOLOR actual, D3DCOLOR expected, int tolerance) {
  // Compares one byte per pass, alpha included, so errors in separate channels never add up. With
  // tolerance 2, 0xFF404040 matches 0xFF424040 but not 0xFF434040.
  for (int shift = 0; shift < 32; shift += 8) {
    const int a = static_cast<int>((actual >> shift) & 0xFF), e = static_cast<int>((expected >> shift) & 0xFF);
    if (std::abs(a - e) > tolerance)
      return ::testing::AssertionFailure() << "got " << Hex(actual) << ", want " << Hex(expected);
  }
  return ::testing::AssertionSuccess();
}

// Vertices run top left, top right, bottom left, bottom right, the order a two-triangle strip
// needs. A left of 0 and right of 32 become -0.5 and 31.5, covering columns 0 to 31.
std::vector<ScreenVertex> ScreenQuad(float left, float top, float right, float bottom, D3DCOLOR colour, float z,
                                     float u0, float v0, float u1, float v1) {
  // Direct3D 9 pixel centres are on whole coordinates: edges at -0.5 cover exactly the pixels.
  return {{left - 0.5f, top - 0.5f, z, 1, colour, u0, v0},
          {right - 0.5f, top - 0.5f, z, 1, colour, u1, v0},
          {left - 0.5f, bottom - 0.5f, z, 1, colour, u0, v1},
          {right - 0.5f, bottom - 0.5f, z, 1, colour, u1, v1}};
}

void ExpectProbes(const Picture &picture, const std::vector<Probe> &probes) {
  for (const Probe &p : probes)
    EXPECT_TRUE(Near(picture.at(p.x, p.y), p.expected, p.tolerance)) << "at (" << p.x << ", " << p.y << ")";
}

// The level is ignored, and any non-zero coordinate counts as the second row or column.
D3DCOLOR Checker(UINT, UINT x, UINT y) { return y == 0 ? (x == 0 ? kRed : kGreen) : (x == 0 ? kBlue : kWhite); }

// With identity transforms, left -1 and right 0 fill the left half of the target.
std::vector<WorldVertex> WorldQuad(float left, float right, D3DVECTOR n, D3DCOLOR colour, float z) {
  return {{left, 1, z, n.x, n.y, n.z, colour, 0, 0},
          {right, 1, z, n.x, n.y, n.z, colour, 1, 0},
          {left, -1, z, n.x, n.y, n.z, colour, 0, 1},
          {right, -1, z, n.x, n.y, n.z, colour, 1, 1}};
}

std::vector<ScreenVertex> ScreenQuadCcw(float left, float top, float right, float bottom, D3DCOLOR colour, float z) {
  std::vector<ScreenVertex> q = ScreenQuad(left, top, right, bottom, colour, z);
  // Exchanging the middle two vertices reverses the winding while both triangles still share the
  // same diagonal, so coverage is unchanged.
  std::swap(q[1], q[2]);
  return q;
}

void VisualTest::SetUp() {
  SetBackendKind(BackendKind::OpenGL);
  SetAdapterTable({StandardAdapter()});
  d3d = Direct3DCreate9(D3D_SDK_VERSION);
  ASSERT_NE(d3d, nullptr);
  D3DPRESENT_PARAMETERS p = WindowedParams(kWidth, kHeight);
  p.BackBufferFormat = D3DFMT_A8R8G8B8;
  ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device), D3D_OK);
  // Checks the kind the device actually got, so a test cannot pass on another back end.
  ASSERT_EQ(GetBackendKind(device), BackendKind::OpenGL) << "no GL context on this machine";
  ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  // Without lighting, the vertex diffuse colour is used directly, and no light or material is
  // needed.
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  ClearAll();
}

void VisualTest::TearDown() {
  // The back buffer goes first because a surface still held would keep the device's count above
  // zero. The null checks matter because googletest runs TearDown even after a fatal failure in
  // SetUp.
  if (back) back->Release();
  if (device) {
    EXPECT_EQ(device->Release(), 0u);
  }
  if (d3d) d3d->Release();
  UseSystemAdapters();
  UseDefaultBackend();
}

void VisualTest::ClearAll() {
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, kBackground, 1.0f, 0),
            D3D_OK);
}

void VisualTest::DrawScreen(const std::vector<ScreenVertex> &strip, D3DPRIMITIVETYPE type) {
  ASSERT_EQ(device->SetFVF(kScreenFvf), D3D_OK);
  // Direct3D wants primitives, not vertices: 4 strip vertices give 2 triangles, 6 list vertices
  // also give 2. Strips and fans need at least 3 vertices, as the subtraction is unsigned.
  UINT primitives = static_cast<UINT>(strip.size());
  switch (type) {
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN: primitives -= 2; break;
    case D3DPT_TRIANGLELIST: primitives /= 3; break;
    case D3DPT_LINELIST: primitives /= 2; break;
    case D3DPT_LINESTRIP: primitives -= 1; break;
    default: break;
  }
  ASSERT_EQ(device->DrawPrimitiveUP(type, primitives, strip.data(), sizeof(ScreenVertex)), D3D_OK);
}

void VisualTest::DrawWorld(const std::vector<WorldVertex> &strip, D3DPRIMITIVETYPE type) {
  ASSERT_EQ(device->SetFVF(kWorldFvf), D3D_OK);
  // Anything but a triangle list is counted as a strip or fan, so line and point types do not
  // belong here.
  const UINT primitives = type == D3DPT_TRIANGLELIST ? static_cast<UINT>(strip.size() / 3)
                                                     : static_cast<UINT>(strip.size() - 2);
  ASSERT_EQ(device->DrawPrimitiveUP(type, primitives, strip.data(), sizeof(WorldVertex)), D3D_OK);
}

IDirect3DTexture9 *VisualTest::MakeTexture(UINT width, UINT height, UINT levels,
                                           const std::function<D3DCOLOR(UINT, UINT, UINT)> &texel) {
  IDirect3DTexture9 *t = nullptr;
  EXPECT_EQ(device->CreateTexture(width, height, levels, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
  if (!t) return nullptr;
  // Asks the texture for its level count because a request for 0 levels creates the full chain:
  // 4x4 gives 3 levels.
  for (UINT level = 0; level < t->GetLevelCount(); ++level) {
    D3DSURFACE_DESC desc{};
    t->GetLevelDesc(level, &desc);
    D3DLOCKED_RECT lr{};
    EXPECT_EQ(t->LockRect(level, &lr, nullptr, 0), D3D_OK);
    // Pitch is in bytes and may exceed the row's width, so rows are stepped through a byte pointer
    // before indexing texels.
    for (UINT y = 0; y < desc.Height; ++y)
      for (UINT x = 0; x < desc.Width; ++x)
        reinterpret_cast<DWORD *>(static_cast<BYTE *>(lr.pBits) + y * lr.Pitch)[x] = texel(level, x, y);
    t->UnlockRect(level);
  }
  return t;
}

IDirect3DCubeTexture9 *VisualTest::MakeCube(UINT edge, const D3DCOLOR (&colours)[6]) {
  IDirect3DCubeTexture9 *t = nullptr;
  EXPECT_EQ(device->CreateCubeTexture(edge, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
  if (!t) return nullptr;
  for (UINT face = 0; face < 6; ++face) {
    D3DLOCKED_RECT lr{};
    EXPECT_EQ(t->LockRect(static_cast<D3DCUBEMAP_FACES>(face), 0, &lr, nullptr, 0), D3D_OK);
    for (UINT y = 0; y < edge; ++y)
      for (UINT x = 0; x < edge; ++x) reinterpret_cast<DWORD *>(static_cast<BYTE *>(lr.pBits) + y * lr.Pitch)[x] = colours[face];
    t->UnlockRect(static_cast<D3DCUBEMAP_FACES>(face), 0);
  }
  return t;
}

Picture VisualTest::Read(IDirect3DSurface9 *target) {
  Picture pic;
  EXPECT_TRUE(ReadTarget(device, target, &pic)) << "the target could not be read back";
  return pic;
}

Picture VisualTest::ReadFront(IDirect3DSwapChain9 *chain) {
  Picture pic;
  D3DDISPLAYMODE mode{};
  IDirect3DSurface9 *copy = nullptr;
  // GetFrontBufferData needs a system-memory A8R8G8B8 surface of display size, even for a smaller
  // window.
  if (device->GetDisplayMode(0, &mode) != D3D_OK ||
      device->CreateOffscreenPlainSurface(mode.Width, mode.Height, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &copy,
                                          nullptr) != D3D_OK) {
    ADD_FAILURE() << "no surface for the front buffer";
    return pic;
  }
  EXPECT_EQ(chain->GetFrontBufferData(copy), D3D_OK);
  EXPECT_TRUE(ReadLocked(copy, mode.Width, mode.Height, &pic)) << "the front buffer copy did not lock";
  copy->Release();
  return pic;
}

}  // namespace fernmoor::d3d9::testing
