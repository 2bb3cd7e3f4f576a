// A frame: scenes, draws and what the back end counts, clears and copies that read back exactly,
// presentation and swap chains.
#include <vector>

#include "DeviceFixture.h"

namespace fernmoor::d3d9::testing {
namespace {

class FrameTest : public DeviceTest {
 protected:
  // Reads one pixel of a render target through a system-memory copy.
  D3DCOLOR ReadBack(IDirect3DSurface9 *target, UINT x, UINT y) {
    D3DSURFACE_DESC desc{};
    target->GetDesc(&desc);
    IDirect3DSurface9 *copy = nullptr;
    // The copy has the target's size and format because GetRenderTargetData converts nothing. The
    // checks are EXPECT, not ASSERT, as ASSERT can only be used in a function that returns void.
    EXPECT_EQ(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy,
                                                  nullptr),
              D3D_OK);
    EXPECT_EQ(device->GetRenderTargetData(target, copy), D3D_OK);
    D3DLOCKED_RECT lr{};
    copy->LockRect(&lr, nullptr, D3DLOCK_READONLY);
    // Pitch is in bytes and may exceed the width of a row, so the row is found on a byte pointer
    // first and x then steps in pixels of 4 bytes. The target must therefore have a 32-bit format.
    const D3DCOLOR c = reinterpret_cast<const DWORD *>(static_cast<const BYTE *>(lr.pBits) + y * lr.Pitch)[x];
    copy->UnlockRect();
    copy->Release();
    return c;
  }
  // Hands out a reference that the caller must release, or the leak check in TearDown fails.
  IDirect3DSurface9 *BackBuffer() {
    IDirect3DSurface9 *back = nullptr;
    device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    return back;
  }
};

TEST_F(FrameTest, DrawsNeedASceneALayoutAndTheirVertices) {
  IDirect3DVertexBuffer9 *vb = nullptr;
  IDirect3DIndexBuffer9 *ib = nullptr;
  // Room for 30 vertices of 12 bytes and 60 indices of 2 bytes; the limits in the draws below are
  // measured against these.
  ASSERT_EQ(device->CreateVertexBuffer(12 * 30, 0, D3DFVF_XYZ, D3DPOOL_MANAGED, &vb, nullptr), D3D_OK);
  ASSERT_EQ(device->CreateIndexBuffer(2 * 60, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib, nullptr), D3D_OK);
  // Scene, layout and stream are supplied in turn and the same draw is tried before each one, so a
  // refusal is expected as long as one is missing.
  EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL) << "outside a scene";
  ASSERT_EQ(device->BeginScene(), D3D_OK);
  EXPECT_EQ(device->BeginScene(), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL) << "no layout";
  device->SetFVF(D3DFVF_XYZ);
  EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL) << "no stream";
  device->SetStreamSource(0, vb, 0, 12);
  ResetBackendStats(device);
  // start counts vertices. 10 triangles from 1 need 1 + 30 = 31 of the 30 vertices and fail; a
  // strip of 26 needs 28, which fits exactly from 2; a fan of 29 needs 31; a line strip of 29
  // needs 30.
  struct Case {
    D3DPRIMITIVETYPE type;
    UINT start, count;
    HRESULT expected;
    UINT vertices;
  } cases[] = {
      {D3DPT_TRIANGLELIST, 0, 10, D3D_OK, 30},   {D3DPT_TRIANGLELIST, 1, 10, D3DERR_INVALIDCALL, 0},
      {D3DPT_TRIANGLESTRIP, 2, 26, D3D_OK, 28},  {D3DPT_TRIANGLEFAN, 0, 29, D3DERR_INVALIDCALL, 0},
      {D3DPT_LINELIST, 10, 10, D3D_OK, 20},      {D3DPT_LINESTRIP, 0, 29, D3D_OK, 30},
      {D3DPT_POINTLIST, 29, 1, D3D_OK, 1},       {static_cast<D3DPRIMITIVETYPE>(7), 0, 1, D3DERR_INVALIDCALL, 0},
      {D3DPT_TRIANGLELIST, 0, 0, D3D_OK, 0},
  };
  UINT64 draws = 0, primitives = 0, vertices = 0;
  for (const Case &c : cases) {
    EXPECT_EQ(device->DrawPrimitive(c.type, c.start, c.count), c.expected) << c.type << " " << c.start << "+" << c.count;
    // A draw of zero primitives succeeds but is not counted, so it stays out of the totals. The
    // rows add up to 5 draws, 76 primitives and 109 vertices.
    if (c.expected == D3D_OK && c.count > 0) {
      ++draws;
      primitives += c.count;
      vertices += c.vertices;
    }
  }
  BackendStats s = Stats();
  EXPECT_EQ(s.drawCalls, draws);
  EXPECT_EQ(s.primitives, primitives);
  EXPECT_EQ(s.vertices, vertices);

  EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 30, 0, 20), D3DERR_INVALIDCALL) << "no indices";
  device->SetIndices(ib);
  // 20 triangles use 60 indices, the whole buffer. Starting at 3 needs 63, a base of 5 needs 5 +
  // 30 = 35 vertices, and a base of -1 with minimum index 0 points before the first vertex.
  EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 30, 0, 20), D3D_OK);
  EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 30, 3, 20), D3DERR_INVALIDCALL) << "past the indices";
  EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 5, 0, 30, 0, 1), D3DERR_INVALIDCALL) << "past the vertices";
  EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, -1, 0, 3, 0, 1), D3DERR_INVALIDCALL);
  EXPECT_EQ(Stats().drawCalls, draws + 1);
  device->EndScene();
  EXPECT_EQ(device->EndScene(), D3DERR_INVALIDCALL);
  // The device lets go of both buffers before the test releases its own references.
  device->SetStreamSource(0, nullptr, 0, 0);
  device->SetIndices(nullptr);
  vb->Release();
  ib->Release();
}

TEST_F(FrameTest, EveryStreamTheDeclarationReadsMustBeSetAndLongEnough) {
  // Streams 0 and 2 are read and 1 is skipped, so the check must follow the declaration's elements
  // and not a run of streams.
  const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                        {2, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_TEXCOORD, 1},
                                        D3DDECL_END()};
  IDirect3DVertexDeclaration9 *decl = nullptr;
  IDirect3DVertexBuffer9 *geometry = nullptr, *instances = nullptr;
  ASSERT_EQ(device->CreateVertexDeclaration(elements, &decl), D3D_OK);
  ASSERT_EQ(device->CreateVertexBuffer(12 * 3, 0, 0, D3DPOOL_MANAGED, &geometry, nullptr), D3D_OK);
  // Two elements of 16 bytes: too few for the three vertices of a triangle, enough for two
  // instances that read one element each.
  ASSERT_EQ(device->CreateVertexBuffer(16 * 2, 0, 0, D3DPOOL_MANAGED, &instances, nullptr), D3D_OK);
  device->SetVertexDeclaration(decl);
  device->SetStreamSource(0, geometry, 0, 12);
  ASSERT_EQ(device->BeginScene(), D3D_OK);
  EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL) << "stream 2 not set";
  device->SetStreamSource(2, instances, 0, 16);
  EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL) << "stream 2 holds 2 vertices";
  // Instance data is read per instance, not per vertex.
  device->SetStreamSourceFreq(0, D3DSTREAMSOURCE_INDEXEDDATA | 2);
  // The low bits say two instances in stream 0 and one step per instance in stream 2. The draw
  // refused above now needs 2 elements from stream 2 instead of 3, which is what it holds.
  device->SetStreamSourceFreq(2, D3DSTREAMSOURCE_INSTANCEDATA | 1);
  EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK);
  device->EndScene();
  device->SetStreamSource(0, nullptr, 0, 0);
  device->SetStreamSource(2, nullptr, 0, 0);
  device->SetVertexDeclaration(nullptr);
  decl->Release();
  geometry->Release();
  instances->Release();
}

TEST_F(FrameTest, DrawingFromProgramMemoryUnsetsStreamZeroAndTheIndices) {
  IDirect3DVertexBuffer9 *vb = nullptr;
  IDirect3DIndexBuffer9 *ib = nullptr;
  ASSERT_EQ(device->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &vb, nullptr), D3D_OK);
  ASSERT_EQ(device->CreateIndexBuffer(64, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib, nullptr), D3D_OK);
  struct Vertex {
    float x, y, z, rhw;
    DWORD color;
  } quad[4] = {};
  const WORD indices[6] = {0, 1, 2, 0, 2, 3};
  device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
  device->SetStreamSource(0, vb, 0, 16);
  device->SetIndices(ib);
  ASSERT_EQ(device->BeginScene(), D3D_OK);
  EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, nullptr, sizeof(Vertex)), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, 0), D3DERR_INVALIDCALL);
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex)), D3D_OK);
  IDirect3DVertexBuffer9 *stream = nullptr;
  // stride starts at 1, so reading back zero shows that the call wrote it and that the draw
  // cleared the binding made with stride 16.
  UINT offset = 1, stride = 1;
  device->GetStreamSource(0, &stream, &offset, &stride);
  EXPECT_EQ(stream, nullptr);
  EXPECT_EQ(stride, 0u);
  IDirect3DIndexBuffer9 *gotIb = nullptr;
  device->GetIndices(&gotIb);
  EXPECT_EQ(gotIb, ib) << "the non-indexed form keeps the indices";
  gotIb->Release();
  // The index format must be D3DFMT_INDEX16 or D3DFMT_INDEX32; the next call differs in nothing
  // else and succeeds.
  EXPECT_EQ(device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, indices, D3DFMT_A8R8G8B8, quad,
                                           sizeof(Vertex)),
            D3DERR_INVALIDCALL);
  ASSERT_EQ(device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, indices, D3DFMT_INDEX16, quad,
                                           sizeof(Vertex)),
            D3D_OK);
  device->GetIndices(&gotIb);
  // gotIb still held the old pointer, so null shows that the indexed form unset the indices.
  EXPECT_EQ(gotIb, nullptr);
  device->EndScene();
  const BackendStats s = Stats();
  EXPECT_EQ(s.drawCalls, 2u);
  EXPECT_EQ(s.primitives, 4u);
  vb->Release();
  ib->Release();
}

TEST_F(FrameTest, ClearsAreCheckedAndWriteTheTargetWithinViewportAndRects) {
  struct Case {
    const char *what;
    DWORD count;
    // Says whether a rectangle pointer is passed, so that count and pointer can disagree: either
    // one without the other is refused. Flag 8 in the table lies outside target, depth and
    // stencil, which are 1, 2 and 4.
    bool rects;
    DWORD flags;
    float z;
    HRESULT expected;
  } cases[] = {
      {"target", 0, false, D3DCLEAR_TARGET, 1.0f, D3D_OK},
      {"all", 0, false, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0.5f, D3D_OK},
      {"no flags", 0, false, 0, 1.0f, D3DERR_INVALIDCALL},
      {"unknown flag", 0, false, 8, 1.0f, D3DERR_INVALIDCALL},
      {"count without rects", 1, false, D3DCLEAR_TARGET, 1.0f, D3DERR_INVALIDCALL},
      {"rects without count", 0, true, D3DCLEAR_TARGET, 1.0f, D3DERR_INVALIDCALL},
      {"z above 1", 0, false, D3DCLEAR_ZBUFFER, 1.5f, D3DERR_INVALIDCALL},
  };
  const D3DRECT rect = {0, 0, 1, 1};
  for (const Case &c : cases)
    EXPECT_EQ(device->Clear(c.count, c.rects ? &rect : nullptr, c.flags, 0, c.z, 0), c.expected) << c.what;

  IDirect3DSurface9 *back = BackBuffer();
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(255, 0, 0), 1.0f, 0), D3D_OK);
  // The viewport covers 100 to 149 on both axes, and a clear is clipped to it. The first rectangle
  // leaves 100 to 119 and the second 140 to 149, so 110 and 145 turn blue while 130 stays red.
  const D3DVIEWPORT9 vp = {100, 100, 50, 50, 0, 1};
  device->SetViewport(&vp);
  const D3DRECT rects[2] = {{0, 0, 120, 120}, {140, 140, 320, 240}};
  ASSERT_EQ(device->Clear(2, rects, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0, 0, 255), 1.0f, 0), D3D_OK);
  EXPECT_EQ(ReadBack(back, 10, 10) & 0xFFFFFF, 0xFF0000u) << "outside the viewport";
  EXPECT_EQ(ReadBack(back, 110, 110) & 0xFFFFFF, 0x0000FFu) << "viewport and first rectangle";
  EXPECT_EQ(ReadBack(back, 130, 130) & 0xFFFFFF, 0xFF0000u) << "between the rectangles";
  EXPECT_EQ(ReadBack(back, 145, 145) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(ReadBack(back, 200, 200) & 0xFFFFFF, 0xFF0000u) << "outside the viewport again";
  // Must go before MakeDevice replaces the device: that path releases the old device once without
  // checking its count.
  back->Release();

  // Without a depth buffer, depth and stencil clears are refused; D24X8 has no stencil.
  MakeDevice({StandardAdapter()}, WindowedParams(64, 64, D3DFMT_UNKNOWN));
  EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3DERR_INVALIDCALL);
  MakeDevice({StandardAdapter()}, WindowedParams(64, 64, D3DFMT_D24X8));
  EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
  EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0), D3DERR_INVALIDCALL);
}

TEST_F(FrameTest, StretchRectAndColorFillMovePixels) {
  IDirect3DSurface9 *src = nullptr, *dst = nullptr, *sysmem = nullptr;
  ASSERT_EQ(device->CreateRenderTarget(64, 64, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &src, nullptr), D3D_OK);
  ASSERT_EQ(device->CreateRenderTarget(32, 32, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &dst, nullptr), D3D_OK);
  ASSERT_EQ(device->CreateOffscreenPlainSurface(64, 64, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &sysmem, nullptr), D3D_OK);
  // The halves get different colours. Shrinking 64 to 32 puts the edge at column 16, so columns 3
  // and 28 are far enough from it for the linear filter to leave their colours unmixed.
  const RECT left = {0, 0, 32, 64};
  const RECT right = {32, 0, 64, 64};
  ASSERT_EQ(device->ColorFill(src, &left, D3DCOLOR_XRGB(0, 255, 0)), D3D_OK);
  ASSERT_EQ(device->ColorFill(src, &right, D3DCOLOR_XRGB(255, 255, 0)), D3D_OK);
  ASSERT_EQ(device->StretchRect(src, nullptr, dst, nullptr, D3DTEXF_LINEAR), D3D_OK);
  EXPECT_EQ(ReadBack(dst, 3, 3) & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(ReadBack(dst, 28, 30) & 0xFFFFFF, 0xFFFF00u);

  // One column wider than the 64-pixel source; empty below has equal left and right edges. Either
  // is refused rather than clipped.
  const RECT outside = {0, 0, 65, 64};
  const RECT empty = {5, 5, 5, 10};
  EXPECT_EQ(device->StretchRect(src, &outside, dst, nullptr, D3DTEXF_POINT), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->StretchRect(src, &empty, dst, nullptr, D3DTEXF_POINT), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->StretchRect(src, &left, src, &left, D3DTEXF_POINT), D3DERR_INVALIDCALL) << "overlapping";
  EXPECT_EQ(device->StretchRect(src, &left, src, &right, D3DTEXF_POINT), D3D_OK);
  EXPECT_EQ(device->StretchRect(src, nullptr, dst, nullptr, D3DTEXF_ANISOTROPIC), D3DERR_INVALIDCALL);
  // Both surfaces of a StretchRect must be in the default pool, and ColorFill cannot write system
  // memory either.
  EXPECT_EQ(device->StretchRect(sysmem, nullptr, dst, nullptr, D3DTEXF_NONE), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->ColorFill(sysmem, nullptr, 0), D3DERR_INVALIDCALL);
  IDirect3DSurface9 *depth = nullptr;
  device->GetDepthStencilSurface(&depth);
  EXPECT_EQ(device->StretchRect(src, nullptr, depth, nullptr, D3DTEXF_NONE), D3DERR_INVALIDCALL);
  depth->Release();
  EXPECT_EQ(Stats().stretchRects, 2u);
  EXPECT_EQ(Stats().colorFills, 2u);

  // Read-backs want a system-memory surface of the same size and format.
  IDirect3DSurface9 *wrongSize = nullptr;
  ASSERT_EQ(device->CreateOffscreenPlainSurface(32, 32, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &wrongSize, nullptr),
            D3D_OK);
  // In turn: a wrong size, a destination that is not in system memory, and a source that is not a
  // render target.
  EXPECT_EQ(device->GetRenderTargetData(src, wrongSize), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->GetRenderTargetData(src, dst), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->GetRenderTargetData(sysmem, src), D3DERR_INVALIDCALL);
  wrongSize->Release();
  src->Release();
  dst->Release();
  sysmem->Release();
}

TEST_F(FrameTest, UpdateSurfaceAndUpdateTextureCopySystemMemoryToTheDevice) {
  IDirect3DTexture9 *staging = nullptr, *target = nullptr;
  // Zero levels asks for the full chain: 16, 8, 4, 2 and 1 here, 8, 4, 2 and 1 in the target.
  // Level 1 of staging thus matches level 0 of target.
  ASSERT_EQ(device->CreateTexture(16, 16, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &staging, nullptr), D3D_OK);
  ASSERT_EQ(device->CreateTexture(8, 8, 0, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target, nullptr),
            D3D_OK);
  D3DLOCKED_RECT lr{};
  staging->LockRect(1, &lr, nullptr, 0);
  // Index 1 of the first row is pixel (1, 0), which ReadBack fetches below; the full 32 bits are
  // compared because A8R8G8B8 defines alpha.
  static_cast<DWORD *>(lr.pBits)[1] = 0x80402010;
  staging->UnlockRect(1);
  ASSERT_EQ(device->UpdateTexture(staging, target), D3D_OK) << "the source's 8x8 level feeds the target's top";
  IDirect3DSurface9 *top = nullptr;
  target->GetSurfaceLevel(0, &top);
  EXPECT_EQ(ReadBack(top, 1, 0), 0x80402010u);
  EXPECT_EQ(device->UpdateTexture(target, staging), D3DERR_INVALIDCALL);

  IDirect3DSurface9 *source = nullptr;
  staging->GetSurfaceLevel(0, &source);
  // A 4x4 block at (4, 4) ends at 8, the edge of the 8x8 top level. At (6, 6) it would end at 10
  // and is refused.
  const RECT r = {0, 0, 4, 4};
  const POINT at = {4, 4};
  ASSERT_EQ(device->UpdateSurface(source, &r, top, &at), D3D_OK);
  const POINT tooFar = {6, 6};
  EXPECT_EQ(device->UpdateSurface(source, &r, top, &tooFar), D3DERR_INVALIDCALL);
  source->Release();
  top->Release();
  staging->Release();
  target->Release();
}

TEST_F(FrameTest, PresentShowsTheBackBufferAndFrontBufferDataReadsIt) {
  // 10, 20 and 30 are 0x0A, 0x14 and 0x1E, and the alpha of 0 must come back as 0xFF from the
  // front buffer below.
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_ARGB(0, 10, 20, 30), 1.0f, 0), D3D_OK);
  ASSERT_EQ(device->BeginScene(), D3D_OK);
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL) << "inside a scene";
  device->EndScene();
  const RECT part = {0, 0, 10, 10};
  EXPECT_EQ(device->Present(&part, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL) << "rectangles need COPY";
  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  D3DDISPLAYMODE mode{};
  // The front buffer copy has the size of the display mode, not of the 320x240 back buffer.
  d3d->GetAdapterDisplayMode(0, &mode);
  IDirect3DSurface9 *screen = nullptr, *small = nullptr;
  ASSERT_EQ(device->CreateOffscreenPlainSurface(mode.Width, mode.Height, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &screen,
                                                nullptr),
            D3D_OK);
  ASSERT_EQ(device->CreateOffscreenPlainSurface(320, 240, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &small, nullptr), D3D_OK);
  EXPECT_EQ(device->GetFrontBufferData(0, small), D3DERR_INVALIDCALL) << "the front buffer is the whole display";
  ASSERT_EQ(device->GetFrontBufferData(0, screen), D3D_OK);
  D3DLOCKED_RECT lr{};
  screen->LockRect(&lr, nullptr, D3DLOCK_READONLY);
  EXPECT_EQ(static_cast<DWORD *>(lr.pBits)[5], 0xFF0A141Eu) << "opaque, as the display shows it";
  screen->UnlockRect();
  EXPECT_EQ(device->GetFrontBufferData(1, screen), D3DERR_INVALIDCALL);
  screen->Release();
  small->Release();
}

TEST_F(FrameTest, AdditionalSwapChainsPresentAndCountOnTheirOwn) {
  D3DPRESENT_PARAMETERS p = WindowedParams(128, 96, D3DFMT_UNKNOWN);
  IDirect3DSwapChain9 *extra = nullptr;
  ASSERT_EQ(device->CreateAdditionalSwapChain(&p, &extra), D3D_OK);
  EXPECT_EQ(device->GetNumberOfSwapChains(), 1u) << "additional chains are not the device's own";
  D3DPRESENT_PARAMETERS fullScreen = FullScreenParams(800, 600);
  IDirect3DSwapChain9 *refused = nullptr;
  EXPECT_EQ(device->CreateAdditionalSwapChain(&fullScreen, &refused), D3DERR_INVALIDCALL);
  IDirect3DSurface9 *extraBack = nullptr;
  ASSERT_EQ(extra->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &extraBack), D3D_OK);
  // Draw into the extra chain's back buffer and show it.
  IDirect3DSurface9 *mainBack = BackBuffer();
  ASSERT_EQ(device->SetRenderTarget(0, extraBack), D3D_OK);
  ASSERT_EQ(device->StretchRect(mainBack, nullptr, extraBack, nullptr, D3DTEXF_LINEAR), D3D_OK);
  ASSERT_EQ(extra->Present(nullptr, nullptr, nullptr, nullptr, 0), D3D_OK);
  ASSERT_EQ(extra->Present(nullptr, nullptr, nullptr, nullptr, 0), D3D_OK);
  // The device's Present shows its own chain, so the extra one stays at 2 although the statistics
  // list both chains.
  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  const BackendStats s = Stats();
  ASSERT_EQ(s.presentsPerSwapChain.size(), 2u);
  EXPECT_EQ(s.presentsPerSwapChain[0], 1u);
  EXPECT_EQ(s.presentsPerSwapChain[1], 2u);
  D3DPRESENT_PARAMETERS back{};
  extra->GetPresentParameters(&back);
  EXPECT_EQ(back.BackBufferWidth, 128u);
  // Binding the main back buffer again makes the device let go of extraBack, which belongs to the
  // extra chain; the chain's count can then reach zero below.
  device->SetRenderTarget(0, mainBack);
  mainBack->Release();
  extraBack->Release();
  EXPECT_EQ(extra->Release(), 0u);
}

TEST_F(FrameTest, PresentWithoutWaitingReportsABusyDevice) {
  IDirect3DSwapChain9 *chain = nullptr;
  device->GetSwapChain(0, &chain);
  // The next two calls with D3DPRESENT_DONOTWAIT find the device busy and use the count up, so the
  // third succeeds; refused presents do not add to presents.
  SetPresentBusy(device, 2);
  EXPECT_EQ(chain->Present(nullptr, nullptr, nullptr, nullptr, D3DPRESENT_DONOTWAIT), D3DERR_WASSTILLDRAWING);
  EXPECT_EQ(chain->Present(nullptr, nullptr, nullptr, nullptr, D3DPRESENT_DONOTWAIT), D3DERR_WASSTILLDRAWING);
  EXPECT_EQ(chain->Present(nullptr, nullptr, nullptr, nullptr, D3DPRESENT_DONOTWAIT), D3D_OK);
  EXPECT_EQ(Stats().presents, 1u);
  chain->Release();
}

}  // namespace
}  // namespace fernmoor::d3d9::testing
