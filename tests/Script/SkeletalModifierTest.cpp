// The skeletal animation modifier on geometry objects made in code: bind pose, bone binding and its errors,
// the still clock, and a new set-up when a mesh changes size.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../Geometry/GeometryTestSupport.h"
#include "../Graphics/DeviceFixture.h"
#include "../Scene/ObjectTestSupport.h"
#include "Engine/Graphics/GeomObject.h"
#include "Engine/Script/SkeletalAnimationModifierSSE.h"
#include "Engine/Utils/GlobalTimer.h"

using namespace GeometryTest;
using SceneTest::Translation;

namespace {

// The weights are normalised with a refined reciprocal estimate: a few units in the last place.
void ExpectNear(const D3DXVECTOR3 &actual, const D3DXVECTOR3 &expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-5f);
  EXPECT_NEAR(actual.y, expected.y, 1e-5f);
  EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

// Copies the three floats at the front of a vertex; memcpy because a byte pointer into a locked
// buffer can't simply be read as a vector.
D3DXVECTOR3 ReadVector(const uint8_t *at) {
  D3DXVECTOR3 v;
  std::memcpy(&v, at, 12);
  return v;
}

// Tests build a skin with MakeSkin, register bones by name, then call FirstPass, which binds the
// two. Later poses are written straight into m_WorldMatrix, and a Tick must come before the next
// Apply for them to reach the vertices.
class SkeletalModifierTest : public DeviceTest {
protected:
  // The mode is set in a member's constructor, so the clock is already in test mode when SetUp
  // runs.
  struct TestClock {
    TestClock() { SetTimerMode(TIMER_MODE_TEST); }
  } m_Clock;

  void SetUp() override {
    DeviceTest::SetUp();
    m_Links.scene.AddMaterial("Skin");
  }

  // Vertex 0 on bone slot 0, vertex 1 on slot 1, vertex 2 half on each.
  std::unique_ptr<GeomObject> MakeSkin(const std::string &name, const std::vector<std::string> &bones) {
    // Slot value 255 marks an unused bone slot. Just vertex 0 has non-zero texture coordinates, so
    // a test can tell copied values from cleared ones.
    std::vector<SkinnedVertex> v = {
        {0, 0, 0, {1, 0, 0}, {0, 255, 255, 255}, 0, 0, 1, 0.5f, 0.25f},
        {1, 0, 0, {1, 0, 0}, {1, 255, 255, 255}, 0, 0, 1, 0, 0},
        {0, 1, 0, {0.5f, 0.5f, 0}, {0, 1, 255, 255}, 0, 0, 1, 0, 0},
    };
    auto skin = std::make_unique<GeomObject>(ObjectRecord(name, {{0, {SkinnedRecord(v, {0, 1, 2}, bones)}}}),
                                             m_Links.SceneLink());
    // Position locks the mesh's vertex buffer, so a mesh that came without one gets it here.
    for (auto &mesh : skin->m_Meshes)
      if (!mesh->m_VertexBuffer) mesh->CreateBuffers(false);
    return skin;
  }
  Object *AddBone(const std::string &name, const D3DXMATRIX &world) {
    m_Bones.push_back(std::make_unique<Object>(name));
    Object *bone = m_Bones.back().get();
    bone->m_WorldMatrix = world;
    m_Links.scene.objects[name] = bone;
    return bone;
  }
  // Bone A at the origin, bone B at x = 1; returns A.
  Object *AddTwoBones() {
    Object *a = AddBone("A", Translation(0, 0, 0));
    AddBone("B", Translation(1, 0, 0));
    return a;
  }
  // A modifier over the stand-in scene after its first pass over skin (which runs the set-up).
  std::shared_ptr<SkeletalAnimationModifierSSE> FirstPass(Object &skin) {
    // Bones are looked up by name through m_Links, so they must be registered before the first
    // Apply.
    auto modifier = std::make_shared<SkeletalAnimationModifierSSE>(
        [this](const std::string &name) { return m_Links.FindObject(name); });
    // Without this tick no time would have passed, and a pass on a still clock skips the skinning.
    Tick();
    modifier->Apply(skin);
    return modifier;
  }
  static void Tick() { GetGlobalTimer()->Tick(); }
  // The stride is read from the mesh on each call, because the set-up can move a mesh to a buffer
  // with another layout.
  static D3DXVECTOR3 Position(const Mesh &mesh, int vertex) {
    return ReadVector(mesh.m_VertexBuffer->Lock(false) + vertex * mesh.m_Stride);
  }

  StandIns m_Links;
  std::vector<std::unique_ptr<Object>> m_Bones;
};

TEST_F(SkeletalModifierTest, VerticesFollowTheirBonesFromTheBindPose) {
  Object *a = AddBone("A", Translation(0, 0, 0));
  Object *b = AddBone("B", Translation(1, 0, 0));
  auto skin = MakeSkin("Body", {"A", "B"});
  // Placed before the first pass, so the offset becomes part of the bind pose: vertex 1 at (1, 0,
  // 0) lands on (1, 0, 5).
  skin->m_WorldMatrix = Translation(0, 0, 5);
  auto modifier = FirstPass(*skin);
  ASSERT_TRUE(modifier->IsInitialised());
  EXPECT_EQ(modifier->GetBoneCount(), 2);
  ASSERT_EQ(modifier->GetSkinRecords().size(), 1u);
  EXPECT_EQ(modifier->GetSkinRecords()[0].stride, 64u);
  const Mesh &mesh = *skin->m_Meshes[0];
  ASSERT_TRUE(mesh.m_VertexBuffer);
  // The bind pose in world space, and the object's own matrix becomes the identity.
  ExpectNear(Position(mesh, 1), D3DXVECTOR3(1, 0, 5));
  // The skinned vertices are already in world space; a matrix left at z = 5 would move them a
  // second time.
  EXPECT_EQ(skin->m_WorldMatrix, Translation(0, 0, 0));

  a->m_WorldMatrix = Translation(0, 2, 0);
  // B keeps its x of 1, so its change since the bind pose is 3 along z alone. Vertex 1 goes from
  // (1, 0, 5) to (1, 0, 8), not to x = 2.
  b->m_WorldMatrix = Translation(1, 0, 3);
  Tick();
  modifier->Apply(*skin);
  ExpectNear(Position(mesh, 0), D3DXVECTOR3(0, 2, 5));
  ExpectNear(Position(mesh, 1), D3DXVECTOR3(1, 0, 8));
  const D3DXVECTOR3 blended = Position(mesh, 2);
  EXPECT_NEAR(blended.x, 0.0f, 1e-5f);
  EXPECT_NEAR(blended.y, 2.0f, 1e-5f);  // 1 + half of 2
  EXPECT_NEAR(blended.z, 6.5f, 1e-5f);  // 5 + half of 3
  // Texture coordinates are copied through.
  float uv[2];
  // Offset 24 is past the position and the normal, 12 bytes each.
  std::memcpy(uv, mesh.m_VertexBuffer->Lock(false) + 24, 8);
  EXPECT_EQ(uv[0], 0.5f);
  EXPECT_EQ(uv[1], 0.25f);
}

TEST_F(SkeletalModifierTest, AStillClockSkipsSkinningButStillResetsTheWorldMatrix) {
  Object *a = AddTwoBones();
  auto skin = MakeSkin("Body", {"A", "B"});
  auto modifier = FirstPass(*skin);
  a->m_WorldMatrix = Translation(0, 4, 0);
  // This matrix is dropped and not baked in: after the next tick vertex 0 is at (0, 4, 0), with no
  // trace of the 7s.
  skin->m_WorldMatrix = Translation(7, 7, 7);
  modifier->Apply(*skin);  // no tick: no time has passed
  ExpectNear(Position(*skin->m_Meshes[0], 0), D3DXVECTOR3(0, 0, 0));
  EXPECT_EQ(skin->m_WorldMatrix, Translation(0, 0, 0));
  Tick();
  modifier->Apply(*skin);
  ExpectNear(Position(*skin->m_Meshes[0], 0), D3DXVECTOR3(0, 4, 0));
}

TEST_F(SkeletalModifierTest, BoneTableErrorsAreLoggedAndOnlyThatBoneIsSkipped) {
  AddTwoBones();
  auto skin = MakeSkin("Body", {"A", "B"});
  Mesh &mesh = *skin->m_Meshes[0];
  // Replaced before the first pass, since the set-up reads the table. It holds one good entry, an
  // unknown name, a slot already taken, a slot past the palette, and a good entry that leaves slot
  // 2 unfilled.
  mesh.m_Bones = {{"A", 0}, {"Missing", 1}, {"B", 0}, {"B", 255}, {"B", 3}};
  auto modifier = FirstPass(*skin);
  EXPECT_TRUE(m_Log.Has("Error: can't find bone object Missing\n"));
  EXPECT_TRUE(m_Log.Has("Error: bone B with index 0 is already present!\n"));
  EXPECT_TRUE(m_Log.Has("Error: bone B with index 255 is outside the palette!\n"));
  // The count is the highest accepted slot plus one, 3 + 1, so it includes slots without a bone.
  // Code that walks the table has to expect null entries such as slot 1.
  EXPECT_EQ(modifier->GetBoneCount(), 4);
  // The first entry for a slot wins: A stays in slot 0 although B asked for it later.
  EXPECT_EQ(modifier->GetBones()[0].bone, m_Bones[0].get());
  EXPECT_EQ(modifier->GetBones()[1].bone, nullptr);
  EXPECT_EQ(modifier->GetBones()[3].bone, m_Bones[1].get());
}

TEST_F(SkeletalModifierTest, MeshesWithoutBonesOrWeightsAreLoggedAndLeftAlone) {
  AddTwoBones();
  auto skin = MakeSkin("Body", {"A", "B"});
  auto other = MakeSkin("Other", {"A", "B"});
  auto third = MakeSkin("Third", {"A", "B"});
  // One object with three meshes: the first without bone names, the second without weights.
  skin->m_Meshes.push_back(other->m_Meshes[0]);
  // The meshes are shared with the objects they came from, and the log messages number them by
  // their place in this list.
  skin->m_Meshes.push_back(third->m_Meshes[0]);
  skin->m_Meshes[0]->m_Bones.clear();
  skin->m_Meshes[1]->m_SkinWeights.clear();
  skin->m_Meshes[2]->m_Bones = {{"A", 0}, {"B", 1}};
  auto modifier = FirstPass(*skin);
  EXPECT_TRUE(m_Log.Has("Error: mesh 0 of object Body doesn't contain bones!\n"));
  EXPECT_TRUE(m_Log.Has("Error: mesh 1 of object Body doesn't contain bone weights!\n"));
  // A mesh that can't be skinned gets no record, but the ones after it are still set up.
  ASSERT_EQ(modifier->GetSkinRecords().size(), 1u);
  EXPECT_EQ(modifier->GetSkinRecords()[0].mesh, skin->m_Meshes[2].Get());
  // Bones come from the first mesh's table, which is empty here.
  EXPECT_EQ(modifier->GetBoneCount(), 0);
}

TEST_F(SkeletalModifierTest, AVertexWhoseSlotsAreAllEmptyIsRefused) {
  AddBone("A", Translation(0, 0, 0));
  auto skin = MakeSkin("Body", {"A", "B"});
  // Vertex 1 used this one slot, so it now has none. The whole mesh is refused for it, although
  // vertices 0 and 2 still have theirs.
  skin->m_Meshes[0]->m_SkinWeights[1].slot[0] = 255;
  auto modifier = FirstPass(*skin);
  EXPECT_TRUE(m_Log.Has("Error: vertex 1 of mesh 0 of object Body has no bone!\n"));
  EXPECT_TRUE(modifier->GetSkinRecords().empty());
}

TEST_F(SkeletalModifierTest, AnEmptySlotBeforeAUsedOneIsPackedSoThePaletteIsNeverPassed) {
  Object *a = AddBone("A", Translation(0, 0, 0));
  // B is named here but not registered. A bone that can't be found leaves the mesh its record,
  // unlike a vertex with no slots at all.
  auto skin = MakeSkin("Body", {"A", "B"});
  // Only the third slot is used.
  skin->m_Meshes[0]->m_SkinWeights[0] = {{0.0f, 0.0f, 1.0f}, {255, 255, 0, 255}};
  auto modifier = FirstPass(*skin);
  // The source is a plain byte array of SkinVertex records, so its start is vertex 0. Its third
  // slot has moved to entry 0 and the count covers just that one.
  const auto &v = *reinterpret_cast<const SkinVertex *>(modifier->GetSkinRecords()[0].source.data());
  EXPECT_EQ(v.count, 1u);
  EXPECT_EQ(v.bone[0], 0);
  EXPECT_NEAR(v.weight[0], 1.0f, 1e-6f);
  a->m_WorldMatrix = Translation(0, 0, 1);
  Tick();
  modifier->Apply(*skin);
  ExpectNear(Position(*skin->m_Meshes[0], 0), D3DXVECTOR3(0, 0, 1));
}

TEST_F(SkeletalModifierTest, AChangedVertexCountRunsANewSetUpWithTheCurrentPoseAsBindPose) {
  Object *a = AddTwoBones();
  auto skin = MakeSkin("Body", {"A", "B"});
  auto modifier = FirstPass(*skin);
  // Moved before the set-up runs again. With the old bind pose still in force, vertex 0 would end
  // at y = 3.
  a->m_WorldMatrix = Translation(0, 3, 0);
  Mesh &mesh = *skin->m_Meshes[0];
  mesh.m_VertexCount = 2;
  Tick();
  modifier->Apply(*skin);
  ASSERT_EQ(modifier->GetSkinRecords().size(), 1u);
  // The source is rebuilt for the new count: two vertices of 64 bytes, where the first set-up had
  // three.
  EXPECT_EQ(modifier->GetSkinRecords()[0].source.size(), 2u * 64u);
  // The bone's pose at the new set-up is its bind pose: the vertex stays where it is.
  ExpectNear(Position(mesh, 0), D3DXVECTOR3(0, 0, 0));
}

TEST_F(SkeletalModifierTest, BoneGeometryIsHiddenAndTheNameIsTheModifiersOwn) {
  AddBone("A", Translation(0, 0, 0));
  auto boneGeometry = MakeSkin("B", {"A"});
  // Registered by hand because AddBone makes a plain Object, and this bone must have geometry to
  // hide.
  m_Links.scene.objects["B"] = boneGeometry.get();
  auto skin = MakeSkin("Body", {"A", "B"});
  auto modifier = FirstPass(*skin);
  EXPECT_FALSE(boneGeometry->m_Visible);
  EXPECT_EQ(modifier->GetName(), "SkeletalAnimationModifierSSE");
}

TEST_F(SkeletalModifierTest, AMeshWithTwoTextureSetsMovesToA48ByteBufferNamedAfterItsObjectAndMesh) {
  Object *a = AddTwoBones();
  auto skin = MakeSkin("Body", {"A", "B"});
  Mesh &mesh = *skin->m_Meshes[0];
  // Set before the first pass, because the index goes into the buffer's name as the two digits 01.
  mesh.m_Index = 1;
  // The same three vertices with a second texture set behind the first.
  struct TwoSets {
    float x, y, z, nx, ny, nz, u0, v0, u1, v1;
  };
  const std::vector<TwoSets> vertices = {{0, 0, 0, 0, 0, 1, 0.5f, 0.25f, 7, 8}, {1, 0, 0, 0, 0, 1, 0, 0, 1, 2},
                                         {0, 1, 0, 0, 0, 1, 0, 0, 3, 4}};
  const auto *bytes = reinterpret_cast<const uint8_t *>(vertices.data());
  // Data, format and stride are changed together, as they describe one layout of 40 bytes a
  // vertex. The buffer made by MakeSkin still has the old vertices, so the second set can reach
  // the result only from this data.
  mesh.m_VertexData = std::make_shared<std::vector<uint8_t>>(bytes, bytes + vertices.size() * sizeof(TwoSets));
  mesh.m_VertexFormat = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX2;
  mesh.m_Stride = sizeof(TwoSets);
  auto modifier = FirstPass(*skin);
  ASSERT_EQ(modifier->GetSkinRecords().size(), 1u);
  // The source record is 32 bytes longer than the 48-byte vertex written to the buffer.
  EXPECT_EQ(modifier->GetSkinRecords()[0].stride, 80u);
  ASSERT_TRUE(mesh.m_VertexBuffer);
  EXPECT_EQ(mesh.m_VertexBuffer->GetName(), "Bodymesh01_skeletal");
  // 0x312 is position, normal and three texture sets: 12 + 12 + 3 * 8 = 48 bytes.
  EXPECT_EQ(mesh.m_VertexBuffer->GetFormat(), DWORD{0x312});
  EXPECT_EQ(mesh.m_VertexBuffer->GetUsage(), DWORD{D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY});
  EXPECT_EQ(mesh.m_VertexFormat, DWORD{0x312});
  EXPECT_EQ(mesh.m_Stride, 48u);
  // The mesh's own copy of the vertices is changed to the new layout too, so it agrees with the
  // format and stride above.
  ASSERT_EQ(mesh.m_VertexData->size(), 3u * 48u);

  a->m_WorldMatrix = Translation(0, 0, 2);
  Tick();
  modifier->Apply(*skin);
  ExpectNear(Position(mesh, 0), D3DXVECTOR3(0, 0, 2));
  // Both sets are copied through; the third stays zero.
  float sets[6];
  std::memcpy(sets, mesh.m_VertexBuffer->Lock(false) + 24, sizeof sets);
  const float expected[6] = {0.5f, 0.25f, 7, 8, 0, 0};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(sets[i], expected[i]) << i;
}

}  // namespace
