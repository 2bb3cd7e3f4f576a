// Tangent frames of meshes: the split at texture seams and everything that has to grow with it.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../Graphics/DeviceFixture.h"
#include "Engine/Graphics/GeomObject.h"
#include "Engine/Graphics/MeshTangents.h"
#include "GeometryTestSupport.h"

using namespace GeometryTest;

namespace {

// Two triangles over one shared edge whose texture runs the other way in the second one: the frames of the
// shared corners 0 and 2 disagree, so each of them is split once.
std::vector<Vertex> Seam(float z = 0.0f) {
  return {{0, 0, z, 0, 0, -1, 0, 1}, {0, 1, z, 0, 0, -1, 0, 0}, {1, 1, z, 0, 0, -1, 1, 0}, {1, 0, z, 0, 0, -1, -1, 1}};
}

struct TangentRecord {
  float tangent[3], one, binormal[3], handedness;
};

TangentRecord TangentOf(const Mesh &mesh, uint32_t vertex) {
  const ManagedVertexBufferPtr &stream = mesh.GetCurrentTangentStream();
  return Read<TangentRecord>(stream->Lock(false) + vertex * 32);
}

class TangentFixture : public DeviceTest {
protected:
  std::unique_ptr<GeomObject> Make(const std::string &name,
                                   const std::vector<std::pair<int, std::vector<ScenePack::Mesh>>> &frames) {
    return std::make_unique<GeomObject>(ObjectRecord(name, frames), m_Links.SceneLink());
  }
  StandIns m_Links;
};

TEST_F(TangentFixture, SeamSplitGrowsVerticesIndicesAndEveryMeshFrame) {
  // Two key poses, the second one moved up by 1 in z; the mesh is not optimised, so its order is the record's.
  auto object = Make("Flag", {{0, {MeshRecord(Seam(0), {0, 1, 2, 0, 2, 3})}}, {1000, {MeshRecord(Seam(1), {0, 1, 2, 0, 2, 3})}}});
  Mesh &mesh = *object->m_Meshes[0];
  const std::vector<uint8_t> before = *mesh.m_VertexData;
  mesh.EnsureTangents();

  EXPECT_EQ(mesh.m_VertexRemap, (std::vector<uint32_t>{0, 1, 2, 3, 0, 2}));
  EXPECT_EQ(mesh.m_VertexCount, 6u);
  EXPECT_EQ(mesh.m_TriangleCount, 2u);
  EXPECT_EQ(mesh.m_Indices32, (std::vector<uint32_t>{0, 1, 2, 4, 5, 3}));
  EXPECT_EQ(*mesh.m_IndexData, (std::vector<uint16_t>{0, 1, 2, 4, 5, 3}));
  EXPECT_EQ(std::memcmp(mesh.m_IndexBuffer->Lock(false), mesh.m_IndexData->data(), 12), 0);
  EXPECT_EQ(mesh.m_VertexBuffer->GetSize(), 6u * 32u);
  ASSERT_EQ(mesh.m_VertexData->size(), 6u * 32u);
  for (uint32_t i = 0; i < 6; ++i)
    EXPECT_EQ(std::memcmp(mesh.m_VertexData->data() + i * 32, before.data() + mesh.m_VertexRemap[i] * 32, 32), 0) << i;
  EXPECT_EQ(std::memcmp(mesh.m_VertexBuffer->Lock(false), mesh.m_VertexData->data(), 6 * 32), 0);
  EXPECT_EQ(mesh.m_VertexBuffer->GetName(), "Flag_mesh00");

  // The corners split apart carry the frames of their own triangles.
  ASSERT_TRUE(mesh.m_TangentStream);
  EXPECT_EQ(mesh.m_TangentStream->GetSize(), 6u * 32u);
  EXPECT_EQ(mesh.m_TangentStream->GetFormat(), Mesh::TangentStreamFvf);
  EXPECT_FALSE(mesh.m_SmoothedTangentStream);
  for (uint32_t i : {0u, 1u, 2u}) EXPECT_NEAR(TangentOf(mesh, i).tangent[0], 1.0f, 1e-5f) << i;
  for (uint32_t i : {3u, 4u, 5u}) EXPECT_NEAR(TangentOf(mesh, i).tangent[0], -1.0f, 1e-5f) << i;
  for (uint32_t i = 0; i < 6; ++i) {
    const TangentRecord r = TangentOf(mesh, i);
    EXPECT_EQ(r.one, 1.0f);
    EXPECT_EQ(std::fabs(r.handedness), 1.0f);
  }

  // Every pose grew with the mesh, so the blend writes all six vertices from poses that hold them.
  for (const MeshFrame &frame : object->m_MeshFrames) {
    ASSERT_EQ(frame.m_Meshes[0]->m_Vertices.size(), 6u);
    EXPECT_EQ(frame.m_Meshes[0]->m_Vertices[4].position, frame.m_Meshes[0]->m_Vertices[0].position);
    EXPECT_EQ(frame.m_Meshes[0]->m_Vertices[5].position, frame.m_Meshes[0]->m_Vertices[2].position);
  }
  object->m_Timeline.m_Length = 10.0f;
  object->m_Timeline.m_RepeatCount = -1;
  object->m_Timeline.m_Playing = true;
  object->m_Timeline.m_Timer.SetTime(0.25f);
  object->UpdateAnimation();
  const BYTE *blended = mesh.m_VertexBuffer->Lock(false);
  for (uint32_t i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(Read<float>(blended + i * 32 + 8), 0.25f) << i;
  EXPECT_EQ(Read<float>(blended + 4 * 32), 0.0f);  // vertex 4 is vertex 0 again
  EXPECT_EQ(Read<float>(blended + 5 * 32 + 4), 1.0f);

  // Done once: neither a second call nor the other vertex set changes anything.
  const ManagedVertexBufferPtr stream = mesh.m_TangentStream;
  mesh.ComputeTangentFrame(false);
  mesh.ComputeTangentFrame(true);
  EXPECT_EQ(mesh.m_TangentStream, stream);
  EXPECT_FALSE(mesh.m_SmoothedTangentStream);
  EXPECT_EQ(mesh.m_VertexCount, 6u);
}

TEST_F(TangentFixture, MeshWithoutSeamsKeepsItsVertices) {
  m_Links.scene.smoothed = {"Plain"};
  auto object = Make("Plain", {{0, {MeshRecord(Quad(), QuadIndices())}}});
  Mesh &mesh = *object->m_Meshes[0];
  const uint32_t vertices = mesh.m_VertexCount;
  const std::vector<uint16_t> indices = *mesh.m_IndexData;
  mesh.EnsureTangents();  // for the smoothed set: the object's name is a smoothing pattern
  EXPECT_EQ(mesh.m_VertexCount, vertices);
  EXPECT_EQ(*mesh.m_IndexData, indices);
  EXPECT_FALSE(mesh.m_TangentStream);
  ASSERT_TRUE(mesh.m_SmoothedTangentStream);
  EXPECT_EQ(mesh.m_SmoothedTangentStream->GetSize(), vertices * 32u);
  EXPECT_TRUE(mesh.m_UploadedVertexSetState);
  for (uint32_t i = 0; i < vertices; ++i) EXPECT_NEAR(TangentOf(mesh, i).tangent[0], 1.0f, 1e-5f);
}

TEST_F(TangentFixture, ZeroNormalIsTakenAsUpInZ) {
  // A square tilted about y: its texture runs along (1, 0, 1). With its own normal the tangent keeps that
  // direction; with a zero normal the frame is built around (0, 0, 1), which leaves (1, 0, 0).
  const float s = std::sqrt(0.5f);
  for (const bool zero : {false, true}) {
    SCOPED_TRACE(zero);
    const float nx = zero ? 0.0f : -s, nz = zero ? 0.0f : s;
    const std::vector<Vertex> tilted = {{0, 0, 0, nx, 0, nz, 0, 1}, {0, 1, 0, nx, 0, nz, 0, 0},
                                        {1, 1, 1, nx, 0, nz, 1, 0}, {1, 0, 1, nx, 0, nz, 1, 1}};
    auto object = Make("Tilted", {{0, {MeshRecord(tilted, QuadIndices())}}});
    Mesh &mesh = *object->m_Meshes[0];
    mesh.EnsureTangents();
    const TangentRecord r = TangentOf(mesh, 0);
    EXPECT_NEAR(r.tangent[0], zero ? 1.0f : s, 1e-5f);
    EXPECT_NEAR(r.tangent[2], zero ? 0.0f : s, 1e-5f);
  }
}

TEST_F(TangentFixture, SkinnedMeshKeepsWeightsAcrossTheSplit) {
  std::vector<SkinnedVertex> skin;
  uint8_t bone = 0;
  for (const Vertex &v : Seam()) {
    skin.push_back({v.x, v.y, v.z, {0.5f, 0.25f, 0.25f}, {bone, uint8_t(bone + 1), 255, 255}, v.nx, v.ny, v.nz, v.u, v.v});
    ++bone;
  }
  auto object = Make("Skin", {{0, {SkinnedRecord(skin, {0, 1, 2, 0, 2, 3}, {"B0", "B1", "B2", "B3", "B4"})}}});
  Mesh &mesh = *object->m_Meshes[0];
  mesh.m_Skinned = true;
  mesh.CreateBoneInfoBuffer();
  mesh.m_BindMatricesComputed = true;
  mesh.EnsureTangents();
  ASSERT_EQ(mesh.m_VertexCount, 6u);
  ASSERT_EQ(mesh.m_SkinWeights.size(), 6u);
  EXPECT_EQ(mesh.m_SkinWeights[4].slot[0], 0);
  EXPECT_EQ(mesh.m_SkinWeights[5].slot[0], 2);
  EXPECT_EQ(mesh.m_SkinWeights[5].slot[1], 3);
  EXPECT_EQ(mesh.m_BoneInfoBuffer->GetSize(), 6u * 16u);
  EXPECT_EQ(mesh.m_BoneInfoBuffer->Lock(false)[5 * 16 + 12], 2);
  EXPECT_FALSE(mesh.m_BindMatricesComputed);
  EXPECT_EQ(mesh.m_VertexBuffer->GetUsage(), DWORD{D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY});
}

TEST_F(TangentFixture, SplitThatWouldPassTheIndexRangeIsNotMadeAndIsLogged) {
  // 16383 seam squares: 65532 vertices, and two more for each square if they were split.
  std::vector<Vertex> vertices;
  std::vector<uint16_t> indices;
  for (uint16_t q = 0; q < 16383; ++q) {
    for (Vertex v : Seam()) {
      v.x += float(q) * 2;
      vertices.push_back(v);
    }
    const uint16_t b = uint16_t(q * 4);
    for (uint16_t i : {0, 1, 2, 0, 2, 3}) indices.push_back(uint16_t(b + i));
  }
  auto object = Make("Hedge", {{0, {MeshRecord(vertices, indices)}}, {1000, {MeshRecord(vertices, indices)}}});
  Mesh &mesh = *object->m_Meshes[0];
  mesh.EnsureTangents();
  EXPECT_NE(LogText().find("Tangent frames of object Hedge[0] not split at seams"), std::string::npos);
  EXPECT_EQ(mesh.m_VertexCount, 65532u);
  EXPECT_EQ(mesh.m_VertexRemap.size(), 65532u);
  EXPECT_EQ(*mesh.m_IndexData, indices);
  EXPECT_EQ(mesh.m_TangentStream->GetSize(), 65532u * 32u);
  EXPECT_EQ(object->m_MeshFrames[1].m_Meshes[0]->m_Vertices.size(), 65532u);
}

TEST(MeshTangentsMender, OutOfRangeIndexChangesNothing) {
  std::vector<MeshTangents::Vertex> vertices(3);
  std::vector<uint32_t> triangles = {0, 1, 7}, remap;
  MeshTangents mender;
  EXPECT_FALSE(mender.Build(vertices, triangles, remap, MeshTangents::Parameters{}));
  EXPECT_EQ(vertices.size(), 3u);
  EXPECT_EQ(triangles, (std::vector<uint32_t>{0, 1, 7}));
}

TEST(MeshTangentsMender, CreaseCosineDecidesWhetherFramesAverage) {
  struct Case {
    D3DXVECTOR3 a, b;
    float creaseCos;
    bool smooth;
  };
  const Case cases[] = {
      {{1, 0, 0}, {0, 1, 0}, 0.0f, true},      // a right angle is at cosine 0
      {{1, 0, 0}, {-1, 0.01f, 0}, 0.0f, false},
      {{1, 0, 0}, {1, 1, 0}, 0.8f, false},     // 45 degrees against a tighter crease
      {{2, 0, 0}, {5, 0.1f, 0}, 0.99f, true},  // lengths do not count
      {{0, 0, 0}, {0, 0, 0}, 0.5f, true},
      {{0, 0, 0}, {1, 0, 0}, -1.0f, false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(MeshTangents::CanSmoothTangentsChecker{c.creaseCos}(c.a, c.b), c.smooth)
        << c.a.x << "," << c.a.y << " / " << c.b.x << "," << c.b.y << " at " << c.creaseCos;
}

}  // namespace
