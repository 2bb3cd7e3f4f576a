/*
 * Checks the drawing, gamma, fog and projection helpers by reading results back from the device.
 * Device tests run on the fixture's 256 by 256 windowed device unless they create another, and
 * helpers without a device argument work through the shared render device. Draw counters start
 * from zero with each new device, so exact counts belong to the test itself. The plane and gamma
 * mapping tests are plain arithmetic and need no device.
 */
#include <cmath>
#include <cstring>

#include "DeviceFixture.h"
#include "Engine/Graphics/D3DHelpers.h"
#include "Engine/Graphics/DXUtil.h"

using DXUtilTest = DeviceTest;

TEST(FrustumPlanes, OfTheIdentity) {
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  D3DXPLANE planes[6];
  DXUtil::ExtractFrustumPlanes(planes, identity);
  // The order is left, right, top, bottom, near, far, with normals pointing inward. Near has d = 0
  // and not 1 because Direct3D clip depth runs from 0 to w.
  const float expected[6][4] = {{1, 0, 0, 1}, {-1, 0, 0, 1}, {0, -1, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 0}, {0, 0, -1, 1}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(planes[i].a, expected[i][0]) << i;
    EXPECT_EQ(planes[i].b, expected[i][1]) << i;
    EXPECT_EQ(planes[i].c, expected[i][2]) << i;
    EXPECT_EQ(planes[i].d, expected[i][3]) << i;
  }
}

TEST(GammaMappings, ScaleAndPower) {
  EXPECT_EQ(DXUtil::GammaScale(1000, 1.0), 1000);
  EXPECT_EQ(DXUtil::GammaScale(1000, 0.5), 500);
  EXPECT_EQ(DXUtil::GammaPower(65535, 2.0), 65535);
  EXPECT_EQ(DXUtil::GammaPower(0, 2.0), 0);
  // The exponent is the reciprocal of the argument: 16384 / 65535 is about 0.25, its square root
  // about 0.5, and the product 32767.75 is cut to 32767.
  EXPECT_EQ(DXUtil::GammaPower(16384, 2.0), static_cast<WORD>(std::pow(16384 / 65535.0, 0.5) * 65535.0));
}

TEST_F(DXUtilTest, GammaRampIsSavedOnceAndMappedFromEntryTwo) {
  CreateDevice(fernmoor::d3d9::StandardAdapter(), D3DFMT_D24S8, false);  // windowed devices have no ramp
  D3DGAMMARAMP original;
  m_Device->GetGammaRamp(0, &original);
  // A factor of 1.0 leaves values alone, so only the shift by 8 bits shows in the result.
  DXUtil::ApplyGammaRamp(m_Device, 1.0, DXUtil::GammaScale);
  D3DGAMMARAMP applied;
  m_Device->GetGammaRamp(0, &applied);
  for (int i = 2; i < 256; ++i) ASSERT_EQ(applied.red[i], static_cast<WORD>(original.red[i] << 8)) << i;
  EXPECT_EQ(applied.green[1], static_cast<WORD>(original.green[1] << 8));

  // The second call maps the ramp saved by the first, not what the device holds now.
  DXUtil::ApplyGammaRamp(m_Device, 0.5, DXUtil::GammaScale);
  m_Device->GetGammaRamp(0, &applied);
  // A saved entry of 200 would become 51200 and then 25600. Starting from the ramp now on the
  // device would shift it a second time.
  EXPECT_EQ(applied.blue[200], static_cast<WORD>(static_cast<WORD>(original.blue[200] << 8) * 0.5));
}

TEST_F(DXUtilTest, ProjectToScreenUsesTheCachedTransformsAndViewport) {
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  // Set through the render device, because the projection reads that object's cached matrices.
  m_RD->SetTransform(D3DTS_VIEW, &identity);
  m_RD->SetTransform(D3DTS_PROJECTION, &identity);
  D3DXVECTOR3 out;
  DXUtil::ProjectToScreen(&out, D3DXVECTOR3(0.5f, 0.5f, 0.25f));
  // On 256 pixels x becomes (0.5 + 1) * 128 = 192. Screen y grows downward, so it becomes (1 -
  // 0.5) * 128 = 64.
  EXPECT_FLOAT_EQ(out.x, 192.0f);
  EXPECT_FLOAT_EQ(out.y, 64.0f);
  EXPECT_FLOAT_EQ(out.z, 0.25f);
}

TEST_F(DXUtilTest, TexturedQuadLeavesTheStatesAsTheyWere) {
  IDirect3DTexture9 *texture = nullptr;
  ASSERT_EQ(m_Device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
  m_Device->BeginScene();
  DXUtil::DrawTexturedQuad(m_Device, RECT{0, 0, 100, 50}, texture, 128, D3DBLEND_DESTCOLOR, D3DBLEND_SRCCOLOR, true,
                           0xFFFFFFFF);
  m_Device->EndScene();
  EXPECT_EQ(Stats().drawCalls, 1u);
  EXPECT_EQ(Stats().primitives, 2u);
  // Level 0 means that whatever state level the draw opened has been closed again.
  EXPECT_EQ(m_RD->GetCurrentLevel(), 0);
  EXPECT_EQ(DeviceRenderState(D3DRS_TEXTUREFACTOR), 0xFFFFFFFFu);
  EXPECT_EQ(DeviceRenderState(D3DRS_ZENABLE), 1u);
  texture->Release();
}

TEST_F(DXUtilTest, DrwaRectDrawsFromThePooledBuffers) {
  m_Device->BeginScene();
  DXUtil::DrwaRect(m_Device, 128, 64, nullptr);
  DXUtil::DrwaRect(m_Device, 128, 64, nullptr);
  m_Device->EndScene();
  EXPECT_EQ(Stats().drawCalls, 2u);
  // Two triangles for each of the two rectangles.
  EXPECT_EQ(Stats().primitives, 4u);
  // The states stay set afterwards.
  EXPECT_EQ(DeviceRenderState(D3DRS_ALPHABLENDENABLE), 1u);
  EXPECT_EQ(DeviceRenderState(D3DRS_AMBIENT), 0xFFFFFFFFu);
}

TEST_F(DXUtilTest, LoadTextureOfAMissingNameIsNullAndSilent) {
  const std::string before = LogText();
  EXPECT_EQ(DXUtil::LoadTexture("NoSuchTexture.dds"), nullptr);
  EXPECT_EQ(LogText(), before);
}

TEST_F(DXUtilTest, VertexFogWithModeNoneStillWritesColourAndDensity) {
  FogParameters fog;
  fog.color = 0x00112233;
  fog.mode = D3DFOG_NONE;
  fog.density = 0.5f;
  // Turned on first, so that the 0 read below proves the helper switched it off.
  m_RD->SetRenderState(D3DRS_FOGENABLE, 1);
  ApplyVertexFog(fog);
  EXPECT_EQ(DeviceRenderState(D3DRS_FOGENABLE), 0u);
  EXPECT_EQ(DeviceRenderState(D3DRS_FOGCOLOR), 0x00112233u);
  float density = 0;
  // Direct3D takes float states as raw DWORD bits, so the value is copied back bit for bit; a
  // numeric cast would give a different number.
  const DWORD bits = DeviceRenderState(D3DRS_FOGDENSITY);
  std::memcpy(&density, &bits, sizeof density);
  EXPECT_EQ(density, 0.5f);
  EXPECT_EQ(DeviceRenderState(D3DRS_RANGEFOGENABLE), 0u);

  fog.mode = D3DFOG_LINEAR;
  fog.start = 10.0f;
  fog.end = 20.0f;
  ApplyTableFog(fog);
  EXPECT_EQ(DeviceRenderState(D3DRS_FOGENABLE), 1u);
  EXPECT_EQ(DeviceRenderState(D3DRS_FOGTABLEMODE), static_cast<DWORD>(D3DFOG_LINEAR));
}

TEST_F(DXUtilTest, RenderTargetDescriptionAndVideoMemory) {
  D3DSURFACE_DESC desc{};
  ASSERT_TRUE(GetRenderTargetDesc(m_Device, &desc));
  EXPECT_EQ(desc.Width, 256u);
  EXPECT_FALSE(GetRenderTargetDesc(nullptr, &desc));
  // Starts nonzero to show that the failing call still writes 0.
  DWORD bytes = 1;
  EXPECT_EQ(GetVideoMemoryViaDxDiag(nullptr, &bytes), E_FAIL);
  EXPECT_EQ(bytes, 0u);
  ASSERT_TRUE(ParseDisplayMemoryText("512 MB", &bytes));
  // 512 * 1024 * 1024 bytes.
  EXPECT_EQ(bytes, 536870912u);
  EXPECT_FALSE(ParseDisplayMemoryText("n/a", &bytes));
}
