// One of our descriptions drawn by the OpenGL back end: its HLSL technique, with the constants and
// the sampler its generated declarations name, puts the expected pixels on the screen.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "../Support/ReadBack.h"
#include "EffectTestSupport.h"
#include "Engine/Graphics/EffectManager.h"
#include "Engine/Storage/ResourceStorage.h"

namespace {

constexpr UINT kSize = 64;
constexpr D3DCOLOR kBlue = 0xFF0000FF;

// Position, normal and one texture coordinate, 32 bytes in all. The test sets no vertex
// declaration itself, so this layout has to agree with the one the technique's pass sets.
struct Vertex {
  float x, y, z;
  float nx, ny, nz;
  float u, v;
};

::testing::AssertionResult Near(D3DCOLOR actual, D3DCOLOR expected) {
  // Compares blue, green and red and leaves out alpha. A difference of up to 3 per channel is
  // accepted, since half of 255 is 127.5 and may round either way.
  for (int shift = 0; shift < 24; shift += 8) {
    const int a = static_cast<int>((actual >> shift) & 0xFF), e = static_cast<int>((expected >> shift) & 0xFF);
    if (std::abs(a - e) > 3) {
      char text[48];
      std::snprintf(text, sizeof text, "got 0x%08X, want 0x%08X", unsigned(actual), unsigned(expected));
      return ::testing::AssertionFailure() << text;
    }
  }
  return ::testing::AssertionSuccess();
}

class OwnEffectsGl : public ::testing::Test {
protected:
  void SetUp() override {
    // The back end choice applies to the whole process, so it is made before the device is created
    // and undone in TearDown.
    fernmoor::d3d9::SetBackendKind(fernmoor::d3d9::BackendKind::OpenGL);
    fernmoor::d3d9::SetAdapterTable({fernmoor::d3d9::StandardAdapter()});
    d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferWidth = kSize;
    p.BackBufferHeight = kSize;
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    p.BackBufferCount = 1;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.Windowed = TRUE;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device), D3D_OK);
    // Stops the test if the device ended up on another back end, where the pixels would prove
    // nothing about OpenGL.
    ASSERT_EQ(fernmoor::d3d9::GetBackendKind(device), fernmoor::d3d9::BackendKind::OpenGL) << "no GL context";
    CRenderDevice::Instance()->SetDevice(device);
  }
  void TearDown() override {
    CRenderDevice::Instance()->SetDevice(nullptr);
    // Gives up the test's own reference. The device may still hold the texture on stage 0 until it
    // is unbound below.
    if (texture) texture->Release();
    if (device) {
      device->SetTexture(0, nullptr);
      device->SetPixelShader(nullptr);
      device->SetVertexShader(nullptr);
      device->SetVertexDeclaration(nullptr);
      device->Release();
    }
    if (d3d) d3d->Release();
    fernmoor::d3d9::UseSystemAdapters();
    fernmoor::d3d9::UseDefaultBackend();
  }

  D3DCOLOR Pixel(UINT x, UINT y) { return fernmoor::d3d9::testing::BackBufferPixel(device, x, y); }

  IDirect3D9 *d3d = nullptr;
  IDirect3DDevice9 *device = nullptr;
  IDirect3DTexture9 *texture = nullptr;
  // Supplies the effect descriptions themselves, in place of the in-memory storage other tests
  // fill by hand.
  Storage::CResourceStorage storage;
};

TEST_F(OwnEffectsGl, BasicDiffuseShaderTechniqueDrawsTheMapTintedByTheMaterial) {
  EffectManager manager(&storage);
  Effect *effect = manager.GetEffect("BasicDiffuse");
  ASSERT_NE(effect, nullptr);
  ASSERT_FALSE(effect->techniques.empty());
  Technique &technique = effect->techniques[0];
  // The variables set below belong to this technique, so a changed order of techniques should fail
  // here and not as wrong pixels.
  ASSERT_EQ(technique.GetName(), "Pixel shader 2.0");

  // Matrices as the materials store them: transposed, since the programs read a column per register.
  // The world-view-projection puts the unit quad on the left half of the screen.
  D3DXMATRIX place, transposed, identity;
  // Maps x to 0.5x - 0.5, so -1 stays at -1 and 1 moves to 0. On the 64 pixel target the quad then
  // covers columns 0 to 31.
  D3DXMatrixScaling(&place, 0.5f, 1, 1);
  place._41 = -0.5f;
  D3DXMatrixTranspose(&transposed, &place);
  D3DXMatrixIdentity(&identity);
  technique.GetVariable("WorldViewProjectionMatrix")->SetMatrix(transposed);
  technique.GetVariable("DiffuseTransformMatrix")->SetMatrix(identity);
  technique.GetVariable("MaterialDiffuse")->SetFloat4(D3DXVECTOR4(0.5f, 0.5f, 1, 1));
  // Clamping keeps the outer halves of the two texels pure. With wrapping, a linear filter would
  // mix red and green at the edges, where the test samples.
  technique.GetVariable("DiffuseAddressU")->SetDword(D3DTADDRESS_CLAMP);
  technique.GetVariable("DiffuseAddressV")->SetDword(D3DTADDRESS_CLAMP);
  ASSERT_EQ(device->CreateTexture(2, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
  D3DLOCKED_RECT lr{};
  ASSERT_EQ(texture->LockRect(0, &lr, nullptr, 0), D3D_OK);
  // Red on the left and green on the right. There is a single row, so the pitch of the locked
  // rectangle is not needed.
  static_cast<DWORD *>(lr.pBits)[0] = 0xFFFF0000;
  static_cast<DWORD *>(lr.pBits)[1] = 0xFF00FF00;
  texture->UnlockRect(0);
  technique.GetVariable("Diffuse")->SetTexture(texture);

  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlue, 1.0f, 0), D3D_OK);
  ASSERT_EQ(device->BeginScene(), D3D_OK);
  // These states are set before ApplyPass, so any state the pass sets itself takes precedence.
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  technique.ApplyPass(0);
  // Strip order: top left, top right, bottom left, bottom right. The texture coordinate u runs
  // from 0 to 1 across the quad, so each texel fills half of it.
  const Vertex quad[4] = {{-1, 1, 0.5f, 0, 0, 1, 0, 0},
                          {1, 1, 0.5f, 0, 0, 1, 1, 0},
                          {-1, -1, 0.5f, 0, 0, 1, 0, 1},
                          {1, -1, 0.5f, 0, 0, 1, 1, 1}};
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex)), D3D_OK);
  ASSERT_EQ(device->EndScene(), D3D_OK);

  // The texels times the material's diffuse colour (0.5, 0.5, 1); the right half keeps the clear colour.
  EXPECT_TRUE(Near(Pixel(3, 32), 0xFF800000));
  // The centre of column 29 has u = 29.5 / 32, about 0.92. That lies beyond the right texel's
  // centre at 0.75, so it is pure green, halved by the material. Column 3, at about 0.11, is pure
  // red in the same way.
  EXPECT_TRUE(Near(Pixel(29, 32), 0xFF008000));
  // Column 48 lies right of the quad's edge at 32, so a wrongly transposed or ignored matrix would
  // show up here.
  EXPECT_TRUE(Near(Pixel(48, 32), kBlue));
}

}  // namespace
