// What a material's shader technique leaves in the device's constant registers after a pass, and that
// every constant our own descriptions read is one the material fills.
#include <gtest/gtest.h>

#include <string>

#include "LightFixtures.h"
#include "MaterialTestSupport.h"

namespace {

using materials_test::LogCapture;

class ShaderConstants : public materials_test::MaterialTest {
protected:
  void TearDown() override {
    ResetTransforms();
    MaterialTest::TearDown();
  }
  void SetTransforms(const D3DXMATRIX &world, const D3DXMATRIX &view, const D3DXMATRIX &projection) {
    CRenderDevice *rd = CRenderDevice::Instance();
    rd->SetTransform(D3DTS_WORLD, &world);
    rd->SetTransform(D3DTS_VIEW, &view);
    rd->SetTransform(D3DTS_PROJECTION, &projection);
  }
  // Registers first .. first + count - 1 of a constant file, one row of four floats each.
  std::vector<D3DXVECTOR4> VertexRegisters(UINT first, UINT count) {
    std::vector<D3DXVECTOR4> rows(count);
    EXPECT_EQ(device->GetVertexShaderConstantF(first, &rows[0].x, count), D3D_OK);
    return rows;
  }
};

void ExpectRows(const std::vector<D3DXVECTOR4> &rows, const float *expected, const std::string &what) {
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ((&rows[r].x)[c], expected[r * 4 + c]) << what << " c" << r << "." << c;
}

// A shader pass must find the current transforms, the map's texture matrix and the material colour in the
// registers its generated declarations name.
TEST_F(ShaderConstants, DiffuseShaderPassSendsItsConstantsToTheirRegisters) {
  Material material;
  material.name = "Stone";
  material.colours.Diffuse = D3DCOLORVALUE{0.8f, 0.6f, 0.4f, 1};
  LoadRow(material, MaterialEffect::RowDiffuse);
  D3DXMatrixTranslation(&material.effect.diffuseMap.m_TextureMatrix, 0, 0, 0);
  material.effect.diffuseMap.m_TextureMatrix._31 = 0.25f;
  material.effect.diffuseMap.m_TextureMatrix._32 = 0.5f;
  LogCapture log;
  Technique *technique = material.GetTechnique();
  ASSERT_NE(technique, nullptr) << log.Text();
  ASSERT_EQ(material.effect.GetName(), "BasicDiffuse");
  ASSERT_EQ(technique->GetName(), "Pixel shader 2.0");

  D3DXMATRIX world, view, projection;
  D3DXMatrixTranslation(&world, 1, 2, 3);
  D3DXMatrixRotationX(&view, 0.7f);
  D3DXMatrixPerspectiveFovLH(&projection, 1.0f, 1.5f, 0.1f, 100.0f);
  SetTransforms(world, view, projection);
  // Stale values, so that only what this pass sends is read back.
  const float stale[12 * 4] = {};
  device->SetVertexShaderConstantF(0, stale, 12);
  ASSERT_EQ(material.Apply(device, 0), S_OK);

  D3DXMATRIX product = world * view * projection, transposed;
  D3DXMatrixTranspose(&transposed, &product);
  ExpectRows(VertexRegisters(0, 4), &transposed._11, "world-view-projection");
  ExpectRows(VertexRegisters(4, 4), &material.effect.diffuseMap.m_TextureMatrix._11, "texture matrix");
  const float colour[4] = {0.8f, 0.6f, 0.4f, 1};
  ExpectRows(VertexRegisters(8, 1), colour, "material diffuse");

  // The pass's own programs are the ones set.
  const Pass &pass = technique->passes.at(0);
  IDirect3DVertexShader9 *vertex = nullptr;
  IDirect3DPixelShader9 *pixel = nullptr;
  device->GetVertexShader(&vertex);
  device->GetPixelShader(&pixel);
  EXPECT_EQ(vertex, pass.vertexShaders.at(0).shader.get());
  EXPECT_EQ(pixel, pass.pixelShaders.at(0).shader.get());
  if (vertex) vertex->Release();
  if (pixel) pixel->Release();

  // A moved object sends its own product with the next pass.
  D3DXMatrixTranslation(&world, -5, 0, 7);
  SetTransforms(world, view, projection);
  ASSERT_EQ(material.Apply(device, 0), S_OK);
  product = world * view * projection;
  D3DXMatrixTranspose(&transposed, &product);
  ExpectRows(VertexRegisters(0, 4), &transposed._11, "moved world-view-projection");
}

// A constant bound to a name that no semantic, map or tuning value feeds keeps its default (identity or
// zero) and silently breaks the shader: each of our shader techniques must have none.
TEST_F(ShaderConstants, EveryConstantOfOurShaderTechniquesIsFilled) {
  materials_test::LightSlotsGuard guard;
  LightManager lights(CRenderDevice::Instance());
  Light moon(materials_test::LightRecord("Moon", 0, 0, 50));
  moon.m_On = true;
  lights.m_Lights.push_back(&moon);
  CRenderDevice::Instance()->m_LightManager = &lights;
  guard.EnableSlots({0});

  struct Case {
    const char *materialSet;  // empty: none
    const char *effect;
  } cases[] = {{"", "BasicDiffuse"}, {"FM", "FM.Basic_D"}};
  for (const Case &c : cases) {
    EffectManager::DestroyInstance();
    if (*c.materialSet) Manager().SetMaterialSetName(c.materialSet);
    Material material;
    LoadRow(material, MaterialEffect::RowDiffuse);
    LogCapture log;
    Technique *technique = material.GetTechnique();
    ASSERT_NE(technique, nullptr) << c.effect << "\n" << log.Text();
    ASSERT_EQ(material.effect.GetName(), c.effect);
    ASSERT_FALSE(technique->passes.at(0).vertexShaders.empty()) << c.effect << ": no shader technique";
    for (int pass = 0; pass < material.GetPassCount(); ++pass) {
      ASSERT_EQ(material.Apply(device, pass), S_OK) << c.effect;
      const Pass &applied = technique->passes.at(std::size_t(pass));
      for (const auto *constants : {&applied.vertexShaderConstants, &applied.pixelShaderConstants})
        for (const Pass::ShaderConstantEntry &entry : *constants) {
          const VariableBinding &binding = technique->variables.at(entry.variable->name);
          bool tuned = !binding.paramX.empty() || !binding.paramY.empty() || !binding.paramZ.empty() ||
                       !binding.paramW.empty();
          if (tuned) continue;
          EXPECT_NE(entry.variable->kind, VK_NONE)
              << c.effect << ": nothing fills \"" << entry.variable->name << "\" (register " << entry.reg << ")";
        }
    }
  }
  EffectManager::DestroyInstance();
}

}  // namespace
