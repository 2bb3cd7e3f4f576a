// The values block: matrices as the programs multiply them, lights in camera space, colours in
// Direct3D's byte order, and the reciprocals the programs divide by.
#include <cmath>

#include "ff_support.h"

namespace fernmoor::d3d9::testing {
namespace {

using BlockTest = DeviceStateTest;

TEST_F(BlockTest, WorldViewAndItsNormalMatrix) {
  D3DMATRIX world = Scaling(2, 1, 1);
  world._41 = 5;
  SetTransform(D3DTS_WORLD, world);
  SetTransform(D3DTS_VIEW, Translation(0, 0, 10));
  const FixedFunctionBlock b = Block(LitLayout());
  const float wantWorldView[16] = {2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 0, 10, 1};
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(b.worldView[0][i], wantWorldView[i]) << i;
  // Normals scale by the inverse: a stretched x shrinks the normal's x.
  EXPECT_FLOAT_EQ(b.normalMatrix[0][0], 0.5f);
  EXPECT_FLOAT_EQ(b.normalMatrix[0][5], 1);
  EXPECT_FLOAT_EQ(b.normalMatrix[0][10], 1);
  EXPECT_FLOAT_EQ(b.normalMatrix[0][1], 0);
  EXPECT_FLOAT_EQ(b.normalMatrix[0][4], 0);
}

TEST_F(BlockTest, BlendMatricesAndASingularWorld) {
  Rs(D3DRS_VERTEXBLEND, D3DVBF_2WEIGHTS);
  SetTransform(D3DTS_WORLDMATRIX(1), Translation(1, 0, 0));
  SetTransform(D3DTS_WORLDMATRIX(2), D3DMATRIX{});  // all zero: cannot be inverted
  const FixedFunctionBlock b = Block(LitLayout());
  EXPECT_FLOAT_EQ(b.worldView[1][12], 1);
  for (float v : b.normalMatrix[2]) EXPECT_TRUE(std::isfinite(v));
  EXPECT_FLOAT_EQ(b.worldView[0][0], 1);
}

TEST_F(BlockTest, LightsInCameraSpace) {
  SetTransform(D3DTS_VIEW, Translation(0, 0, 10));
  D3DLIGHT9 spot{};
  spot.Type = D3DLIGHT_SPOT;
  spot.Diffuse = {0.5f, 0.25f, 1, 1};
  spot.Position = {1, 2, 3};
  spot.Direction = {0, 0, 4};
  spot.Range = 50;
  spot.Attenuation0 = 1, spot.Attenuation1 = 0.5f, spot.Attenuation2 = 0.25f;
  spot.Theta = 1, spot.Phi = 2, spot.Falloff = 3;
  ASSERT_EQ(device->SetLight(7, &spot), D3D_OK);
  ASSERT_EQ(device->LightEnable(7, TRUE), D3D_OK);
  SetLight(2, D3DLIGHT_DIRECTIONAL);
  ASSERT_EQ(device->SetLight(5, &spot), D3D_OK);  // not enabled: takes no slot
  const FixedFunctionBlock b = Block(LitLayout());
  // Slot 0 is light 2, slot 1 light 7.
  EXPECT_FLOAT_EQ(b.lightDirection[0][2], 1);
  EXPECT_FLOAT_EQ(b.lightPosition[1][0], 1);
  EXPECT_FLOAT_EQ(b.lightPosition[1][1], 2);
  EXPECT_FLOAT_EQ(b.lightPosition[1][2], 13);
  EXPECT_FLOAT_EQ(b.lightPosition[1][3], 50);
  EXPECT_FLOAT_EQ(b.lightDirection[1][2], 1);  // unit length, not moved by the view's translation
  EXPECT_FLOAT_EQ(b.lightDiffuse[1][1], 0.25f);
  EXPECT_FLOAT_EQ(b.lightAttenuation[1][2], 0.25f);
  EXPECT_FLOAT_EQ(b.lightSpot[1][0], std::cos(0.5f));
  EXPECT_FLOAT_EQ(b.lightSpot[1][1], std::cos(1.0f));
  EXPECT_FLOAT_EQ(b.lightSpot[1][2], 1 / (std::cos(0.5f) - std::cos(1.0f)));
  EXPECT_FLOAT_EQ(b.lightSpot[1][3], 3);
}

TEST_F(BlockTest, ColoursAndScalars) {
  Rs(D3DRS_TEXTUREFACTOR, 0x80FF4020);
  Rs(D3DRS_FOGCOLOR, 0x00102030);
  Rs(D3DRS_ALPHAREF, 0x1FF);  // only the low byte counts
  RsF(D3DRS_FOGSTART, 4);
  RsF(D3DRS_FOGEND, 4);  // no range: the programs must not divide by it
  Tss(3, D3DTSS_CONSTANT, 0xFF0000FF);
  TssF(2, D3DTSS_BUMPENVMAT10, -0.5f);
  TssF(2, D3DTSS_BUMPENVLOFFSET, 0.25f);
  D3DVIEWPORT9 vp = {8, 4, 32, 16, 0.25f, 0.75f};
  ASSERT_EQ(device->SetViewport(&vp), D3D_OK);
  const FixedFunctionBlock b = Block(LitLayout());
  EXPECT_FLOAT_EQ(b.textureFactor[0], 1);
  EXPECT_FLOAT_EQ(b.textureFactor[1], 64 / 255.0f);
  EXPECT_FLOAT_EQ(b.textureFactor[2], 32 / 255.0f);
  EXPECT_FLOAT_EQ(b.textureFactor[3], 128 / 255.0f);
  EXPECT_FLOAT_EQ(b.fogColor[2], 48 / 255.0f);
  EXPECT_FLOAT_EQ(b.alphaRef[0], 255);
  EXPECT_FLOAT_EQ(b.fogParams[0], 4);
  EXPECT_FLOAT_EQ(b.fogParams[3], 0);
  EXPECT_FLOAT_EQ(b.stageConstant[3][2], 1);
  EXPECT_FLOAT_EQ(b.bumpMatrix[2][2], -0.5f);
  EXPECT_FLOAT_EQ(b.bumpLuminance[2][1], 0.25f);
  EXPECT_FLOAT_EQ(b.viewport[0], 8);
  EXPECT_FLOAT_EQ(b.viewport[2], 1 / 32.0f);
  EXPECT_FLOAT_EQ(b.viewport[3], 1 / 16.0f);
  EXPECT_FLOAT_EQ(b.viewportZ[0], 0.25f);
  EXPECT_FLOAT_EQ(b.viewportZ[1], 2);
  EXPECT_FLOAT_EQ(b.pointSize[3], 16);
}

}  // namespace
}  // namespace fernmoor::d3d9::testing
