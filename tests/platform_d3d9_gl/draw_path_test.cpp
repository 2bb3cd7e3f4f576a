// The draw path's own bookkeeping: buffers uploaded after a change, indexed draws from buffers with
// a base vertex, declarations over several streams, and uniform values that stay right across
// many draws.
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
