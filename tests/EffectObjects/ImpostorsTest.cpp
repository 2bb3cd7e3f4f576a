// Impostor batches: the parts of one material in one batch, indices offset by the vertices before them,
// corners from the mesh's x and z scaled by the object, and the grouping of the scene's "Imposter" objects.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "../Geometry/GeometryTestSupport.h"
#include "Engine/Graphics/EffectObjects/Impostors.h"
#include "Engine/Graphics/EffectObjects/SceneObjects.h"
#include "Engine/Graphics/GeomObject.h"
#include "Engine/Graphics/Material.h"
#include "Engine/Graphics/Mesh.h"

namespace {

using GeometryTest::MeshRecord;
using GeometryTest::ObjectRecord;
using GeometryTest::Vertex;

// A card standing in the xz plane: x from -1 to 1, z from 0 to 2, texture v running down.
std::vector<Vertex> Card() {
  return {{-1, 0, 0, 0, -1, 0, 0, 1}, {-1, 0, 2, 0, -1, 0, 0, 0}, {1, 0, 2, 0, -1, 0, 1, 0}, {1, 0, 0, 0, -1, 0, 1, 1}};
}

class ImpostorsTest : public ::testing::Test {
protected:
  // An object of one card per material at the position, its local matrix scaled as given.
  GeomObject *Add(const std::string &name, const std::vector<Material *> &materials, D3DXVECTOR3 position,
                  D3DXVECTOR3 scale = {1, 1, 1}) {
    std::vector<ScenePack::Mesh> meshes;
    for (std::size_t i = 0; i < materials.size(); ++i) meshes.push_back(MeshRecord(Card(), {0, 1, 2, 0, 2, 3}));
    auto *object = new GeomObject(ObjectRecord(name, {{0, meshes}}), nullptr);
    EXPECT_EQ(object->m_Meshes.size(), materials.size());
    for (std::size_t i = 0; i < materials.size() && i < object->m_Meshes.size(); ++i)
      object->m_Meshes[i]->m_Material = materials[i];
    D3DXMATRIX s, t;
    D3DXMatrixScaling(&s, scale.x, scale.y, scale.z);
    D3DXMatrixTranslation(&t, position.x, position.y, position.z);
    D3DXMatrixMultiply(&object->m_LocalMatrix, &s, &t);
    object->m_WorldMatrix = object->m_LocalMatrix;
    m_Objects.emplace(name, object);
    return object;
  }

  Material m_Bark, m_Fern;
  std::multimap<std::string, Object *> m_Objects;
  CSceneObjectTable m_Scene{&m_Objects, nullptr};
};

TEST_F(ImpostorsTest, TwoObjectsOfOneMaterialMakeOneBatchWithOffsetIndices) {
  m_Fern.alphaRef = 77;
  GeomObject *a = Add("FernA", {&m_Fern}, {10, 20, 30});
  GeomObject *b = Add("FernB", {&m_Fern}, {-5, 0, 1});
  const ImpostorBatch batch(&m_Fern, {{a, 0}, {b, 0}});
  EXPECT_EQ(batch.m_VertexCount, 8u);
  EXPECT_EQ(batch.m_IndexCount, 12u);
  EXPECT_EQ(batch.m_AlphaRef, 77);
  const std::vector<std::uint32_t> indices{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
  EXPECT_EQ(batch.m_Indices, indices);
  ASSERT_TRUE(batch.m_IndexBuffer);
  EXPECT_EQ(batch.m_IndexBuffer->GetSize(), 48u);
  EXPECT_EQ(batch.m_IndexBuffer->GetFormat(), D3DFMT_INDEX32);
  const auto *written = reinterpret_cast<const std::uint32_t *>(batch.m_IndexBuffer->Lock(false));
  EXPECT_EQ(std::vector<std::uint32_t>(written, written + 12), indices);
  // Every vertex of an object sits at its world position; the texture coordinates are the mesh's.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(batch.m_Vertices[i].position[0], 10.0f);
    EXPECT_EQ(batch.m_Vertices[i].position[2], 30.0f);
    EXPECT_EQ(batch.m_Vertices[4 + i].position[0], -5.0f);
    EXPECT_EQ(batch.m_Vertices[i].uv[0], Card()[i].u);
    EXPECT_EQ(batch.m_Vertices[i].uv[1], Card()[i].v);
  }
  for (Object *o : {static_cast<Object *>(a), static_cast<Object *>(b)}) delete o;
}

TEST_F(ImpostorsTest, CornersAreTheMeshXAndZScaledByTheObjectAndItsYScaleIsIgnored) {
  GeomObject *a = Add("Fern", {&m_Fern}, {0, 0, 0}, {2, 7, 3});
  const ImpostorBatch batch(&m_Fern, {{a, 0}});
  ASSERT_EQ(batch.m_Vertices.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(batch.m_Vertices[i].offset[0], 2.0f * Card()[i].x, 1e-5f);
    EXPECT_NEAR(batch.m_Vertices[i].offset[1], 3.0f * Card()[i].z, 1e-5f);
  }
  delete a;
}

TEST_F(ImpostorsTest, PartIndicesThatNameNoMeshAreSkipped) {
  GeomObject *a = Add("Fern", {&m_Fern}, {0, 0, 0});
  const ImpostorBatch batch(&m_Fern, {{a, 3}, {nullptr, 0}, {a, -1}});
  EXPECT_EQ(batch.m_VertexCount, 0u);
  EXPECT_EQ(batch.m_IndexCount, 0u);
  EXPECT_EQ(batch.m_VertexBuffer, nullptr);
  delete a;
}

TEST_F(ImpostorsTest, TheScenesImposterObjectsAreBatchedByMaterialAndDeleted) {
  Add("Fern01Imposter", {&m_Fern, &m_Bark}, {1, 0, 0});
  Add("Fern02Imposter", {&m_Fern}, {2, 0, 0});
  GeomObject *plain = Add("Fern03", {&m_Fern}, {3, 0, 0});
  GeomObject *suffixed = Add("Fern04ImposterB", {&m_Fern}, {4, 0, 0});
  const auto batches = BuildImpostorBatches(m_Scene);
  ASSERT_EQ(batches.size(), 2u);
  // Fern first: the first object's first part meets it first.
  EXPECT_EQ(batches[0]->m_VertexCount, 8u);
  EXPECT_EQ(batches[0]->m_Vertices[0].position[0], 1.0f);
  EXPECT_EQ(batches[0]->m_Vertices[4].position[0], 2.0f);
  EXPECT_EQ(batches[1]->m_VertexCount, 4u);
  ASSERT_EQ(m_Objects.size(), 2u);
  EXPECT_EQ(m_Objects.count("Fern03"), 1u);
  EXPECT_EQ(m_Objects.count("Fern04ImposterB"), 1u);
  delete plain;
  delete suffixed;
}

}  // namespace
