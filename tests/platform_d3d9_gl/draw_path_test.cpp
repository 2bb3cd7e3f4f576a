// The draw path's own bookkeeping: buffers uploaded after a change, indexed draws from buffers with
// a base vertex, declarations over several streams, and uniform values that stay right across
// many draws.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "d3dx9shader.h"
#include "visual_harness.h"

namespace fernmoor::d3d9::testing {
namespace {

constexpr D3DCOLOR kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;

class DrawPathTest : public VisualTest {
 protected:
  void SetUp() override {
    VisualTest::SetUp();
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
  }
  void TearDown() override {
    if (device) device->EndScene();
    VisualTest::TearDown();
  }

  template <class T>
  IDirect3DVertexBuffer9 *Vertices(const std::vector<T> &data, DWORD usage = 0) {
    IDirect3DVertexBuffer9 *vb = nullptr;
    EXPECT_EQ(device->CreateVertexBuffer(static_cast<UINT>(data.size() * sizeof(T)), usage, 0, D3DPOOL_DEFAULT, &vb, nullptr),
              D3D_OK);
    Fill(vb, data);
    return vb;
  }
  template <class T>
  static void Fill(IDirect3DVertexBuffer9 *vb, const std::vector<T> &data, DWORD flags = 0) {
    void *p = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, &p, flags), D3D_OK);
    std::memcpy(p, data.data(), data.size() * sizeof(T));
    vb->Unlock();
  }
};

TEST_F(DrawPathTest, AVertexBufferChangedAfterADrawIsUploadedForTheNext) {
  for (DWORD usage : {DWORD{0}, DWORD{D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY}}) {
    ClearAll();
    IDirect3DVertexBuffer9 *vb = Vertices(ScreenQuad(0, 0, 32, 64, kRed), usage);
    device->SetFVF(kScreenFvf);
    device->SetStreamSource(0, vb, 0, sizeof(ScreenVertex));
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    Fill(vb, ScreenQuad(32, 0, 64, 64, kGreen), (usage & D3DUSAGE_DYNAMIC) ? D3DLOCK_DISCARD : 0);
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    const Picture pic = ReadBack();
    EXPECT_TRUE(Near(pic.at(8, 8), kRed)) << "usage " << usage;
    EXPECT_TRUE(Near(pic.at(48, 8), kGreen)) << "usage " << usage;
    device->SetStreamSource(0, nullptr, 0, 0);
    vb->Release();
  }
}

TEST_F(DrawPathTest, DrawsWithTheSameLayoutFollowTheirOwnBuffers) {
  // Buffers swapped, freed and made anew (GL may hand out a freed buffer's name again) between
  // draws of one layout: each draw reads the buffer bound for it.
  IDirect3DVertexBuffer9 *left = Vertices(ScreenQuad(0, 0, 16, 64, kRed));
  IDirect3DVertexBuffer9 *right = Vertices(ScreenQuad(16, 0, 32, 64, kGreen));
  device->SetFVF(kScreenFvf);
  device->SetStreamSource(0, right, 0, sizeof(ScreenVertex));
  ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
  device->SetStreamSource(0, left, 0, sizeof(ScreenVertex));  // the first made: its name is the first given again
  ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
  device->SetStreamSource(0, nullptr, 0, 0);
  left->Release();
  right->Release();
  IDirect3DVertexBuffer9 *again = Vertices(ScreenQuad(32, 0, 48, 64, kBlue));
  device->SetStreamSource(0, again, 0, sizeof(ScreenVertex));
  ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
  // And a draw from memory between draws from a buffer.
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, ScreenQuad(48, 0, 56, 64, kGreen).data(), sizeof(ScreenVertex)),
            D3D_OK);
  device->SetStreamSource(0, again, 0, sizeof(ScreenVertex));
  Fill(again, ScreenQuad(56, 0, 64, 64, kRed));
  ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
  const Picture pic = ReadBack();
  EXPECT_TRUE(Near(pic.at(8, 8), kRed));
  EXPECT_TRUE(Near(pic.at(24, 8), kGreen));
  EXPECT_TRUE(Near(pic.at(40, 8), kBlue));
  EXPECT_TRUE(Near(pic.at(52, 8), kGreen));
  EXPECT_TRUE(Near(pic.at(60, 8), kRed));
  device->SetStreamSource(0, nullptr, 0, 0);
  again->Release();
}

TEST_F(DrawPathTest, IndexedDrawsFromBuffersWithABaseVertexAndBothIndexSizes) {
  // Three quads in one buffer; the indices name the first and the base vertex picks the quad.
  std::vector<ScreenVertex> all;
  for (const auto &q : {ScreenQuad(0, 0, 16, 64, kRed), ScreenQuad(24, 0, 40, 64, kGreen), ScreenQuad(48, 0, 64, 64, kBlue)})
    all.insert(all.end(), q.begin(), q.end());
  IDirect3DVertexBuffer9 *vb = Vertices(all);
  device->SetFVF(kScreenFvf);
  device->SetStreamSource(0, vb, 0, sizeof(ScreenVertex));
  for (D3DFORMAT format : {D3DFMT_INDEX16, D3DFMT_INDEX32}) {
    ClearAll();
    const UINT size = format == D3DFMT_INDEX16 ? 2 : 4;
    IDirect3DIndexBuffer9 *ib = nullptr;
    ASSERT_EQ(device->CreateIndexBuffer(8 * size, 0, format, D3DPOOL_DEFAULT, &ib, nullptr), D3D_OK);
    const UINT indices[8] = {9, 9, 0, 1, 2, 2, 1, 3};  // two to skip, then a triangle list of the quad
    void *p = nullptr;
    ib->Lock(0, 0, &p, 0);
    for (UINT i = 0; i < 8; ++i) {
      if (size == 2) static_cast<uint16_t *>(p)[i] = static_cast<uint16_t>(indices[i]);
      else static_cast<uint32_t *>(p)[i] = indices[i];
    }
    ib->Unlock();
    device->SetIndices(ib);
    ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 2, 2), D3D_OK);
    ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 8, 0, 4, 2, 2), D3D_OK);
    const Picture pic = ReadBack();
    EXPECT_TRUE(Near(pic.at(8, 30), kRed)) << size;
    EXPECT_TRUE(Near(pic.at(30, 30), kBackground)) << size;
    EXPECT_TRUE(Near(pic.at(56, 30), kBlue)) << size;
    device->SetIndices(nullptr);
    ib->Release();
  }
  device->SetStreamSource(0, nullptr, 0, 0);
  vb->Release();
}

TEST_F(DrawPathTest, ADeclarationReadsPositionsAndColoursFromTwoStreams) {
  struct Position {
    float x, y, z, rhw;
  };
  std::vector<Position> positions;
  for (const ScreenVertex &v : ScreenQuad(8, 8, 56, 56, 0)) positions.push_back({v.x, v.y, v.z, v.rhw});
  const std::vector<D3DCOLOR> colours(4, kGreen);
  IDirect3DVertexBuffer9 *first = Vertices(positions), *second = Vertices(colours);
  const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITIONT, 0},
                                        {1, 0, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
                                        D3DDECL_END()};
  IDirect3DVertexDeclaration9 *decl = nullptr;
  ASSERT_EQ(device->CreateVertexDeclaration(elements, &decl), D3D_OK);
  device->SetVertexDeclaration(decl);
  device->SetStreamSource(0, first, 0, sizeof(Position));
  device->SetStreamSource(1, second, 0, sizeof(D3DCOLOR));
  ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
  const Picture pic = ReadBack();
  EXPECT_TRUE(Near(pic.at(30, 30), kGreen));
  EXPECT_TRUE(Near(pic.at(4, 4), kBackground));
  device->SetStreamSource(0, nullptr, 0, 0);
  device->SetStreamSource(1, nullptr, 0, 0);
  device->SetVertexDeclaration(nullptr);
  decl->Release();
  first->Release();
  second->Release();
}

// Uniform values go to fresh places of a ring that is renewed when full: constants set once, long
// before, must still be there after thousands of fixed-function draws with changing values.
TEST_F(DrawPathTest, ShaderConstantsSetOnceSurviveManyDrawsBetween) {
  const char *vsText = "vs_2_0\ndcl_position v0\nmov oPos, v0\nmov oD0, c7\n";
  const char *psText = "ps_2_0\ndcl v0\nmov oC0, v0\n";
  ID3DXBuffer *vsCode = nullptr, *psCode = nullptr;
  ASSERT_EQ(D3DXAssembleShader(vsText, static_cast<UINT>(std::strlen(vsText)), nullptr, nullptr, 0, &vsCode, nullptr), D3D_OK);
  ASSERT_EQ(D3DXAssembleShader(psText, static_cast<UINT>(std::strlen(psText)), nullptr, nullptr, 0, &psCode, nullptr), D3D_OK);
  IDirect3DVertexShader9 *vs = nullptr;
  IDirect3DPixelShader9 *ps = nullptr;
  ASSERT_EQ(device->CreateVertexShader(static_cast<const DWORD *>(vsCode->GetBufferPointer()), &vs), D3D_OK);
  ASSERT_EQ(device->CreatePixelShader(static_cast<const DWORD *>(psCode->GetBufferPointer()), &ps), D3D_OK);
  vsCode->Release();
  psCode->Release();
  const float green[4] = {0, 1, 0, 1};
  device->SetVertexShaderConstantF(7, green, 1);

  struct ClipVertex {
    float x, y, z;
  };
  auto half = [&](float left) {
    const ClipVertex q[4] = {{left, 1, 0.5f}, {left + 1, 1, 0.5f}, {left, -1, 0.5f}, {left + 1, -1, 0.5f}};
    device->SetVertexShader(vs);
    device->SetPixelShader(ps);
    device->SetFVF(D3DFVF_XYZ);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, q, sizeof(ClipVertex)), D3D_OK);
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
  };
  half(-1);
  // Each draw changes the world matrix, so each uploads the fixed-function values anew.
  for (int i = 0; i < 3000; ++i) {
    D3DMATRIX world{};
    world._11 = world._22 = world._33 = world._44 = 1;
    world._41 = static_cast<float>(i);
    device->SetTransform(D3DTS_WORLD, &world);
    DrawWorld({{0, 0, 2, 0, 0, -1, kRed, 0, 0}, {0, 0, 2, 0, 0, -1, kRed, 0, 0}, {0, 0, 2, 0, 0, -1, kRed, 0, 0}},
              D3DPT_TRIANGLELIST);
  }
  half(0);
  const Picture pic = ReadBack();
  EXPECT_TRUE(Near(pic.at(8, 30), kGreen));
  EXPECT_TRUE(Near(pic.at(56, 30), kGreen)) << "the constant was lost when the uniform storage was renewed";
  vs->Release();
  ps->Release();
}

}  // namespace
}  // namespace fernmoor::d3d9::testing

namespace fernmoor::d3d9::testing {
namespace {

float HalfToFloat(uint16_t h) {
  const int exponent = (h >> 10) & 0x1F, mantissa = h & 0x3FF;
  const float sign = (h & 0x8000) ? -1.0f : 1.0f;
  if (exponent == 0) return sign * std::ldexp(static_cast<float>(mantissa), -24);
  return sign * std::ldexp(static_cast<float>(mantissa | 0x400), exponent - 25);
}
uint16_t FloatToHalf(float f) {  // for the plain values the tests use
  int exponent = 0;
  const float m = std::frexp(f, &exponent);  // f = m * 2^exponent, m in [0.5, 1)
  if (f == 0) return 0;
  return static_cast<uint16_t>(((exponent + 14) << 10) | (static_cast<int>(m * 2048) & 0x3FF));
}

using FormatTest = DrawPathTest;

// Float targets keep their values as the format holds them, and read back byte for byte.
TEST_F(FormatTest, FloatRenderTargetsKeepTheirValuesThroughDrawAndReadBack) {
  struct Case {
    D3DFORMAT format;
    int channels;  // in memory order: r (g, b, a)
  } cases[] = {{D3DFMT_R16F, 1}, {D3DFMT_G16R16F, 2}, {D3DFMT_A16B16G16R16F, 4}};
  for (const Case &c : cases) {
    IDirect3DSurface9 *target = nullptr, *copy = nullptr;
    ASSERT_EQ(device->CreateRenderTarget(16, 16, c.format, D3DMULTISAMPLE_NONE, 0, FALSE, &target, nullptr), D3D_OK);
    ASSERT_EQ(device->CreateOffscreenPlainSurface(16, 16, c.format, D3DPOOL_SYSTEMMEM, &copy, nullptr), D3D_OK);
    device->SetRenderTarget(0, target);
    device->SetDepthStencilSurface(nullptr);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1, 0), D3D_OK);
    DrawScreen(ScreenQuad(0, 0, 8, 16, 0x40FF8000));  // r 1, g 0.5, b 0, a 0.25
    ASSERT_EQ(device->GetRenderTargetData(target, copy), D3D_OK);
    D3DLOCKED_RECT lr{};
    ASSERT_EQ(copy->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    auto channel = [&](UINT x, UINT y, int i) {
      return HalfToFloat(reinterpret_cast<const uint16_t *>(static_cast<const BYTE *>(lr.pBits) + y * lr.Pitch)[x * c.channels + i]);
    };
    const float drawn[4] = {1, 0.50196f, 0, 0.25098f};
    for (int i = 0; i < c.channels; ++i) {
      EXPECT_NEAR(channel(2, 5, i), drawn[i], 0.003f) << c.format << " channel " << i;
      EXPECT_NEAR(channel(12, 5, i), i == 3 ? 1.0f : 0.0f, 0.003f) << c.format << " channel " << i << " (cleared)";
    }
    copy->UnlockRect();
    device->SetRenderTarget(0, back);
    copy->Release();
    target->Release();
  }
}

// Sampling a format without blue and alpha reads them as 1.
TEST_F(FormatTest, AFloatTextureSamplesItsValuesAndOneForMissingChannels) {
  IDirect3DTexture9 *t = nullptr;
  ASSERT_EQ(device->CreateTexture(1, 1, 1, 0, D3DFMT_G16R16F, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
  D3DLOCKED_RECT lr{};
  ASSERT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
  static_cast<uint16_t *>(lr.pBits)[0] = FloatToHalf(0.25f);
  static_cast<uint16_t *>(lr.pBits)[1] = FloatToHalf(0.75f);
  t->UnlockRect(0);
  device->SetTexture(0, t);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  DrawScreen(ScreenQuad(0, 0, 64, 64, 0xFFFFFFFF));
  EXPECT_TRUE(Near(ReadBack().at(30, 30), 0xFF40BFFF));
  device->SetTexture(0, nullptr);
  t->Release();
}

// DXT1 blocks: colour 0 red, colour 1 blue; every texel of the first block takes colour 0, of
// the second colour 1.
TEST_F(FormatTest, ADxtTextureIsSampledFromItsBlocks) {
  IDirect3DTexture9 *t = nullptr;
  ASSERT_EQ(device->CreateTexture(8, 4, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
  D3DLOCKED_RECT lr{};
  ASSERT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
  const uint16_t blocks[8] = {0xF800, 0x001F, 0x0000, 0x0000, 0xF800, 0x001F, 0x5555, 0x5555};
  std::memcpy(lr.pBits, blocks, sizeof blocks);
  t->UnlockRect(0);
  device->SetTexture(0, t);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  DrawScreen(ScreenQuad(0, 0, 64, 64, 0xFFFFFFFF));
  const Picture pic = ReadBack();
  EXPECT_TRUE(Near(pic.at(10, 30), 0xFFFF0000));
  EXPECT_TRUE(Near(pic.at(50, 30), 0xFF0000FF));
  device->SetTexture(0, nullptr);
  t->Release();
}

}  // namespace
}  // namespace fernmoor::d3d9::testing

namespace fernmoor::d3d9::testing {
namespace {

// Indices past the vertices a draw names are the program's fault: what that triangle shows is
// undefined, but the draw must not crash or read other memory (the missing vertex reads zeros, at
// the top-left corner), and drawing goes on.
TEST_F(DrawPathTest, IndicesPastTheVerticesNeitherCrashNorStopLaterDraws) {
  DrawScreen(ScreenQuad(0, 0, 32, 64, kRed));
  const std::vector<ScreenVertex> right = ScreenQuad(32, 0, 64, 64, kBlue);
  const uint16_t indices[6] = {0, 1, 2, 2, 1, 60000};
  device->SetFVF(kScreenFvf);
  ASSERT_EQ(device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, indices, D3DFMT_INDEX16, right.data(),
                                           sizeof(ScreenVertex)),
            D3D_OK);
  DrawScreen(ScreenQuad(0, 56, 8, 64, kGreen));
  const Picture pic = ReadBack();
  EXPECT_TRUE(Near(pic.at(20, 60), kRed)) << "outside the bad triangle";
  EXPECT_TRUE(Near(pic.at(4, 60), kGreen)) << "a later draw";
}

}  // namespace
}  // namespace fernmoor::d3d9::testing
