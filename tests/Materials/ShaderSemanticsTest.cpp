/*
 * Checks the values that named shader variables receive from transforms, render states, maps and
 * lights. Using writes a one-pass technique that names the wanted words and lets a material choose
 * it, which binds those words. A test then changes the device state, refreshes the variables
 * through Apply or directly through UpdateSemantics, and reads them back from the technique. Since
 * the variables hold the values of the last refresh, each change of state needs another refresh
 * before it can be seen.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <limits>

#include "LightFixtures.h"
#include "MaterialTestSupport.h"

using materials_test::EffectText;
using materials_test::TechniqueText;

namespace {

// SetRenderState takes a DWORD, so a float state is passed as its bit pattern: Bits(10) is
// 0x41200000, the float 10.0, not the integer 10.
DWORD Bits(float value) {
  DWORD bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// Compares by component with a tolerance of a few units in the last place, since colours and fog
// values come out of divisions and products. The label tells which variable failed.
void ExpectVector(const D3DXVECTOR4 &actual, const D3DXVECTOR4 &expected, const std::string &what) {
  EXPECT_FLOAT_EQ(actual.x, expected.x) << what;
  EXPECT_FLOAT_EQ(actual.y, expected.y) << what;
  EXPECT_FLOAT_EQ(actual.z, expected.z) << what;
  EXPECT_FLOAT_EQ(actual.w, expected.w) << what;
}

class ShaderSemantics : public materials_test::MaterialTest {
protected:
  // A material whose technique uses exactly the given words.
  std::unique_ptr<Material> Using(const std::vector<std::string> &words) {
    // The condition lists no textures, so the description suits a material without maps, which is
    // how the material below starts.
    effects.Put("TESTSEM.XML", EffectText("TestSem_Empty", {}, TechniqueText("Semantics", 1, words)));
    auto material = std::make_unique<Material>();
    material->effect.pattern = "TestSem.*";
    // An ASSERT macro returns without a value and cannot be used in a function that returns one,
    // so a failed choice is recorded here with EXPECT.
    EXPECT_NE(material->GetTechnique(), nullptr);
    return material;
  }
  EffectVariable &Variable(Material &material, const std::string &word) {
    return *material.effect.technique->GetVariable(word);
  }
  void TearDown() override {
    ResetTransforms();
    MaterialTest::TearDown();
  }
};

// One word in the technique gives one binding, whatever other words the material could supply.
TEST_F(ShaderSemantics, OnlyUsedWordsAreBound) {
  auto material = Using({"WorldViewProjectionMatrix"});
  ASSERT_EQ(material->effect.semanticBindings.size(), 1u);
  EXPECT_EQ(material->effect.semanticBindings[0].variable->name, "WorldViewProjectionMatrix");
}

TEST_F(ShaderSemantics, MatricesAreTransposedProducts) {
  auto material = Using({"WorldViewProjectionMatrix", "WorldViewMatrix", "InverseTransposeWorldMatrix",
                         "ProjectionMatrix"});
  D3DXMATRIX world, view, projection;
  D3DXMatrixTranslation(&world, 1, 2, 3);
  D3DXMatrixRotationZ(&view, 0.5f);
  D3DXMatrixPerspectiveFovLH(&projection, 1.0f, 1.5f, 0.1f, 100.0f);
  CRenderDevice *rd = CRenderDevice::Instance();
  rd->SetTransform(D3DTS_WORLD, &world);
  rd->SetTransform(D3DTS_VIEW, &view);
  rd->SetTransform(D3DTS_PROJECTION, &projection);
  ASSERT_EQ(material->Apply(device, 0), S_OK);

  // D3DX multiplies row vectors, so the order is world, view, projection. The variables hold the
  // transpose of that product.
  D3DXMATRIX wvp = world * view * projection, wv = world * view, expected, inverse;
  D3DXMatrixTranspose(&expected, &wvp);
  const EffectVariable &product = Variable(*material, "WorldViewProjectionMatrix");
  ASSERT_EQ(product.kind, VK_MATRIX);
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(product.matrix[i], expected[i]) << i;
  D3DXMatrixTranspose(&expected, &wv);
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(Variable(*material, "WorldViewMatrix").matrix[i], expected[i]) << i;
  // The inverse-transpose forms are stored without the transposition.
  D3DXMatrixInverse(&inverse, nullptr, &world);
  // The world matrix moves by (1, 2, 3), so its inverse has (-1, -2, -3) in the fourth row. A
  // transposed result would carry them in the fourth column and fail here.
  for (int i = 0; i < 16; ++i)
    EXPECT_FLOAT_EQ(Variable(*material, "InverseTransposeWorldMatrix").matrix[i], inverse[i]) << i;
  EXPECT_FLOAT_EQ(Variable(*material, "ProjectionMatrix").matrix._12, projection._21);
}

TEST_F(ShaderSemantics, RenderStatesAndMapsAsFourFloats) {
  auto material = Using({"FogLinearParameters", "FogColor", "AmbientColor", "Ambient", "TextureFactor", "DepthBias",
                         "ClipPlane", "EyePosition", "EnvironmentType"});
  CRenderDevice *rd = CRenderDevice::Instance();
  rd->SetRenderState(D3DRS_FOGSTART, Bits(10));
  rd->SetRenderState(D3DRS_FOGEND, Bits(50));
  rd->SetRenderState(D3DRS_FOGCOLOR, 0x80FF0033);
  rd->SetRenderState(D3DRS_AMBIENT, 0x00336699);
  rd->SetRenderState(D3DRS_DEPTHBIAS, Bits(0.25f));
  rd->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
  // The direct call refreshes the variables without applying a pass, so the render states set
  // above are read as they stand. The argument -1 names no particular light.
  material->effect.UpdateSemantics(-1);
  // The first value is 1 / (end - start) = 1 / (50 - 10) = 0.025 and the second is the end, so
  // (end - distance) * 0.025 gives the linear fog factor: 0.5 at distance 30.
  ExpectVector(Variable(*material, "FogLinearParameters").float4, D3DXVECTOR4(0.025f, 50, 0, 0), "fog");
  // The packed colour is in ARGB order: 0x80FF0033 has alpha 0x80, red 0xFF, green 0 and blue
  // 0x33, and the vector holds them as red, green, blue, alpha.
  ExpectVector(Variable(*material, "FogColor").float4, D3DXVECTOR4(1, 0, 0x33 / 255.0f, 0x80 / 255.0f), "fog colour");
  ExpectVector(Variable(*material, "AmbientColor").float4,
               D3DXVECTOR4(0x33 / 255.0f, 0x66 / 255.0f, 0x99 / 255.0f, 0), "ambient");
  // The same render state as AmbientColor, passed on as the packed value instead of four floats.
  EXPECT_EQ(Variable(*material, "Ambient").dword, 0x00336699u);
  // No diffuse or projection map: the diffuse-with-alpha map's full factor.
  EXPECT_EQ(Variable(*material, "TextureFactor").dword, 0xFF000000u);
  ExpectVector(Variable(*material, "DepthBias").float4, D3DXVECTOR4(0.25f, 0, 0, 0), "depth bias");
  // With clipping off the plane is (0, 0, 0, 1). Its dot product with a point whose w is 1 is 1,
  // so no such point falls behind it.
  ExpectVector(Variable(*material, "ClipPlane").float4, D3DXVECTOR4(0, 0, 0, 1), "no clip plane");
  EXPECT_EQ(Variable(*material, "EnvironmentType").dword, 2u);

  material->effect.diffuseMap.SetAlpha(0x40);
  // LoadRow marks the material dirty, but UpdateSemantics does not go through GetTechnique here,
  // so the variables being read still belong to the technique chosen above. The alpha 0x40 lands
  // in the top byte of the factor.
  LoadRow(*material, MaterialEffect::RowDiffuse);
  material->effect.UpdateSemantics(-1);
  EXPECT_EQ(Variable(*material, "TextureFactor").dword, 0x40000000u);
}

TEST_F(ShaderSemantics, LightArraysFillTheirCapacity) {
  materials_test::LightSlotsGuard guard;
  LightManager lights(CRenderDevice::Instance());
  Light near(materials_test::LightRecord("Near", 1, 2, 3, 1.0f));
  Light far(materials_test::LightRecord("Far", -4, 5, 6, 0.5f));
  D3DXMatrixTranslation(&near.m_WorldMatrix, 1, 2, 3);
  D3DXMatrixTranslation(&far.m_WorldMatrix, -4, 5, 6);
  for (Light *light : {&near, &far}) {
    light->m_On = true;
    lights.m_Lights.push_back(light);
  }
  CRenderDevice::Instance()->m_LightManager = &lights;
  auto material = Using({"LightPosition", "LightMaterialSpecular", "LightMaterialDiffuse", "LightRangeValues"});
  D3DMATERIAL9 colours{};
  colours.Diffuse = D3DCOLORVALUE{1, 1, 1, 1};
  colours.Specular = D3DCOLORVALUE{0.5f, 0.5f, 0.5f, 1};
  device->SetMaterial(&colours);
  // The description yields no array variables, so the test turns these into arrays by hand.
  // Capacities above the two lights show how the rest is padded, and the capacity of 2 is filled
  // exactly.
  auto array = [&](const char *word, std::uint64_t capacity) -> EffectVariable & {
    EffectVariable &v = Variable(*material, word);
    v.kind = VK_FLOAT4_ARRAY;
    v.arrayCapacity = capacity;
    return v;
  };
  EffectVariable &positions = array("LightPosition", 4);
  EffectVariable &specular = array("LightMaterialSpecular", 4);
  EffectVariable &diffuse = array("LightMaterialDiffuse", 2);
  EffectVariable &ranges = array("LightRangeValues", 3);
  material->effect.UpdateSemantics(-1);

  ASSERT_EQ(positions.float4ArrayCount, 4u);
  EXPECT_FLOAT_EQ(positions.float4Array[0].x, 1);
  EXPECT_FLOAT_EQ(positions.float4Array[1].y, 5);
  // Unused positions are pushed to the far end of the float range, while unused specular entries
  // below are plain zeros.
  for (int i : {2, 3}) ExpectVector(positions.float4Array[i], D3DXVECTOR4(FLT_MAX, FLT_MAX, FLT_MAX, 0), "past");
  ASSERT_EQ(specular.float4ArrayCount, 4u);
  // Material specular is 0.5. Near, at strength 1.0, gives (0.5, 0.25, 0.125), and Far, at 0.5,
  // gives half of each; the fourth value stays 1.
  ExpectVector(specular.float4Array[0], D3DXVECTOR4(0.5f, 0.25f, 0.125f, 1), "specular 0");
  ExpectVector(specular.float4Array[1], D3DXVECTOR4(0.25f, 0.125f, 0.0625f, 1), "specular 1");
  ExpectVector(specular.float4Array[2], D3DXVECTOR4(0, 0, 0, 0), "specular 2");
  ASSERT_EQ(diffuse.float4ArrayCount, 2u);
  ExpectVector(diffuse.float4Array[1], D3DXVECTOR4(0.5f, 0.25f, 0.125f, 1), "diffuse 1");
  ASSERT_EQ(ranges.float4ArrayCount, 3u);
  ExpectVector(ranges.float4Array[0], D3DXVECTOR4(1, 0.5f, 0, 0.08f), "range values");
}

TEST_F(ShaderSemantics, NormalizationCubeMapTexels) {
  auto material = Using({"NormalizationCubeMap"});
  ASSERT_EQ(material->Apply(device, 0), S_OK);
  IDirect3DBaseTexture9 *bound = Variable(*material, "NormalizationCubeMap").texture;
  IDirect3DCubeTexture9 *cube = MaterialEffect::GetNormalizationCubeMap(device);
  ASSERT_NE(cube, nullptr);
  EXPECT_EQ(bound, cube);
  D3DSURFACE_DESC desc{};
  ASSERT_EQ(cube->GetLevelDesc(0, &desc), D3D_OK);
  EXPECT_EQ(desc.Width, 256u);
  EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8);
  // A texel index i stands for 2 * i / 256 - 1, so 128 is the middle and 0 the edge at -1. Each
  // component c of the unit direction is stored as c * 127.5 + 127.5, rounded: 0 becomes 0x80 and
  // 1 becomes 0xFF. At the corner the components are 0.577 in size, giving 201 = 0xC9 and 54 =
  // 0x36; at the top edge 0.707 gives 218 = 0xDA.
  struct Case {
    D3DCUBEMAP_FACES face;
    int row, column;
    DWORD texel;
  } cases[] = {
      {D3DCUBEMAP_FACE_POSITIVE_X, 128, 128, 0xFF8080}, {D3DCUBEMAP_FACE_NEGATIVE_X, 128, 128, 0x008080},
      {D3DCUBEMAP_FACE_POSITIVE_Y, 128, 128, 0x80FF80}, {D3DCUBEMAP_FACE_NEGATIVE_Y, 128, 128, 0x800080},
      {D3DCUBEMAP_FACE_POSITIVE_Z, 128, 128, 0x8080FF}, {D3DCUBEMAP_FACE_NEGATIVE_Z, 128, 128, 0x808000},
      // The corner (-1, -1) of -Z looks along (1, 1, -1).
      {D3DCUBEMAP_FACE_NEGATIVE_Z, 0, 0, 0xC9C936},
      // Row 0 of +X is its top: +y.
      {D3DCUBEMAP_FACE_POSITIVE_X, 0, 128, 0xDADA80},
  };
  for (const Case &c : cases) {
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(cube->LockRect(c.face, 0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    // Pitch counts bytes and may exceed the width of a row, so the step to the row is made on a
    // byte pointer before the cast to texels.
    const DWORD *row = reinterpret_cast<const DWORD *>(static_cast<const BYTE *>(locked.pBits) + c.row * locked.Pitch);
    // The top byte of X8R8G8B8 has no defined content, so it is masked off.
    EXPECT_EQ(row[c.column] & 0xFFFFFFu, c.texel) << "face " << c.face << " row " << c.row << " column " << c.column;
    cube->UnlockRect(c.face, 0);
  }
}

}  // namespace

namespace {

// With slots 3 and 6 enabled the single-light variables describe slot 3. With none enabled they
// fall back to fixed values, such as black with alpha 1 for diffuse.
TEST_F(ShaderSemantics, SingleLightFormsReadTheFirstEnabledSlot) {
  materials_test::LightSlotsGuard guard;
  auto material = Using({"LightPosition", "LightRangeValues", "LightMaterialDiffuse", "LightMaterialSpecular",
                         "LightMaterialAmbient"});
  D3DMATERIAL9 colours{};
  colours.Diffuse = D3DCOLORVALUE{0.5f, 0.5f, 0.5f, 1};
  colours.Specular = D3DCOLORVALUE{1, 1, 1, 1};
  colours.Ambient = D3DCOLORVALUE{1, 1, 1, 1};
  device->SetMaterial(&colours);
  CRenderDevice::Instance()->SetRenderState(D3DRS_AMBIENT, 0x00000000);
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    std::vector<int> slots;
    const char *word;
    D3DXVECTOR4 value;
  } cases[] = {
      {{3, 6}, "LightPosition", {3, 0, 0, 0}},
      {{3, 6}, "LightRangeValues", {1, 0.5f, 0, 0.08f}},
      {{}, "LightRangeValues", {0, 0, 0, inf}},
      {{3}, "LightMaterialDiffuse", {0.5f, 0.25f, 0.125f, 1}},
      {{}, "LightMaterialDiffuse", {0, 0, 0, 1}},
      {{3}, "LightMaterialSpecular", {0, 0, 0, 0}},  // the slot light has no specular colour
      {{}, "LightMaterialAmbient", {0, 0, 0, 0}},
  };
  for (const Case &c : cases) {
    guard.EnableSlots(c.slots);
    material->effect.UpdateSemantics(-1);
    const D3DXVECTOR4 &v = Variable(*material, c.word).float4;
    std::string what = std::string(c.word) + " with " + std::to_string(c.slots.size()) + " lights";
    EXPECT_FLOAT_EQ(v.x, c.value.x) << what;
    EXPECT_FLOAT_EQ(v.y, c.value.y) << what;
    EXPECT_FLOAT_EQ(v.z, c.value.z) << what;
    // Compared exactly, because EXPECT_FLOAT_EQ treats the largest finite float as equal to
    // infinity, and the case without lights must give a true infinity.
    EXPECT_EQ(v.w, c.value.w) << what;
  }
  // Specular is brightened for the single-light shaders.
  guard.EnableSlots({1});
  CRenderDevice::Instance()->m_Lights[1].light.Specular = D3DCOLORVALUE{0.1f, 0.2f, 0.3f, 1};
  material->effect.UpdateSemantics(-1);
  const D3DXVECTOR4 &specular = Variable(*material, "LightMaterialSpecular").float4;
  // The factor is 3.3 with a white material specular: 0.1 becomes 0.33 and 0.3 becomes 0.99.
  EXPECT_NEAR(specular.x, 0.33f, 1e-5f);
  EXPECT_NEAR(specular.z, 0.99f, 1e-5f);
}

}  // namespace
