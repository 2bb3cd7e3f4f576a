// The OpenGL back end: clears, fills, copies, presentation and read-back, checked on the pixels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "../Support/ReadBack.h"
#include "../platform_d3d9/DeviceFixture.h"
#include "d3d9.h"
#include "d3d9backend.h"

namespace fernmoor::d3d9::testing {
namespace {

// Written as 0xAARRGGBB and fully opaque. Grey has every colour channel at 128, so a result that
// was halved, blended or left unfilled can be told from the pure colours.
constexpr D3DCOLOR kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kGrey = 0xFF808080;

// Channels within `tolerance` of each other.
::testing::AssertionResult Near(D3DCOLOR actual, D3DCOLOR expected, int tolerance = 2) {
  for (int shift = 0; shift < 32; shift += 8) {
    const int a = static_cast<int>((actual >> shift) & 0xFF), e = static_cast<int>((expected >> shift) & 0xFF);
    if (std::abs(a - e) > tolerance)
      return ::testing::AssertionFailure() << std::hex << "got 0x" << actual << ", want 0x" << expected;
  }
  return ::testing::AssertionSuccess();
}

// Gives a test its own device on the OpenGL back end, with a 64 by 48 back buffer held in `back`.
// Tests draw or fill through the device, then fetch pixels with Read for render targets or
// ReadLocked for surfaces the CPU can lock. The back end and adapter table are chosen outside the
// device, so they are set before it is created and put back after it is gone.
class GlBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetBackendKind(BackendKind::OpenGL);
    SetAdapterTable({StandardAdapter()});
    d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    D3DPRESENT_PARAMETERS p = WindowedParams(kWidth, kHeight);
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device),
              D3D_OK);
    // Asking for OpenGL is no proof of getting it, so the device is asked what it really runs on.
    // Without this check the pixel tests could run against another back end.
    ASSERT_EQ(GetBackendKind(device), BackendKind::OpenGL) << "no GL context on this machine";
    ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  }
  // GoogleTest runs this even when an ASSERT ended SetUp early, so any of the three pointers may
  // still be null. The back buffer goes first because GetBackBuffer handed out a reference, and by
  // Direct3D's rules a resource can keep its device alive. The device must reach a count of 0,
  // which also exposes a reference left behind by a test.
  void TearDown() override {
    if (back) back->Release();
    if (device) {
      EXPECT_EQ(device->Release(), 0u);
    }
    if (d3d) d3d->Release();
    UseSystemAdapters();
    UseDefaultBackend();
  }

  IDirect3DSurface9 *MakeTarget(UINT w, UINT h) {
    IDirect3DSurface9 *s = nullptr;
    // EXPECT rather than ASSERT, because ASSERT's bare return only compiles in functions returning
    // void. The FALSE makes the surface not lockable, so its pixels are fetched with Read. The
    // caller owns the reference and must release it.
    EXPECT_EQ(device->CreateRenderTarget(w, h, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &s, nullptr), D3D_OK);
    return s;
  }

  Picture Read(IDirect3DSurface9 *target) {
    Picture pic;
    EXPECT_TRUE(ReadTarget(device, target, &pic)) << "the target could not be read back";
    return pic;
  }

  static Picture ReadLocked(IDirect3DSurface9 *surface, UINT w, UINT h) {
    Picture pic;
    // The qualifier is needed: this member hides the free function of the same name. Inside this
    // namespace `testing` means fernmoor::d3d9::testing, which is why GoogleTest's own names are
    // written with a leading `::`.
    EXPECT_TRUE(testing::ReadLocked(surface, w, h, &pic)) << "the surface did not lock";
    return pic;
  }

  static constexpr UINT kWidth = 64, kHeight = 48;
  IDirect3D9 *d3d = nullptr;
  IDirect3DDevice9 *device = nullptr;
  IDirect3DSurface9 *back = nullptr;
};

// Paints the whole target blue, then clears to red under the limits of the case, so blue marks
// what the second clear left alone. Probes sit on both sides of an edge: the viewport {8, 4, 16,
// 8} covers x 8 to 23 and y 4 to 11, so (23, 11) is red while (24, 4) and (8, 12) stay blue. An
// upside-down clear shows too: the rectangle over rows 0 to 9 would land on rows 38 to 47 and turn
// (2, 45) red.
TEST_F(GlBackendTest, ClearsWithRectanglesViewportAndScissorFromTheTopLeft) {
  struct Probe {
    UINT x, y;
    D3DCOLOR expected;
  };
  struct Case {
    const char *name;
    std::vector<D3DRECT> rects;
    D3DVIEWPORT9 viewport;
    bool scissor;
    RECT scissorRect;
    std::vector<Probe> probes;
  } cases[] = {
      {"whole target", {}, {0, 0, kWidth, kHeight, 0, 1}, false, {}, {{0, 0, kRed}, {63, 47, kRed}, {30, 20, kRed}}},
      {"two rectangles, top-left origin",
       {{0, 0, 10, 10}, {50, 40, 64, 48}},
       {0, 0, kWidth, kHeight, 0, 1},
       false,
       {},
       {{2, 2, kRed}, {9, 9, kRed}, {10, 10, kBlue}, {2, 45, kBlue}, {55, 45, kRed}, {55, 2, kBlue}}},
      {"viewport limits", {}, {8, 4, 16, 8, 0, 1}, false, {}, {{8, 4, kRed}, {23, 11, kRed}, {24, 4, kBlue}, {8, 12, kBlue}, {7, 4, kBlue}}},
      {"scissor limits, rectangle beyond the target clipped",
       {{-20, -20, 200, 200}},
       {0, 0, kWidth, kHeight, 0, 1},
       true,
       {32, 0, 64, 24},
       {{40, 10, kRed}, {31, 10, kBlue}, {40, 24, kBlue}, {63, 0, kRed}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Viewport and scissor limit Clear and carry over from the case before, so both are opened up
    // first. Otherwise the blue would not reach the whole target.
    D3DVIEWPORT9 full = {0, 0, kWidth, kHeight, 0, 1};
    device->SetViewport(&full);
    device->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlue, 1.0f, 0), D3D_OK);
    device->SetViewport(&c.viewport);
    device->SetRenderState(D3DRS_SCISSORTESTENABLE, c.scissor);
    device->SetScissorRect(&c.scissorRect);
    // Direct3D wants a null pointer with a count of 0, and data() of an empty vector need not be
    // null.
    ASSERT_EQ(device->Clear(static_cast<DWORD>(c.rects.size()), c.rects.empty() ? nullptr : c.rects.data(),
                            D3DCLEAR_TARGET, kRed, 1.0f, 0),
              D3D_OK);
    const Picture pic = Read(back);
    for (const Probe &p : c.probes) EXPECT_TRUE(Near(pic.at(p.x, p.y) | 0xFF000000u, p.expected)) << p.x << "," << p.y;
  }
}

TEST_F(GlBackendTest, ClearKeepsAlphaAndDepthClearsLeaveColourAlone) {
  IDirect3DSurface9 *target = MakeTarget(16, 16);
  ASSERT_NE(target, nullptr);
  ASSERT_EQ(device->SetRenderTarget(0, target), D3D_OK);
  // The four bytes differ, so swapped channels or a lost alpha would show in the comparison.
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0x80402010, 0.5f, 3),
            D3D_OK);
  EXPECT_TRUE(Near(Read(target).at(5, 5), 0x80402010));
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, kGreen, 1.0f, 0), D3D_OK);
  EXPECT_TRUE(Near(Read(target).at(15, 15), 0x80402010)) << "a depth clear must not touch colour";
  // The back buffer is bound again first, so the device no longer uses the target when the test
  // lets go of it.
  device->SetRenderTarget(0, back);
  target->Release();
}

// The source is red in rows 0 to 15 and green below, so a flipped copy swaps the two probes. At
// half size the colours meet between rows 7 and 8. Rows 1 and 14 are far enough from there that
// the linear filter gives the same pure colours as the point filter.
TEST_F(GlBackendTest, StretchRectScalesKeepsOrientationAndFilters) {
  IDirect3DSurface9 *source = MakeTarget(32, 32);
  IDirect3DSurface9 *dest = MakeTarget(16, 16);
  ASSERT_TRUE(source && dest);
  device->SetRenderTarget(0, source);
  const D3DRECT top = {0, 0, 32, 16}, bottom = {0, 16, 32, 32};
  device->Clear(1, &top, D3DCLEAR_TARGET, kRed, 1.0f, 0);
  device->Clear(1, &bottom, D3DCLEAR_TARGET, kGreen, 1.0f, 0);
  struct Case {
    D3DTEXTUREFILTERTYPE filter;
    RECT destRect;
    UINT topY, bottomY;
  } cases[] = {{D3DTEXF_POINT, {0, 0, 16, 16}, 1, 14}, {D3DTEXF_LINEAR, {0, 0, 16, 16}, 1, 14}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.filter);
    // Grey wipes the result of the previous case, so a copy that does nothing can't pass on old
    // pixels.
    ASSERT_EQ(device->ColorFill(dest, nullptr, kGrey), D3D_OK);
    ASSERT_EQ(device->StretchRect(source, nullptr, dest, &c.destRect, c.filter), D3D_OK);
    const Picture pic = Read(dest);
    EXPECT_TRUE(Near(pic.at(8, c.topY), kRed));
    EXPECT_TRUE(Near(pic.at(8, c.bottomY), kGreen));
  }
  // Into part of the target: the rest keeps what it had.
  ASSERT_EQ(device->ColorFill(dest, nullptr, kGrey), D3D_OK);
  // The 32 source rows shrink to 8, so red falls on rows 8 to 11 and green on 12 to 15. The probes
  // at rows 9 and 15 check both, and (2, 2) lies outside the rectangle.
  const RECT part = {8, 8, 16, 16};
  ASSERT_EQ(device->StretchRect(source, nullptr, dest, &part, D3DTEXF_NONE), D3D_OK);
  const Picture pic = Read(dest);
  EXPECT_TRUE(Near(pic.at(2, 2), kGrey));
  EXPECT_TRUE(Near(pic.at(12, 9), kRed));
  EXPECT_TRUE(Near(pic.at(12, 15), kGreen));
  device->SetRenderTarget(0, back);
  source->Release();
  dest->Release();
}

TEST_F(GlBackendTest, PixelsWrittenThroughALockReachTheGpuSide) {
  // A lockable default-pool surface filled by the CPU, then copied on the GPU side.
  IDirect3DSurface9 *plain = nullptr;
  ASSERT_EQ(device->CreateOffscreenPlainSurface(8, 8, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &plain, nullptr), D3D_OK);
  D3DLOCKED_RECT lr{};
  ASSERT_EQ(plain->LockRect(&lr, nullptr, 0), D3D_OK);
  // Red grows with x and blue with y, at most 7 * 30 = 210, so neither spills into another
  // channel. Rows are stepped by Pitch, which may be larger than the 32 bytes of pixels. The
  // corners then tell a flip from a transpose: (7, 0) is 0xFFD20000 and (0, 7) is 0xFF0000D2.
  for (UINT y = 0; y < 8; ++y)
    for (UINT x = 0; x < 8; ++x)
      reinterpret_cast<DWORD *>(static_cast<BYTE *>(lr.pBits) + y * lr.Pitch)[x] = 0xFF000000u | (x * 30u) << 16 | (y * 30u);
  plain->UnlockRect();
  IDirect3DSurface9 *target = MakeTarget(8, 8);
  ASSERT_EQ(device->StretchRect(plain, nullptr, target, nullptr, D3DTEXF_NONE), D3D_OK);
  Picture pic = Read(target);
  for (UINT y = 0; y < 8; y += 7)
    for (UINT x = 0; x < 8; x += 7) EXPECT_TRUE(Near(pic.at(x, y), 0xFF000000u | (x * 30u) << 16 | (y * 30u)));
  // A second lock and write is seen too (the GL copy is refreshed, not kept stale).
  ASSERT_EQ(plain->LockRect(&lr, nullptr, 0), D3D_OK);
  // This pixel was black after the first write, so blue in the target can only come from the
  // second.
  reinterpret_cast<DWORD *>(lr.pBits)[0] = kBlue;
  plain->UnlockRect();
  ASSERT_EQ(device->StretchRect(plain, nullptr, target, nullptr, D3DTEXF_NONE), D3D_OK);
  EXPECT_TRUE(Near(Read(target).at(0, 0), kBlue));
  plain->Release();
  target->Release();
}

TEST_F(GlBackendTest, PresentShowsTheBackBufferOpaqueInTheFrontBuffer) {
  const D3DRECT corner = {0, 0, 4, 4};
  // Cleared with alpha 0 so that the 0xFF expected from the front buffer has to come from
  // presentation, not from the back buffer. The red corner shows which way up the picture arrives.
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00123456, 1.0f, 0);
  device->Clear(1, &corner, D3DCLEAR_TARGET, kRed, 1.0f, 0);
  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  D3DDISPLAYMODE mode{};
  ASSERT_EQ(device->GetDisplayMode(0, &mode), D3D_OK);
  IDirect3DSurface9 *front = nullptr;
  // GetFrontBufferData delivers the whole display, not just the back buffer's 64 by 48, so the
  // surface takes its size from the display mode.
  ASSERT_EQ(device->CreateOffscreenPlainSurface(mode.Width, mode.Height, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &front,
                                                nullptr),
            D3D_OK);
  ASSERT_EQ(device->GetFrontBufferData(0, front), D3D_OK);
  const Picture pic = ReadLocked(front, mode.Width, mode.Height);
  EXPECT_TRUE(Near(pic.at(1, 1), kRed));
  EXPECT_TRUE(Near(pic.at(kWidth - 1, kHeight - 1), 0xFF123456)) << "the display has no alpha";
  front->Release();
}

// The back buffer is 64 by 48 and the surface 8 by 8, and GetRenderTargetData neither scales nor
// crops. The green pixel is written beforehand and the back buffer is red, so even a partial copy
// starting at the corner would be noticed. The comparison is exact because the pixel must not have
// been touched.
TEST_F(GlBackendTest, ReadBackIntoAMismatchedSurfaceFailsAndKeepsItsPixels) {
  IDirect3DSurface9 *small = nullptr;
  ASSERT_EQ(device->CreateOffscreenPlainSurface(8, 8, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &small, nullptr), D3D_OK);
  D3DLOCKED_RECT lr{};
  ASSERT_EQ(small->LockRect(&lr, nullptr, 0), D3D_OK);
  reinterpret_cast<DWORD *>(lr.pBits)[0] = kGreen;
  small->UnlockRect();
  device->Clear(0, nullptr, D3DCLEAR_TARGET, kRed, 1.0f, 0);
  EXPECT_EQ(device->GetRenderTargetData(back, small), D3DERR_INVALIDCALL);
  EXPECT_EQ(ReadLocked(small, 8, 8).at(0, 0), kGreen);
  small->Release();
}

// The red fill happens on the GPU side, while the blue comes from system memory. The 2 by 2 block
// placed at (6, 6) covers only pixels 6 and 7 both ways, so (0, 0) turns wrong if the upload
// replaces the whole surface with an older CPU copy.
TEST_F(GlBackendTest, UpdateSurfaceAfterGpuClearKeepsTheClearedPartsOutsideTheCopy) {
  IDirect3DSurface9 *target = MakeTarget(8, 8);
  IDirect3DSurface9 *sys = nullptr;
  ASSERT_EQ(device->CreateOffscreenPlainSurface(2, 2, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &sys, nullptr), D3D_OK);
  D3DLOCKED_RECT lr{};
  ASSERT_EQ(sys->LockRect(&lr, nullptr, 0), D3D_OK);
  for (UINT y = 0; y < 2; ++y)
    for (UINT x = 0; x < 2; ++x) reinterpret_cast<DWORD *>(static_cast<BYTE *>(lr.pBits) + y * lr.Pitch)[x] = kBlue;
  sys->UnlockRect();
  ASSERT_EQ(device->ColorFill(target, nullptr, kRed), D3D_OK);
  const POINT at = {6, 6};
  ASSERT_EQ(device->UpdateSurface(sys, nullptr, target, &at), D3D_OK);
  const Picture pic = Read(target);
  EXPECT_TRUE(Near(pic.at(0, 0), kRed)) << "the GPU clear must survive a CPU copy into part of the surface";
  EXPECT_TRUE(Near(pic.at(7, 7), kBlue));
  sys->Release();
  target->Release();
}

// Field order and sizes must match kScreenFvf: four floats of position, the diffuse colour, then
// one pair of texture coordinates, 28 bytes in all. The draw passes sizeof as the stride, so a
// change to one needs the same change to the other.
struct ScreenVertex {
  float x, y, z, rhw;
  D3DCOLOR colour;
  float u, v;
};
constexpr DWORD kScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// A clockwise strip covering pixels [left, right) x [top, bottom).
std::vector<ScreenVertex> Quad(float left, float top, float right, float bottom, D3DCOLOR colour) {
  // Direct3D 9 puts pixel centres at whole coordinates, hence the half-pixel shift. Quad(0, 0, 32,
  // 16) runs from -0.5 to 31.5 across and takes in the centres 0 to 31; unshifted, its edges would
  // pass right through centres.
  return {{left - 0.5f, top - 0.5f, 0.5f, 1, colour, 0, 0},
          {right - 0.5f, top - 0.5f, 0.5f, 1, colour, 1, 0},
          {left - 0.5f, bottom - 0.5f, 0.5f, 1, colour, 0, 1},
          {right - 0.5f, bottom - 0.5f, 0.5f, 1, colour, 1, 1}};
}

// Adds drawing to the back-end fixture. Draw clears depth but not colour, so a test sets its own
// background and can lay several quads over one another. A failed ASSERT inside Draw only leaves
// Draw, and the calling test goes on.
class GlDrawTest : public GlBackendTest {
 protected:
  // Over a cleared depth buffer (the quads sit at depth 0.5).
  void Draw(const std::vector<ScreenVertex> &quad) {
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    ASSERT_EQ(device->SetFVF(kScreenFvf), D3D_OK);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad.data(), sizeof(ScreenVertex)), D3D_OK);
    ASSERT_EQ(device->EndScene(), D3D_OK);
  }
};

TEST_F(GlDrawTest, ScreenQuadsCoverExactlyTheirPixelsFromTheTopLeft) {
  device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlue, 1.0f, 0);
  Draw(Quad(0, 0, 32, 16, kRed));
  const Picture pic = Read(back);
  struct Probe {
    UINT x, y;
    D3DCOLOR expected;
  } probes[] = {{0, 0, kRed}, {31, 15, kRed}, {32, 15, kBlue}, {31, 16, kBlue}, {0, 47, kBlue}, {63, 0, kBlue}};
  for (const Probe &p : probes) EXPECT_TRUE(Near(pic.at(p.x, p.y) | 0xFF000000u, p.expected)) << p.x << "," << p.y;
}

TEST_F(GlDrawTest, CounterClockwiseQuadsAreCulledByDefault) {
  device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlue, 1.0f, 0);
  std::vector<ScreenVertex> quad = Quad(0, 0, 16, 16, kRed);
  // The order becomes top-left, bottom-left, top-right, bottom-right, which covers the same pixels
  // but turns counter-clockwise. Drawing it again with culling off shows that the winding alone
  // kept it away before.
  std::swap(quad[1], quad[2]);  // mirrored winding
  Draw(quad);
  EXPECT_TRUE(Near(Read(back).at(4, 4) | 0xFF000000u, kBlue));
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  Draw(quad);
  EXPECT_TRUE(Near(Read(back).at(4, 4) | 0xFF000000u, kRed));
}

TEST_F(GlDrawTest, TextureStageModulatesOrSelectsTheTexture) {
  IDirect3DTexture9 *texture = nullptr;
  ASSERT_EQ(device->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
  D3DLOCKED_RECT lr{};
  ASSERT_EQ(texture->LockRect(0, &lr, nullptr, 0), D3D_OK);
  const D3DCOLOR texels[4] = {kRed, kGreen, kBlue, 0xFFFFFFFF};
  for (UINT y = 0; y < 2; ++y)
    for (UINT x = 0; x < 2; ++x) reinterpret_cast<DWORD *>(static_cast<BYTE *>(lr.pBits) + y * lr.Pitch)[x] = texels[y * 2 + x];
  texture->UnlockRect(0);
  device->SetTexture(0, texture);
  // Each texel covers 8 by 8 pixels of the quad, so (2, 2) shows the red texel and (13, 13) the
  // white one. Point filtering keeps neighbours from mixing in.
  device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  struct Case {
    const char *name;
    DWORD colorOp, colorArg1;
    D3DCOLOR diffuse;
    D3DCOLOR topLeft, bottomRight;
  } cases[] = {
      {"modulate by white", D3DTOP_MODULATE, D3DTA_TEXTURE, 0xFFFFFFFF, kRed, 0xFFFFFFFF},
      {"modulate by grey", D3DTOP_MODULATE, D3DTA_TEXTURE, kGrey, 0xFF800000, kGrey},
      {"select the texture", D3DTOP_SELECTARG1, D3DTA_TEXTURE, kGreen, kRed, 0xFFFFFFFF},
      {"select the diffuse", D3DTOP_SELECTARG1, D3DTA_DIFFUSE, kGreen, kGreen, kGreen},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    device->SetTextureStageState(0, D3DTSS_COLOROP, c.colorOp);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, c.colorArg1);
    Draw(Quad(0, 0, 16, 16, c.diffuse));
    const Picture pic = Read(back);
    EXPECT_TRUE(Near(pic.at(2, 2) | 0xFF000000u, c.topLeft));
    EXPECT_TRUE(Near(pic.at(13, 13) | 0xFF000000u, c.bottomRight));
  }
  device->SetTexture(0, nullptr);
  texture->Release();
}

TEST_F(GlDrawTest, AlphaBlendingAndAlphaTest) {
  struct Case {
    const char *name;
    bool blend, alphaTest;
    // Blending weighs red by 128/255 and the blue below by 127/255, giving 0xFF80007F. The alpha
    // test passes at 0x80 or more, so 0x40 is dropped and the blue stays, while 0xC0 is drawn.
    D3DCOLOR colour, expected;
  } cases[] = {
      {"no blending", false, false, 0x80FF0000, kRed},
      {"source alpha over blue", true, false, 0x80FF0000, 0xFF80007F},
      {"alpha test rejects", false, true, 0x40FF0000, kBlue},
      {"alpha test passes", false, true, 0xC0FF0000, kRed},
  };
  // The default alpha argument is the texture, and none is bound here. Blending and the alpha test
  // must see the alpha of the vertices, so the stage is pointed at the diffuse.
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  device->SetRenderState(D3DRS_ALPHAREF, 0x80);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlue, 1.0f, 0);
    // Both switches are set in every case, so nothing carries over from the one before.
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, c.blend);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, c.alphaTest);
    Draw(Quad(0, 0, 16, 16, c.colour));
    EXPECT_TRUE(Near(Read(back).at(8, 8) | 0xFF000000u, c.expected));
  }
}

TEST_F(GlBackendTest, ALockOfALockableRenderTargetSeesWhatWasCleared) {
  IDirect3DSurface9 *target = nullptr;
  // The TRUE makes the target lockable, which the direct LockRect calls below depend on.
  ASSERT_EQ(device->CreateRenderTarget(8, 8, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, TRUE, &target, nullptr), D3D_OK);
  const RECT half = {0, 0, 8, 4};
  ASSERT_EQ(device->ColorFill(target, nullptr, kBlue), D3D_OK);
  ASSERT_EQ(device->ColorFill(target, &half, kRed), D3D_OK);
  const Picture pic = ReadLocked(target, 8, 8);
  EXPECT_TRUE(Near(pic.at(3, 1), kRed));
  EXPECT_TRUE(Near(pic.at(3, 6), kBlue));
  // And what the lock writes is drawn from afterwards.
  D3DLOCKED_RECT lr{};
  ASSERT_EQ(target->LockRect(&lr, nullptr, 0), D3D_OK);
  reinterpret_cast<DWORD *>(lr.pBits)[0] = kGreen;
  target->UnlockRect();
  // Pixel (0, 0) was red before the lock, so green proves the write arrived. Blue at (3, 6) shows
  // that the write-back kept the pixels the CPU left alone.
  const Picture after = Read(target);
  EXPECT_TRUE(Near(after.at(0, 0), kGreen));
  EXPECT_TRUE(Near(after.at(3, 6), kBlue));
  target->Release();
}

TEST_F(GlBackendTest, ReadBackFromTextureLevelsCubeFacesAndSixteenBitTargets) {
  IDirect3DTexture9 *texture = nullptr;
  IDirect3DCubeTexture9 *cube = nullptr;
  ASSERT_EQ(device->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture, nullptr),
            D3D_OK);
  ASSERT_EQ(device->CreateCubeTexture(8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &cube, nullptr), D3D_OK);
  IDirect3DSurface9 *level = nullptr, *face = nullptr, *wide = nullptr;
  texture->GetSurfaceLevel(0, &level);
  cube->GetCubeMapSurface(D3DCUBEMAP_FACE_POSITIVE_Y, 0, &face);
  ASSERT_EQ(device->CreateRenderTarget(8, 8, D3DFMT_R5G6B5, D3DMULTISAMPLE_NONE, 0, FALSE, &wide, nullptr), D3D_OK);
  ASSERT_EQ(device->ColorFill(level, nullptr, kRed), D3D_OK);
  ASSERT_EQ(device->ColorFill(face, nullptr, kGreen), D3D_OK);
  ASSERT_EQ(device->ColorFill(wide, nullptr, kBlue), D3D_OK);
  EXPECT_TRUE(Near(Read(level).at(15, 15), kRed));
  EXPECT_TRUE(Near(Read(face).at(7, 0), kGreen));
  // A 16-bit target reads back in its own format.
  IDirect3DSurface9 *copy = nullptr;
  ASSERT_EQ(device->CreateOffscreenPlainSurface(8, 8, D3DFMT_R5G6B5, D3DPOOL_SYSTEMMEM, &copy, nullptr), D3D_OK);
  ASSERT_EQ(device->GetRenderTargetData(wide, copy), D3D_OK);
  D3DLOCKED_RECT lr{};
  ASSERT_EQ(copy->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
  // GetRenderTargetData does not convert, so the copy has the target's format. Full blue fills the
  // low five bits, 0x001F; with red and blue swapped the word would be 0xF800.
  EXPECT_EQ(static_cast<const WORD *>(lr.pBits)[0], 0x001F);
  copy->UnlockRect();
  copy->Release();
  wide->Release();
  face->Release();
  level->Release();
  cube->Release();
  texture->Release();
}

// Uses no fixture because GlBackendTest already forces OpenGL. All devices come from one
// IDirect3D9, so the choice has to be made when a device is created, not when the interface is.
// The cases show that a value such as "GL-ish" selects nothing, and that an explicit choice wins
// over the environment: "gl" with 0 chosen still gives Null.
TEST(GlBackendChoice, TheEnvironmentPicksUntilAProgramChooses) {
  SetAdapterTable({StandardAdapter()});
  IDirect3D9 *d3d = Direct3DCreate9(D3D_SDK_VERSION);
  D3DPRESENT_PARAMETERS p{};
  p.BackBufferWidth = p.BackBufferHeight = 16;
  p.BackBufferFormat = D3DFMT_X8R8G8B8;
  p.SwapEffect = D3DSWAPEFFECT_DISCARD;
  p.Windowed = TRUE;
  struct Case {
    const char *env;
    int chosen;  // -1: none
    BackendKind expected;
  } cases[] = {{nullptr, -1, BackendKind::Null},
               {"gl", -1, BackendKind::OpenGL},
               {"GL-ish", -1, BackendKind::Null},
               {"gl", 0, BackendKind::Null},
               {nullptr, 1, BackendKind::OpenGL}};
  for (const Case &c : cases) {
    if (c.env) setenv("FERNMOOR_D3D9_BACKEND", c.env, 1);
    else unsetenv("FERNMOOR_D3D9_BACKEND");
    // The numbers in the table are BackendKind values, and -1 drops the choice left by an earlier
    // case. This and the environment must be settled before CreateDevice.
    if (c.chosen >= 0) SetBackendKind(static_cast<BackendKind>(c.chosen));
    else UseDefaultBackend();
    IDirect3DDevice9 *device = nullptr;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device), D3D_OK);
    EXPECT_EQ(GetBackendKind(device), c.expected) << (c.env ? c.env : "(unset)") << " " << c.chosen;
    device->Release();
  }
  // The environment and the chosen back end belong to the whole process, so they are cleared
  // before other tests run.
  unsetenv("FERNMOOR_D3D9_BACKEND");
  UseDefaultBackend();
  d3d->Release();
  UseSystemAdapters();
}

}  // namespace
}  // namespace fernmoor::d3d9::testing
