// A script drives a creature of the generated units pack: it clones the whole cat, gives both skins their
// skeletal animation, moves both cats and swings their tails; the clone's skin follows the cloned skeleton.
#include <algorithm>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/Graphics/Mesh.h"
#include "ScriptTestSupport.h"

namespace {

class ScriptUnitTest : public ScriptSceneTest {
protected:
  ScriptUnitTest() : ScriptSceneTest("packs/UNITS.SSS") {}

  // Each of `positions` is the vertex of `reference` moved by dx along x.
  static void ExpectShifted(const std::vector<D3DXVECTOR3> &positions, const std::vector<D3DXVECTOR3> &reference,
                            float dx) {
    ASSERT_EQ(positions.size(), reference.size());
    for (std::size_t i = 0; i < positions.size(); ++i) {
      EXPECT_NEAR(positions[i].x, reference[i].x + dx, 1e-4f) << i;
      EXPECT_NEAR(positions[i].y, reference[i].y, 1e-4f) << i;
      EXPECT_NEAR(positions[i].z, reference[i].z, 1e-4f) << i;
    }
  }
  static std::vector<D3DXVECTOR3> Vertices(const GeomObject &object) {
    std::vector<D3DXVECTOR3> positions;
    for (const auto &mesh : object.m_Meshes) {
      const uint8_t *data = mesh->m_VertexBuffer->Lock(false);
      for (uint32_t v = 0; v < mesh->m_VertexCount; ++v) {
        D3DXVECTOR3 p;
        std::memcpy(&p, data + v * mesh->m_Stride, sizeof p);
        positions.push_back(p);
      }
    }
    return positions;
  }
};

}  // namespace

TEST_F(ScriptUnitTest, AScriptClonesMovesAndSwingsTheCat) {
  ASSERT_TRUE(Run("s = Application:GetScene()\n"
                  "name = s:CloneUnitObject('Cat_dummy', '2')\n"
                  "s:GetGeomObject('Cat_mesh'):AddSkeletalAnimation('tail', 'Cat_armature_TailBase', 0, 0)\n"
                  "s:GetGeomObject('Cat_mesh2'):AddSkeletalAnimation('tail', 'Cat_armature_TailBase2', 0, 0)\n"));
  EXPECT_EQ(Eval("name"), "Cat_dummy2");
  ASSERT_NE(Geom("Cat_mesh2"), nullptr);
  ASSERT_FALSE(Geom("Cat_mesh")->m_Modifiers.empty());
  ASSERT_FALSE(Geom("Cat_mesh2")->m_Modifiers.empty());
  // The clone's skin names the cloned tail.
  for (const auto &mesh : Geom("Cat_mesh2")->m_Meshes)
    for (const Mesh::BoneRef &bone : mesh->m_Bones) {
      EXPECT_NE(Find(bone.name), nullptr) << bone.name;
      EXPECT_EQ(bone.name.back(), '2') << bone.name;
    }
  Frame();
  Frame();
  const std::vector<D3DXVECTOR3> rest = Vertices(*Geom("Cat_mesh"));
  ASSERT_FALSE(rest.empty());
  ExpectShifted(Vertices(*Geom("Cat_mesh2")), rest, 0.0f);

  // Each cat moves with its dummy: every skinned vertex by the same step.
  ASSERT_TRUE(Run("s:GetGeomObject('Cat_dummy'):SetPosition(3, 0, 0)\n"
                  "s:GetGeomObject(name):SetPosition(-3, 0, 0)\n"));
  Frame();
  const std::vector<D3DXVECTOR3> moved = Vertices(*Geom("Cat_mesh"));
  ExpectShifted(moved, rest, 3.0f);
  ExpectShifted(Vertices(*Geom("Cat_mesh2")), rest, -3.0f);

  // The first cat's tail swings; the second cat's skin follows its own tail, which stays.
  ASSERT_TRUE(Run("s:GetObject('Cat_armature_TailBase'):RotateX(40)"));
  Frame();
  const std::vector<D3DXVECTOR3> swung = Vertices(*Geom("Cat_mesh"));
  ASSERT_EQ(swung.size(), rest.size());
  float largest = 0;
  for (std::size_t i = 0; i < swung.size(); ++i) {
    const D3DXVECTOR3 d = swung[i] - moved[i];
    largest = std::max(largest, D3DXVec3Length(&d));
  }
  EXPECT_GT(largest, 0.5f);
  ExpectShifted(Vertices(*Geom("Cat_mesh2")), rest, -3.0f);

  ASSERT_TRUE(Run("s:GetObject('Cat_armature_TailBase2'):RotateX(40)"));
  Frame();
  ExpectShifted(Vertices(*Geom("Cat_mesh2")), swung, -6.0f);
  EXPECT_FALSE(m_Log.Has("Error")) << m_Log.Text();
}
