#include "Engine/Graphics/Mesh.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../Graphics/DeviceFixture.h"
#include "Engine/Graphics/GeomObject.h"
#include "GeometryTestSupport.h"

using namespace GeometryTest;

namespace {

// The links are a fixture member, so they outlive the objects, which are locals of the test
// bodies.
class MeshFixture : public DeviceTest {
protected:
  // Puts all meshes into a single frame at time 0, so the object has no second pose to blend with.
  // Tests that need a morph object build their record themselves.
  std::unique_ptr<GeomObject> Make(const std::string &name, const std::vector<ScenePack::Mesh> &meshes) {
    return std::make_unique<GeomObject>(ObjectRecord(name, {{0, meshes}}), m_Links.SceneLink());
  }
  StandIns m_Links;
};

// The normal follows the three position floats, hence offset 12. The data is a separate argument
// so that the loaded and the smoothed set can both be read with the mesh's stride.
D3DXVECTOR3 Normal(const Mesh &mesh, const std::vector<uint8_t> &data, uint32_t vertex) {
  return Read<D3DXVECTOR3>(data.data() + vertex * mesh.m_Stride + 12);
}

TEST_F(MeshFixture, BuffersCarryTheOwnersNameAndTheMeshIndex) {
  auto tree = Make("Tree", {MeshRecord(Quad(), QuadIndices()), MeshRecord(Quad(), QuadIndices()),
                            MeshRecord(Quad(), QuadIndices()), MeshRecord(Quad(), QuadIndices())});
  ASSERT_EQ(tree->m_Meshes.size(), 4u);
  const Mesh &fourth = *tree->m_Meshes[3];
  // The suffix is the zero-based mesh index padded to two digits, so the fourth mesh ends in 03.
  EXPECT_EQ(fourth.m_VertexBuffer->GetName(), "Tree_mesh03");
  EXPECT_EQ(fourth.m_IndexBuffer->GetName(), "Tree_mesh03");
  EXPECT_EQ(fourth.m_IndexBuffer->GetFormat(), D3DFMT_INDEX16);
  EXPECT_EQ(fourth.m_IndexBuffer->GetUsage(), DWORD{D3DUSAGE_WRITEONLY});
  EXPECT_EQ(fourth.m_VertexBuffer->GetUsage(), DWORD{D3DUSAGE_WRITEONLY});
  EXPECT_EQ(fourth.m_VertexBuffer->GetSize(), 4u * 32u);
  EXPECT_EQ(fourth.m_TriangleCount, 2u);
  // Object totals are sums over the meshes: 4 * 4 vertices and 4 * 2 triangles.
  EXPECT_EQ(tree->GetVertexCount(), 16u);
  EXPECT_EQ(tree->GetFaceCount(), 8u);

  // An object name with a conversion in it is never read as a format.
  auto odd = Make("%s%n", {MeshRecord(Quad(), QuadIndices())});
  EXPECT_EQ(odd->m_Meshes[0]->m_VertexBuffer->GetName(), "%s%n_mesh00");
}

TEST_F(MeshFixture, MaterialsComeFromTheSceneOrAreMadeForTheName) {
  FakeMaterial *bark = m_Links.scene.AddMaterial("Bark");
  bark->hasLightMap = true;
  FakeMaterial *glass = m_Links.scene.AddMaterial("Glass");
  glass->transparent = true;
  auto object = Make("Thing", {MeshRecord(Quad(), QuadIndices(), "Bark"), MeshRecord(Quad(), QuadIndices(), "Glass"),
                               MeshRecord(Quad(), QuadIndices(), "Unknown")});
  EXPECT_EQ(AsFake(object->m_Meshes[0]->m_Material), bark);
  EXPECT_EQ(bark->lightMapSet, 0);  // one texture-coordinate set: the light map reads set 0
  EXPECT_FALSE(object->m_Meshes[0]->m_Transparent);
  EXPECT_TRUE(object->m_Meshes[1]->m_Transparent);
  ASSERT_NE(object->m_Meshes[2]->m_Material, nullptr);
  EXPECT_EQ(AsFake(object->m_Meshes[2]->m_Material)->name, "Unknown");
  EXPECT_EQ(m_Links.scene.materials.count("Unknown"), 0u);  // not entered into the scene
  // One transparent mesh among three does not make the whole object transparent.
  EXPECT_FALSE(object->IsTransparent());
}

// The limit applies to the vertex count, not to the indices: index 65535 still fits in 16 bits,
// but 65536 vertices are one too many.
TEST_F(MeshFixture, MeshAbove65535VerticesIsRefusedWithALogLine) {
  std::vector<Vertex> many(65536, Vertex{0, 0, 0, 0, 0, 1, 0, 0});
  // An outlier that would push the bounds to x = 5 if the refused mesh were counted; the quad
  // alone reaches only 1.
  many[65535].x = 5.0f;
  auto object = Make("Big", {MeshRecord(many, {0, 1, 65535}), MeshRecord(Quad(), QuadIndices())});
  EXPECT_NE(LogText().find("ERROR: Object Big contain more than 65535 vertices\n"), std::string::npos);
  EXPECT_NE(LogText().find("mesh 0 of object Big is left out"), std::string::npos);
  ASSERT_EQ(object->m_Meshes.size(), 1u);
  EXPECT_EQ(object->m_Meshes[0]->m_VertexCount, 4u);
  // The quad was second in the record but becomes mesh 0, so indices count the meshes that are
  // kept.
  EXPECT_EQ(object->m_Meshes[0]->m_Index, 0u);
  EXPECT_EQ(object->GetLocalBoundsMax().x, 1.0f);  // the refused vertices are not in the bounds
}

// Poses are blended vertex by vertex, so reordering the vertices of one mesh would break the match
// between its frames. Both kinds must therefore keep the loaded order exactly.
TEST_F(MeshFixture, MorphAndSkinnedMeshesKeepTheirVertexOrder) {
  // A strip whose order a vertex-cache optimiser would change.
  std::vector<Vertex> strip;
  std::vector<uint16_t> indices;
  // Lays the vertices out in two rows of six: i = 7 gives x = 1, y = 1.
  for (int i = 0; i < 12; ++i) strip.push_back({float(i % 6), float(i / 6), 0, 0, 0, 1, 0, 0});
  for (uint16_t i : {11, 5, 10, 10, 5, 4, 0, 6, 1, 1, 6, 7}) indices.push_back(i);
  const ScenePack::Mesh record = MeshRecord(strip, indices);
  // The second frame at 1000 ms is what makes this a morph object; it reuses the same record, so
  // the vertex counts match.
  auto morph = std::make_unique<GeomObject>(ObjectRecord("Morph", {{0, {record}}, {1000, {record}}}),
                                            m_Links.SceneLink());
  ASSERT_EQ(morph->m_Meshes.size(), 1u);
  EXPECT_EQ(std::memcmp(morph->m_Meshes[0]->m_VertexData->data(), record.vertices().data(), record.vertices().size()), 0);
  EXPECT_EQ(*morph->m_Meshes[0]->m_IndexData, indices);

  std::vector<SkinnedVertex> skin;
  // The full weight goes to bone 0, the only bone in the record; the other slots have weight 0.
  for (const Vertex &v : strip) skin.push_back({v.x, v.y, v.z, {1, 0, 0}, {0, 255, 255, 255}, 0, 0, 1, v.u, v.v});
  auto skinned = Make("Skinned", {SkinnedRecord(skin, indices, {"Bone"})});
  const Mesh &mesh = *skinned->m_Meshes[0];
  EXPECT_EQ(*mesh.m_IndexData, indices);
  // The 48-byte input ends up as plain 32-byte vertices, so the weights and bone indices are no
  // longer part of the vertex data.
  EXPECT_EQ(mesh.m_VertexFormat, kPosNormalTex);
  EXPECT_EQ(mesh.m_Stride, 32u);
  // Skinned meshes get a dynamic buffer, unlike the static quads above, which are only write-only.
  EXPECT_EQ(mesh.m_VertexBuffer->GetUsage(), DWORD{D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY});
  for (uint32_t i = 0; i < mesh.m_VertexCount; ++i) EXPECT_EQ(Read<float>(mesh.m_VertexData->data() + i * 32), strip[i].x);
  ASSERT_EQ(mesh.m_Bones.size(), 1u);
  EXPECT_EQ(mesh.m_Bones[0].name, "Bone");
}

TEST_F(MeshFixture, OptimisedMeshDrawsTheSameTriangles) {
  std::vector<Vertex> strip;
  std::vector<uint16_t> indices;
  for (int i = 0; i < 12; ++i) strip.push_back({float(i % 6), float(i / 6), 0, 0, 0, 1, 0, 0});
  for (uint16_t i : {11, 5, 10, 10, 5, 4, 0, 6, 1, 1, 6, 7}) indices.push_back(i);
  auto object = Make("Strip", {MeshRecord(strip, indices)});
  const Mesh &mesh = *object->m_Meshes[0];
  // Whatever the new order, every triangle still has the same corner positions.
  std::multiset<std::vector<float>> before, after;
  // Vertex numbers may change when the mesh is optimised, so the triangles are compared by corner
  // position instead of by index.
  for (std::size_t t = 0; t < indices.size() / 3; ++t) {
    std::vector<float> a, b;
    for (int k = 0; k < 3; ++k) {
      // Packs a corner into one number, x * 10 + y: vertex 11 at (5, 1) becomes 51. With x up to 5
      // and y at 0 or 1, no two vertices collide.
      a.push_back(strip[indices[t * 3 + k]].x * 10 + strip[indices[t * 3 + k]].y);
      const uint16_t j = (*mesh.m_IndexData)[t * 3 + k];
      b.push_back(Read<float>(mesh.m_VertexData->data() + j * 32) * 10 + Read<float>(mesh.m_VertexData->data() + j * 32 + 4));
    }
    // Sorting makes a triangle that starts at another corner compare equal.
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    // A multiset also notices a triangle that is lost or drawn twice.
    before.insert(a);
    after.insert(b);
  }
  EXPECT_EQ(before, after);
  // The buffers hold what the memory copies hold.
  EXPECT_EQ(std::memcmp(mesh.m_VertexBuffer->Lock(false), mesh.m_VertexData->data(), 12 * 32), 0);
  // Twelve indices of two bytes each, for four triangles.
  EXPECT_EQ(std::memcmp(mesh.m_IndexBuffer->Lock(false), mesh.m_IndexData->data(), 12 * 2), 0);
}

TEST_F(MeshFixture, SmoothingSharesNormalsWithinTheKeyTolerance) {
  // Two triangles meeting at a corner with different face normals; the corner's two vertices are apart by the
  // offset in x: equal truncated keys share one averaged normal.
  struct Case {
    // x of the shared corner in triangle A and in triangle B. They differ in every case, which
    // lets the search below tell the two copies apart.
    float a, b;
    bool shared;
  };
  const Case cases[] = {
      {0.0f, 0.00005f, true},    // less than 0.0001 apart
      {-0.00005f, 0.00005f, true},  // both truncate to key 0
      {0.0001f, 0.00019f, true},   // both key 1
      {0.00009f, 0.0001f, false},  // keys 0 and 1
      {0.0f, 0.001f, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " / " << c.b);
    // The pattern must be set before Make, because the object's name is matched against it while
    // the mesh is built.
    m_Links.scene.smoothed = {"Smooth"};
    // Triangle A in the z=0 plane, triangle B in the x=... plane, each with its own copy of the corner.
    const std::vector<Vertex> v = {{c.a, 0, 0, 0, 0, 1, 0, 0}, {c.a, 1, 0, 0, 0, 1, 0, 0}, {c.a - 1, 0, 0, 0, 0, 1, 0, 0},
                                   {c.b, 0, 0, 1, 0, 0, 0, 0}, {c.b, 0, 1, 1, 0, 0, 0, 0}, {c.b, 1, 0, 1, 0, 0, 0, 0}};
    auto object = Make("Smooth", {MeshRecord(v, {0, 1, 2, 3, 4, 5})});
    const Mesh &mesh = *object->m_Meshes[0];
    ASSERT_TRUE(mesh.m_SmoothedNormals);
    ASSERT_TRUE(mesh.m_SmoothedBuilt);
    // Find the two corner vertices again (the mesh may have been reordered).
    int corners[2] = {-1, -1};
    // The corner lies at y = z = 0. Comparing x exactly works because the positions come from the
    // same float values, and A's other vertex on that line sits one unit away.
    for (uint32_t i = 0; i < 6; ++i) {
      const float x = Read<float>(mesh.m_SmoothedVertexData.data() + i * 32);
      const float y = Read<float>(mesh.m_SmoothedVertexData.data() + i * 32 + 4);
      const float z = Read<float>(mesh.m_SmoothedVertexData.data() + i * 32 + 8);
      if (y == 0 && z == 0 && x == c.a && corners[0] < 0) corners[0] = static_cast<int>(i);
      else if (y == 0 && z == 0 && x == c.b) corners[1] = static_cast<int>(i);
    }
    // A missing corner leaves -1, which must not be used as a vertex number below.
    ASSERT_GE(corners[0], 0);
    ASSERT_GE(corners[1], 0);
    const D3DXVECTOR3 na = Normal(mesh, mesh.m_SmoothedVertexData, corners[0]);
    const D3DXVECTOR3 nb = Normal(mesh, mesh.m_SmoothedVertexData, corners[1]);
    EXPECT_NEAR(D3DXVec3Length(&na), 1.0f, 1e-5f);
    if (c.shared) {
      // Exact equality is meant: both copies must receive the same averaged normal, not two
      // similar ones.
      EXPECT_EQ(na, nb);
      EXPECT_NEAR(std::fabs(na.x), std::sqrt(0.5f), 1e-5f);  // the average of the two face normals
    } else {
      // Without sharing, each copy keeps the axis of its own face: z for A, x for B. The sign is
      // ignored because B's winding gives -x while its loaded normal is +x.
      EXPECT_NEAR(std::fabs(na.z), 1.0f, 1e-5f);
      EXPECT_NEAR(std::fabs(nb.x), 1.0f, 1e-5f);
    }
    // The smoothed set is what the vertex buffer holds.
    EXPECT_EQ(std::memcmp(mesh.m_VertexBuffer->Lock(false), mesh.m_SmoothedVertexData.data(), 6 * 32), 0);
    // Construction already leaves the set for state true in the buffer, without a draw having
    // asked for it.
    EXPECT_TRUE(mesh.m_UploadedVertexSetState);
  }
}

TEST_F(MeshFixture, VertexSetSelectionUploadsTheSetOfTheMeshsSmoothing) {
  // A corner shared by two faces at right angles: its smoothed normal differs from both loaded ones.
  const std::vector<Vertex> v = {{0, 0, 0, 0, 0, 1, 0, 0}, {0, 1, 0, 0, 0, 1, 0, 0}, {-1, 0, 0, 0, 0, 1, 0, 0},
                                 {0, 0, 0, 1, 0, 0, 0, 0}, {0, 0, 1, 1, 0, 0, 0, 0}, {0, 1, 0, 1, 0, 0, 0, 0}};
  for (const bool smoothed : {true, false}) {
    SCOPED_TRACE(smoothed ? "smoothed" : "plain");
    m_Links.scene.smoothed = {"Smooth"};
    // Only the name differs between the two runs; "Plain" is not in the smoothing list.
    auto object = Make(smoothed ? "Smooth" : "Plain", {MeshRecord(v, {0, 1, 2, 3, 4, 5})});
    Mesh &mesh = *object->m_Meshes[0];
    // The expected bytes depend on the object's smoothing and not on the state passed in. This is
    // a reference, so it also sees a set that is rebuilt during the loop.
    const std::vector<uint8_t> &expected = smoothed ? mesh.m_SmoothedVertexData : *mesh.m_VertexData;
    // As a draw with a technique other than "OmniPass" selects, then as one with it.
    for (const bool state : {false, true, false}) {
      mesh.SelectVertexSet(state);
      EXPECT_EQ(mesh.m_UploadedVertexSetState, state);
      // Guards the comparison below: a smoothed set that was never built would be empty and
      // compare equal over zero bytes.
      ASSERT_EQ(expected.size(), 6u * 32u);
      EXPECT_EQ(std::memcmp(mesh.m_VertexBuffer->Lock(false), expected.data(), expected.size()), 0);
    }
    // Selecting state true on a plain mesh must not build a smoothed set.
    EXPECT_EQ(mesh.m_SmoothedBuilt, smoothed);
  }
}

TEST_F(MeshFixture, RayTestFindsTheNearestHitAlongTheWholeLine) {
  // Two squares facing z, at z = 2 and z = 5.
  std::vector<Vertex> v = Quad(2.0f);
  // The second pane becomes vertices 4 to 7, hence the second half of the index list.
  for (const Vertex &q : Quad(5.0f)) v.push_back(q);
  auto object = Make("Panes", {MeshRecord(v, {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7})});
  Mesh &mesh = *object->m_Meshes[0];
  D3DXMATRIX identity, moved;
  D3DXMatrixIdentity(&identity);
  D3DXMatrixTranslation(&moved, 10, 0, 0);
  struct Case {
    // The ray is given in world space and counts as a line in both directions; the distance is
    // measured from the origin either way.
    D3DXVECTOR3 origin, direction;
    const D3DXMATRIX *world;
    bool hit;
    float z;
  };
  // From z = 9 looking along +z the panes lie at distances -7 and -4, so z = 5 wins. From z = 4
  // looking along -z they lie at 2 and -1, and again z = 5 wins although it is behind the origin.
  const Case cases[] = {
      {{0.25f, 0.5f, 0}, {0, 0, 1}, &identity, true, 2.0f},   // nearer pane first
      {{0.25f, 0.5f, 9}, {0, 0, 1}, &identity, true, 5.0f},   // both behind the origin: the nearer still wins
      {{0.25f, 0.5f, 4}, {0, 0, -1}, &identity, true, 5.0f},  // between the panes
      {{1.5f, 0.5f, 0}, {0, 0, 1}, &identity, false, 0},      // beside the panes
      {{0.25f, 0.5f, 0}, {1, 0, 0}, &identity, false, 0},     // parallel to them
      {{10.25f, 0.5f, 0}, {0, 0, 1}, &moved, true, 2.0f},     // in world space
      {{0.25f, 0.5f, 0}, {0, 0, 1}, &moved, false, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "origin " << c.origin.x << "," << c.origin.z << " dir " << c.direction.x);
    D3DXVECTOR3 hit(-1, -1, -1);
    // Not a valid triangle, as the mesh has only four, so a hit has to overwrite it.
    uint32_t triangle = 99;
    EXPECT_EQ(mesh.IntersectRay(&hit, &triangle, c.origin, c.direction, *c.world), c.hit);
    // After a miss, the hit point and the triangle number are not checked.
    if (!c.hit) continue;
    EXPECT_NEAR(hit.z, c.z, 1e-5f);
    EXPECT_NEAR(hit.x, c.origin.x, 1e-5f);
    const std::vector<uint16_t> &indices = *mesh.m_IndexData;
    // The reported triangle must belong to the pane that was hit. It is looked up in the mesh's
    // own index list, whose order may differ from the record's. These positions are in object
    // space, but the translation moves only x, so z can be compared directly.
    const float cornerZ = Read<float>(mesh.m_VertexData->data() + indices[triangle * 3] * 32 + 8);
    EXPECT_EQ(cornerZ, c.z);
  }
}

TEST_F(MeshFixture, VertexCopiesStayInsideTheCallersBuffer) {
  auto object = Make("Copy", {MeshRecord(Quad(), QuadIndices())});
  Mesh &mesh = *object->m_Meshes[0];
  const std::vector<uint8_t> own = *mesh.m_VertexData;
  struct Case {
    DWORD format;
    // Size of the caller's buffer in bytes, which need not be a multiple of the stride.
    uint32_t length;
    uint32_t stride;  // of the format
  };
  const Case cases[] = {
      {0, 1000, 32},                        // own format: at most the mesh's data
      {kPosNormalTex, 40, 32},              // shorter than the data
      {D3DFVF_XYZ | D3DFVF_TEX1, 80, 20},   // position and texture set
      {D3DFVF_XYZ | D3DFVF_TEX1, 50, 20},   // room for two and a half
      {D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX2, 176, 44},
      {D3DFVF_XYZ, 7, 12},                  // not even one vertex
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "format " << c.format << " length " << c.length);
    // Sixteen marker bytes follow the allowed length; a write past it would change them.
    std::vector<uint8_t> out(c.length + 16, 0xAB);
    const uint32_t written = mesh.GetVertices(out.data(), c.length, c.format);
    for (uint32_t i = c.length; i < out.size(); ++i) ASSERT_EQ(out[i], 0xAB) << "byte " << i;
    if (c.format == 0 || c.format == mesh.m_VertexFormat) {
      // In the mesh's own format the copy is cut at the byte and not at a vertex: a length of 40
      // gives one vertex and 8 bytes of the next. The data is 4 * 32 = 128 bytes.
      EXPECT_EQ(written, std::min<uint32_t>(c.length, 128));
      EXPECT_EQ(std::memcmp(out.data(), own.data(), written), 0);
      continue;
    }
    // A converted copy holds whole vertices only: 50 / 20 gives 2, so 40 bytes are reported as
    // written, and 7 / 12 gives none.
    const uint32_t whole = std::min<uint32_t>(4, c.length / c.stride);
    EXPECT_EQ(written, whole * c.stride);
    for (uint32_t i = 0; i < whole; ++i) {
      const uint8_t *w = out.data() + i * c.stride;
      EXPECT_EQ(std::memcmp(w, own.data() + i * 32, 12), 0);  // position
      if (c.format & D3DFVF_NORMAL) {
        EXPECT_EQ(std::memcmp(w + 12, own.data() + i * 32 + 12, 12), 0);
      }
      if (c.format & D3DFVF_DIFFUSE) {
        EXPECT_EQ(Read<uint32_t>(w + 24), 0u);  // the mesh has no colour
      }
      // Texture sets come last, so their offset is the stride less 8 bytes per set: 44 - 2 * 8 =
      // 28 for the format with two sets.
      const uint32_t tex = c.stride - ((c.format & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT) * 8;
      if (c.format & D3DFVF_TEXCOUNT_MASK) {
        EXPECT_EQ(std::memcmp(w + tex, own.data() + i * 32 + 24, 8), 0);
      }
      if ((c.format & D3DFVF_TEXCOUNT_MASK) == D3DFVF_TEX2) {
        // The mesh has one texture set, so the second one asked for is filled with zeros.
        EXPECT_EQ(Read<float>(w + tex + 8), 0.0f);
      }
    }
    // The rest of the allowed length is cleared: bytes 40 to 49 in the case of length 50, and all
    // seven bytes when no vertex fits.
    for (uint32_t i = whole * c.stride; i < c.length; ++i) EXPECT_EQ(out[i], 0) << "byte " << i;
  }
}

TEST_F(MeshFixture, CopiesShareBuffersAndClonesOwnTheirVertices) {
  auto object = Make("Rock", {MeshRecord(Quad(), QuadIndices())});
  Mesh &mesh = *object->m_Meshes[0];
  TRefPtr<Mesh> copy(new Mesh(mesh));
  EXPECT_EQ(copy->m_VertexBuffer, mesh.m_VertexBuffer);
  EXPECT_EQ(copy->m_VertexData, mesh.m_VertexData);
  // The copy starts with its own reference count, held here by copy alone, and does not take over
  // that of the source.
  EXPECT_EQ(copy->GetRefCount(), 1);

  TRefPtr<Mesh> clone(mesh.Clone());
  EXPECT_NE(clone->m_VertexBuffer, mesh.m_VertexBuffer);
  EXPECT_EQ(clone->m_VertexBuffer->GetName(), "Rock_mesh00_clone");
  EXPECT_NE(clone->m_VertexData, mesh.m_VertexData);
  EXPECT_EQ(*clone->m_VertexData, *mesh.m_VertexData);
  // Only the vertices are duplicated; the clone still draws with the same index buffer.
  EXPECT_EQ(clone->m_IndexBuffer, mesh.m_IndexBuffer);
  EXPECT_EQ(std::memcmp(clone->m_VertexBuffer->Lock(false), mesh.m_VertexBuffer->Lock(false), 128), 0);

  // New usage bits: a new buffer with the same content.
  const ManagedVertexBufferPtr before = mesh.m_VertexBuffer;
  // The handle taken just before keeps the old buffer alive, so its content can still be compared
  // after the mesh has moved to the new one.
  mesh.SetBufferUsage(mesh.GetBufferUsage() | D3DUSAGE_DYNAMIC);
  EXPECT_NE(mesh.m_VertexBuffer, before);
  EXPECT_EQ(mesh.m_VertexBuffer->GetUsage(), DWORD{D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY});
  EXPECT_EQ(std::memcmp(mesh.m_VertexBuffer->Lock(false), before->Lock(false), 128), 0);
  EXPECT_TRUE(mesh.m_UsageOverrideSet);
  const ManagedVertexBufferPtr again = mesh.m_VertexBuffer;
  // These are the bits the buffer already has after the first call.
  mesh.SetBufferUsage(D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY);
  EXPECT_EQ(mesh.m_VertexBuffer, again);  // same bits: kept
}

}  // namespace
