// The scene's octree manager over a loaded pack: which objects become static, culling against a known frustum,
// removal, diagnostics and rebuilding.
#include <array>

#include "SceneExtrasFixture.h"

#include "Engine/Graphics/DebugInfo.h"
#include "Engine/Scene/Camera.h"
#include "Engine/Scene/OctreeManager.h"

namespace {

D3DXVECTOR3 V(float x, float y, float z) { return D3DXVECTOR3(x, y, z); }

// A camera whose frustum is the box [lo, hi] (inside positive).
void SetBoxFrustum(Camera& camera, const D3DXVECTOR3& lo, const D3DXVECTOR3& hi) {
  const D3DXPLANE planes[6] = {D3DXPLANE(1, 0, 0, -lo.x), D3DXPLANE(-1, 0, 0, hi.x), D3DXPLANE(0, 1, 0, -lo.y),
                               D3DXPLANE(0, -1, 0, hi.y), D3DXPLANE(0, 0, 1, -lo.z), D3DXPLANE(0, 0, -1, hi.z)};
  for (int i = 0; i < 6; ++i) camera.m_Frustum[i] = planes[i];
}

int CountNodesHolding(const OctreeNode& node, const Object* object) {
  int count = 0;
  for (const OctreeEntry* entry : node.m_Objects) count += entry->object == object;
  for (const auto& child : node.m_Children) count += CountNodesHolding(*child, object);
  return count;
}

}  // namespace

TEST_F(SceneExtrasTest, CollectsTheStaticGeometryOnly) {
  m_Scene->BuildOctree(OctreeNode::KindOctree, 3);
  COctreeManager& octree = *m_Scene->m_Octree;
  for (const char* name : {"Box_A", "Box_B", "Box_C", "WallOccluder"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(Geometry(name)->m_Static);
  }
  // A billboard, a skinned mesh, its bones, a geometry object without meshes and everything below it.
  for (const char* name : {"bb_Tree", "Tail", "Tail#Bone0", "Tail#Bone1", "Group", "Group_Leaf"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(Geometry(name)->m_Static);
  }
  EXPECT_EQ(octree.GetStaticObjectCount(), 4u);
  // The root spans the boxes: x from -31 to 31.
  EXPECT_FLOAT_EQ(octree.GetRoot()->GetBoxMin().x, -31.0f);
  EXPECT_FLOAT_EQ(octree.GetRoot()->GetBoxMax().x, 31.0f);
}

TEST_F(SceneExtrasTest, ExcludedObjectsStayDynamicAndUnknownNamesAreLogged) {
  m_Scene->AddExcludedStaticObject("Box_C");
  m_Scene->AddExcludedStaticObject("No Such Object");
  EXPECT_TRUE(m_Log.Has("Error at function COctreeManager::AddExcludedStaticObject no object with name No Such Object\n"));
  EXPECT_EQ(m_Scene->m_Octree->GetExcludedObjects().size(), 1u);
  m_Scene->BuildOctree(OctreeNode::KindOctree, 2);
  EXPECT_FALSE(Geometry("Box_C")->m_Static);
  EXPECT_EQ(m_Scene->m_Octree->GetStaticObjectCount(), 3u);
}

TEST_F(SceneExtrasTest, CullsAgainstTheCameraFrustumAndCountsTheCulled) {
  m_Scene->BuildOctree(OctreeNode::KindOctree, 3);
  Camera camera("Eye");
  SetBoxFrustum(camera, V(-40, -40, -40), V(-20, -20, -20));
  m_Scene->m_ActiveCamera = &camera;
  m_Scene->UpdateOctree();
  EXPECT_FALSE(Geometry("Box_A")->m_Culled);
  EXPECT_TRUE(Geometry("Box_B")->m_Culled);
  EXPECT_TRUE(Geometry("Box_C")->m_Culled);
  // The quad at the origin lies across the root's middle: in no child, so the partly visible root keeps it.
  EXPECT_FALSE(Geometry("WallOccluder")->m_Culled);
  EXPECT_EQ(m_Scene->GetCulledCount(), 2);

  // Off clears every flag; on again leaves them until the next update.
  m_Scene->SetOctreeEnabled(false);
  EXPECT_EQ(m_Scene->GetCulledCount(), 0);
  m_Scene->UpdateOctree();
  EXPECT_EQ(m_Scene->GetCulledCount(), 0);
  m_Scene->SetOctreeEnabled(true);
  EXPECT_EQ(m_Scene->GetCulledCount(), 0);
  m_Scene->UpdateOctree();
  EXPECT_EQ(m_Scene->GetCulledCount(), 2);
  m_Scene->m_ActiveCamera = nullptr;
}

TEST_F(SceneExtrasTest, TheSceneUpdateCullsOnlyWithACamera) {
  m_Scene->BuildOctree(OctreeNode::KindOctree, 2);
  Geometry("Box_B")->m_Culled = true;
  m_Scene->m_ActiveCamera = nullptr;
  m_Scene->Update();
  EXPECT_TRUE(Geometry("Box_B")->m_Culled);
}

TEST_F(SceneExtrasTest, RemovedObjectsLeaveEveryNodeAndMovingOnesLeaveByThemselves) {
  m_Scene->BuildOctree(OctreeNode::KindOctree, 4);
  COctreeManager& octree = *m_Scene->m_Octree;
  GeomObject* box = Geometry("Box_A");
  ASSERT_GT(CountNodesHolding(*octree.GetRoot(), box), 1);
  box->m_Culled = true;
  m_Scene->RemoveStaticObject(static_cast<Object*>(box));
  EXPECT_EQ(CountNodesHolding(*octree.GetRoot(), box), 0);
  EXPECT_FALSE(box->m_Culled);
  EXPECT_EQ(octree.GetStaticObjectCount(), 3u);
  m_Scene->RemoveStaticObject(box);  // not static any more: nothing happens
  EXPECT_EQ(octree.GetStaticObjectCount(), 3u);

  // A static object that is made to move takes itself out.
  Geometry("Box_B")->MakeDynamic();
  EXPECT_EQ(CountNodesHolding(*octree.GetRoot(), Geometry("Box_B")), 0);
  EXPECT_EQ(octree.GetStaticObjectCount(), 2u);
}

TEST_F(SceneExtrasTest, ASecondBuildReplacesTheFirst) {
  m_Scene->BuildOctree(OctreeNode::KindOctree, 5);
  m_Scene->BuildOctree(OctreeNode::KindQuadtree, 1);
  EXPECT_EQ(m_Scene->m_Octree->GetStaticObjectCount(), 4u);
  EXPECT_EQ(m_Scene->m_Octree->GetRoot()->m_Children.size(), 4u);
  EXPECT_TRUE(m_Scene->m_Octree->GetRoot()->m_Children[0]->m_Children.empty());
}

TEST_F(SceneExtrasTest, DumpsAndDrawsItsDiagnostics) {
  m_Scene->DumpStaticObjects();
  const std::string rule = "==================================================\n";
  EXPECT_TRUE(m_Log.Has("= Scene static objects (0)\n"));
  EXPECT_EQ(m_Log.Count(rule), 2u);
  EXPECT_FALSE(m_Log.Has("Static object:"));

  m_Log.Reset();
  m_Scene->BuildOctree(OctreeNode::KindOctree, 1);
  m_Scene->DumpStaticObjects();
  EXPECT_TRUE(m_Log.Has("= Scene static objects (4)\n"));
  EXPECT_TRUE(m_Log.Has("(   1) Static object: \"Box_A\"\n"));
  EXPECT_TRUE(m_Log.Has("(   4) Static object: \"WallOccluder\"\n"));
  EXPECT_LT(m_Log.Text().find("\"Box_A\""), m_Log.Text().find("\"Box_B\""));
  EXPECT_EQ(m_Log.Count(rule), 2u);

  CDebugInfo* debug = CDebugInfo::Instance();
  debug->Clear();
  m_Scene->DrawOctreeDebug();
  // Twelve white edges per static object; the octree's empty leaves in red.
  const std::size_t lines = debug->m_Lines.GetIndexCount() / 2;
  EXPECT_GE(lines, 4u * 12u);
  EXPECT_EQ(lines % 12u, 0u);
  debug->Clear();
}
