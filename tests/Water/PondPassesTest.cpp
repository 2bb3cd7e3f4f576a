// The reflection and refraction passes over the loaded pond on the counting back end: material swaps put
// every material back, parts without a plain copy are left alone, and a hidden refracted object is not drawn.
#include <gtest/gtest.h>

#include <string>

#include "../Graphics/DeviceFixture.h"
#include "PondScene.h"

#include "Engine/Graphics/Material.h"
#include "Engine/Graphics/Mesh.h"
#include "Engine/Utils/GlobalTimer.h"

namespace {

class PondPassesTest : public DeviceTest {
protected:
  void SetUp() override {
    SetTimerMode(TIMER_MODE_TEST);
    DeviceTest::SetUp();
    m_Pond = std::make_unique<PondScene>();
    std::string error;
    ASSERT_TRUE(m_Pond->LoadScene(&error)) << error;
    ASSERT_TRUE(m_Pond->MakeWater(128, &error)) << error;
  }
  void TearDown() override {
    m_Pond.reset();
    DeviceTest::TearDown();
  }
  unsigned DrawsOf(void (ShallowWater::*pass)(Camera *)) {
    EXPECT_EQ(m_Device->BeginScene(), D3D_OK);
    const auto before = Stats().drawCalls;
    (m_Pond->m_Water.get()->*pass)(m_Pond->m_Camera);
    m_Device->EndScene();
    return static_cast<unsigned>(Stats().drawCalls - before);
  }

  std::unique_ptr<PondScene> m_Pond;
};

TEST_F(PondPassesTest, TheReflectionSwapsInPlainCopiesAndPutsEveryMaterialBack) {
  GeomObject *post = m_Pond->m_Post, *stump = m_Pond->m_Stump;
  ShallowWater &water = *m_Pond->m_Water;
  Material *bark = post->m_Meshes[0]->m_Material;
  Material *moss = stump->m_Meshes[0]->m_Material;
  ASSERT_TRUE(bark && moss);
  // The post's material has an environment map, which the reflection does without; its alpha map stays.
  bark->effect.mapTable[MaterialEffect::RowEnvironment].loaded = true;
  bark->effect.mapTable[MaterialEffect::RowAlpha].loaded = true;
  water.AddReflectedObject(post);
  water.AddReflectedObject(stump);
  ASSERT_EQ(water.m_ReflectionSwaps.size(), 2u);
  const ReflectedObject &postRecord = water.m_ReflectionSwaps[0];
  ASSERT_NE(postRecord.clones[0], nullptr);
  EXPECT_EQ(postRecord.clones[0]->name, bark->name + "_clone");
  EXPECT_EQ(postRecord.clones[0]->effect.pattern, "Basic.*");
  EXPECT_FALSE(postRecord.clones[0]->effect.IsLoaded(MaterialEffect::RowEnvironment));
  EXPECT_TRUE(postRecord.clones[0]->effect.IsLoaded(MaterialEffect::RowAlpha));
  EXPECT_EQ(postRecord.saved[0], bark);
  const ReflectedObject &stumpRecord = water.m_ReflectionSwaps[1];
  EXPECT_EQ(stumpRecord.clones[0], nullptr);
  EXPECT_EQ(stumpRecord.saved[0], nullptr);

  post->m_Meshes[0]->m_Transparent = false;
  EXPECT_GT(DrawsOf(&ShallowWater::RenderReflection), 0u);
  EXPECT_EQ(post->m_Meshes[0]->m_Material, bark);
  EXPECT_EQ(stump->m_Meshes[0]->m_Material, moss);
  // The transparency flag follows the material given back: its alpha map makes it transparent.
  EXPECT_TRUE(post->m_Meshes[0]->m_Transparent);
  EXPECT_FALSE(m_Pond->m_Camera->m_Mirrored);
  EXPECT_EQ(DeviceRenderState(D3DRS_CLIPPLANEENABLE), 0u);
}

TEST_F(PondPassesTest, AHiddenRefractedObjectIsNotDrawnAndKeepsItsMaterial) {
  GeomObject *bed = m_Pond->m_Bed;
  Material *stone = bed->m_Meshes[0]->m_Material;
  const DWORD cull = bed->m_Meshes[0]->m_CullMode;
  m_Pond->m_Water->AddRefractedObject(bed);
  ASSERT_EQ(m_Pond->m_Water->m_Pond.m_DepthObjects.size(), 1u);
  EXPECT_GT(DrawsOf(&ShallowWater::RenderRefraction), 0u);
  EXPECT_EQ(bed->m_Meshes[0]->m_CullMode, cull);
  EXPECT_EQ(bed->m_Meshes[0]->m_Material, stone);
  bed->m_Visible = false;
  EXPECT_EQ(DrawsOf(&ShallowWater::RenderRefraction), 0u);
  EXPECT_EQ(bed->m_Meshes[0]->m_Material, stone);
}

}  // namespace
