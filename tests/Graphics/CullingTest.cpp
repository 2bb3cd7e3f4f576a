/*
 * Checks the three visibility helpers against geometry simple enough to work out by hand.
 * Axis-aligned boxes stand in for view frustums, so a plane's value at a point is just a distance
 * along one axis. The octree tests watch caller-owned bool flags, which Cull sets, clears or
 * leaves alone depending on how a node's box lies to the planes. The ray tests run a table of slab
 * cases. The occluder test turns one wall into a five-plane volume and probes it with points.
 */
#include <array>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/Graphics/AABB.h"
#include "Engine/Graphics/OccluderSet.h"
#include "Engine/Graphics/StaticOctree.h"
#include "Engine/Scene/Object.h"

namespace {

// Six planes, inside positive, of the box [lo, hi]: a stand-in for a view frustum.
std::array<D3DXPLANE, 6> BoxPlanes(const D3DXVECTOR3& lo, const D3DXVECTOR3& hi) {
  // With lo.x = -10 the first plane evaluates to x + 10: 10 at the centre, 0 on the face and
  // negative beyond it. The second plane of each pair negates the axis so that it also points
  // inward.
  return {D3DXPLANE(1, 0, 0, -lo.x), D3DXPLANE(-1, 0, 0, hi.x), D3DXPLANE(0, 1, 0, -lo.y),
          D3DXPLANE(0, -1, 0, hi.y), D3DXPLANE(0, 0, 1, -lo.z), D3DXPLANE(0, 0, -1, hi.z)};
}

D3DXVECTOR3 V(float x, float y, float z) { return D3DXVECTOR3(x, y, z); }

// The entry's own bounds are left at the origin and its object null, since the node tests depend
// on the node's box alone. The entry stores the flag's address, so the flag must outlive it.
OctreeEntry Entry(bool* culled) { return OctreeEntry{nullptr, culled, V(0, 0, 0), V(0, 0, 0)}; }

}  // namespace

// A node ends in one of three states: fully inside clears the flags, outside sets them, and a
// straddling leaf touches none.
TEST(OctreeNode, InsideOutsideAndPartlyVisible) {
  const auto frustum = BoxPlanes(V(-10, -10, -10), V(10, 10, 10));
  struct Case {
    const char* what;
    D3DXVECTOR3 lo, hi;
    // Where a flag should be written, it starts at the opposite value, so a Cull that did nothing
    // would fail the case.
    bool startFlag;
    bool visible, fullyInside, endFlag;
  };
  // In the touching case the corner nearest the frustum has x = 10, where the plane gives 10 - 10
  // = 0. Zero is not positive, so the box counts as outside.
  const Case cases[] = {
      {"wholly inside: not culled", V(-1, -1, -1), V(1, 1, 1), true, true, true, false},
      {"outside one plane: culled", V(11, -1, -1), V(12, 1, 1), false, false, false, true},
      {"touching a plane from outside: culled", V(10, -1, -1), V(12, 1, 1), false, false, false, true},
      {"straddling a leaf: left as it was", V(5, -1, -1), V(15, 1, 1), false, true, false, false},
      {"straddling with the flag set: still left", V(5, -1, -1), V(15, 1, 1), true, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bool culled = c.startFlag;
    OctreeEntry entry = Entry(&culled);
    auto node = OctreeNode::Create(c.lo, c.hi);
    // A node without objects is skipped by Cull, so each case needs this entry to be tested at
    // all.
    node->m_Objects.push_back(&entry);
    node->Cull(frustum.data());
    EXPECT_EQ(node->m_Visible, c.visible);
    EXPECT_EQ(node->m_FullyInside, c.fullyInside);
    EXPECT_EQ(culled, c.endFlag);
  }
}

TEST(OctreeNode, ChildrenAreVisitedOnlyWhenPartlyVisible) {
  const auto frustum = BoxPlanes(V(-10, -10, -10), V(10, 10, 10));
  bool parentFlag = true, childFlag = true;
  OctreeEntry parentEntry = Entry(&parentFlag), childEntry = Entry(&childFlag);

  // Wholly inside: every listed object is shown and the child is not visited.
  auto node = OctreeNode::Create(V(-5, -5, -5), V(5, 5, 5));
  node->m_Objects.push_back(&parentEntry);
  node->m_Children.push_back(OctreeNode::Create(V(20, 20, 20), V(30, 30, 30)));
  node->m_Children[0]->m_Objects.push_back(&childEntry);
  // The child's box lies outside the frustum, so a visit would turn this to false; staying true
  // proves there was none.
  node->m_Children[0]->m_Visible = true;
  node->Cull(frustum.data());
  EXPECT_FALSE(parentFlag);
  EXPECT_TRUE(node->m_Children[0]->m_Visible);  // not tested
  EXPECT_TRUE(childFlag);

  // Partly visible: the child outside culls its objects.
  node = OctreeNode::Create(V(0, 0, 0), V(20, 20, 20));
  node->m_Objects.push_back(&parentEntry);
  node->m_Children.push_back(OctreeNode::Create(V(15, 15, 15), V(20, 20, 20)));
  node->m_Children[0]->m_Objects.push_back(&childEntry);
  // Reset, so that the true expected below can only come from this Cull.
  childFlag = false;
  node->Cull(frustum.data());
  EXPECT_FALSE(node->m_Children[0]->m_Visible);
  EXPECT_TRUE(childFlag);

  // A node that lists nothing is not tested at all.
  auto empty = OctreeNode::Create(V(100, 100, 100), V(101, 101, 101));
  empty->Cull(frustum.data());
  EXPECT_TRUE(empty->m_Visible);
}

TEST(StaticOctree, CullsSpreadObjectsAndForgetsRemovedOnes) {
  // A row of 64 unit boxes along x from 0 to 127; the frustum holds x from -1 to 40.
  std::vector<std::unique_ptr<Object>> objects;
  // The octree keeps the address of each element, so the storage must stay put while the octree is
  // in use.
  bool culled[64];
  StaticOctree octree;
  EXPECT_FALSE(octree.HasObjects());
  for (int i = 0; i < 64; ++i) {
    objects.push_back(std::make_unique<Object>("Box" + std::to_string(i)));
    culled[i] = false;
    // Box i covers x from 2i to 2i + 1, leaving gaps of one unit; the last covers 126 to 127.
    octree.AddObject(objects.back().get(), &culled[i], V(2.0f * i, 0, 0), V(2.0f * i + 1, 1, 1));
  }
  const auto frustum = BoxPlanes(V(-1, -5, -5), V(40, 5, 5));
  octree.Cull(frustum.data());
  ASSERT_NE(octree.GetRoot(), nullptr);
  EXPECT_FALSE(octree.GetRoot()->m_Children.empty());
  for (int i = 0; i < 64; ++i) {
    // Certain answers exist only at the two ends: boxes 0 to 19 end below 40, and boxes 33 to 63
    // start beyond 64. Those between may share a straddling leaf, which leaves their flags alone,
    // so they are not checked.
    const float right = 2.0f * i + 1;
    if (right < 40.0f) {
      EXPECT_FALSE(culled[i]) << i;  // inside: never culled
    }
    if (2.0f * i > 64.0f) {
      EXPECT_TRUE(culled[i]) << i;  // in nodes wholly outside
    }
  }

  // Disabled: flags stay as they are.
  octree.m_Enabled = false;
  // Box 0 is inside the frustum, so an enabled Cull would clear this flag.
  culled[0] = true;
  octree.Cull(frustum.data());
  EXPECT_TRUE(culled[0]);
  octree.m_Enabled = true;

  // A removed object leaves every node, and its flag is cleared.
  octree.RemoveObject(objects[63].get());
  // Box 63 was culled above, so the removal itself must have cleared the flag. The Cull that
  // follows must not set it again, although the box is still outside.
  EXPECT_FALSE(culled[63]);
  octree.Cull(frustum.data());
  EXPECT_FALSE(culled[63]);
  // An explicit stack walks the whole tree, because an object can be listed in more than one node
  // and a single leftover pointer would dangle once the object is gone.
  std::vector<const OctreeNode*> stack{octree.GetRoot()};
  while (!stack.empty()) {
    const OctreeNode* node = stack.back();
    stack.pop_back();
    for (const OctreeEntry* entry : node->m_Objects) EXPECT_NE(entry->object, objects[63].get());
    for (const auto& child : node->m_Children) stack.push_back(child.get());
  }
  octree.RemoveObject(objects[63].get());  // twice: nothing happens
}

TEST(StaticOctree, LargeOverlappingObjectsDoNotSplitForever) {
  std::vector<std::unique_ptr<Object>> objects;
  // A vector of bool has no addressable bool elements, so chars hold the flags. The size is fixed
  // up front because growth would move them away from the stored pointers.
  std::vector<char> culled(40, 0);
  StaticOctree octree;
  for (int i = 0; i < 40; ++i) {
    objects.push_back(std::make_unique<Object>("Big" + std::to_string(i)));
    octree.AddObject(objects.back().get(), reinterpret_cast<bool*>(&culled[i]), V(-100, -100, -100),
                     V(100, 100, 100));
  }
  const auto frustum = BoxPlanes(V(-1, -1, -1), V(1, 1, 1));
  octree.Cull(frustum.data());
  // The 40 boxes are identical, so no split could separate them and the root must stay a leaf. It
  // straddles the small frustum, which leaves the flags at 0.
  EXPECT_TRUE(octree.GetRoot()->m_Children.empty());
  for (char flag : culled) EXPECT_EQ(flag, 0);
}

TEST(AABB, RayCases) {
  const D3DXVECTOR3 lo(-1, -1, -1), hi(1, 1, 1);
  struct Case {
    const char* what;
    D3DXVECTOR3 origin, direction;
    bool hit;
  };
  // In the corner case the ray is within the x slab from t = 4 to 6 but leaves the y slab at t =
  // 1, so the intervals do not overlap. The box behind is left at t = -4, before the ray starts.
  // Starting on a face and pointing out leaves at t = 0, which still counts as a hit.
  const Case cases[] = {
      {"starting inside", V(0, 0, 0), V(0.3f, -0.2f, 0.9f), true},
      {"straight at it", V(-5, 0, 0), V(1, 0, 0), true},
      {"at an angle", V(-5, -5, 0), V(1, 1, 0.1f), true},
      {"through a corner region, missing", V(-5, 0, 0), V(1, 1, 0), false},
      {"box behind the origin", V(5, 0, 0), V(1, 0, 0), false},
      {"parallel to a slab, outside it", V(-5, 2, 0), V(1, 0, 0), false},
      {"parallel to a slab, inside it", V(-5, 0.5f, 0), V(1, 0, 0), true},
      {"tiny component counts as parallel", V(-5, 2, 0), V(1, 5e-6f, 0), false},
      {"starting on a face, pointing out", V(1, 0, 0), V(1, 0, 0), true},
      {"beyond a face, pointing along it", V(0, 0, 3), V(1, 0, 0), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AABB::IntersectsRay(c.origin, c.direction, lo, hi), c.hit) << c.what;
}

namespace {

// A quad in the local xy plane, 2 by 2, stood upright by its world matrix at y = 10, facing the origin.
struct Wall {
  Object object{"WallOccluder"};
  // Each row is position, normal and texture coordinates, 8 floats or 32 bytes; AddOccluder is
  // given that stride.
  float vertices[4][8] = {{-1, -1, 0, 0, 0, 1, 0, 0}, {1, -1, 0, 0, 0, 1, 1, 0}, {1, 1, 0, 0, 0, 1, 1, 1},
                          {-1, 1, 0, 0, 0, 1, 0, 1}};
  Wall() {
    D3DXMATRIX stand, move;
    D3DXMatrixRotationX(&stand, D3DX_PI / 2);
    D3DXMatrixTranslation(&move, 0, 10, 0);
    // Row vectors apply the left matrix first: local (-1, 1, 0) is turned to (-1, 0, 1) and then
    // moved to (-1, 10, 1). Swapping the factors would turn the offset too and put the wall at z =
    // 10.
    object.m_WorldMatrix = stand * move;
  }
};

// Counts the planes with the point strictly on their positive side. 0 or 5 means the same side of
// all five; a point lying on a plane counts as not positive.
int SignsAgainst(const OccluderRecord& volume, const D3DXVECTOR3& point) {
  int positive = 0;
  for (const D3DXPLANE& plane : volume.planes)
    if (D3DXPlaneDotCoord(&plane, &point) > 0.0f) ++positive;
  return positive;
}

}  // namespace

TEST(OccluderSet, CornersFromTheFirstMeshAndVolumesFromTheCamera) {
  Wall wall;
  OccluderSet set;
  Object camera("Camera");
  const auto frustum = BoxPlanes(V(-50, -50, -50), V(50, 50, 50));
  set.BuildVolumes(&camera, frustum.data());  // no occluders yet: nothing
  EXPECT_TRUE(set.GetVolumes().empty());
  EXPECT_FALSE(set.HasOccluders());

  set.AddOccluder(&wall.object, wall.vertices, 4, sizeof wall.vertices[0]);
  ASSERT_TRUE(set.HasOccluders());
  const OccluderRecord& occluder = set.GetOccluders()[0];
  // The corners stay in local space and run round the quad from minimum x and y, in the opposite
  // direction to the vertices above.
  EXPECT_EQ(occluder.corners[0], V(-1, -1, 0));
  EXPECT_EQ(occluder.corners[1], V(-1, 1, 0));
  EXPECT_EQ(occluder.corners[2], V(1, 1, 0));
  EXPECT_EQ(occluder.corners[3], V(1, -1, 0));
  // Adding an occluder computes no planes; they depend on the camera and come from BuildVolumes.
  EXPECT_EQ(occluder.planes[0], D3DXPLANE(0, 0, 0, 0));

  // The camera on either side: a point hidden behind the wall is on the same side of all five planes in both
  // windings, a point beside the wall or in front of it is not.
  int hiddenSigns[2];
  for (int side = 0; side < 2; ++side) {
    SCOPED_TRACE(side);
    const float y = side == 0 ? 0.0f : 20.0f;
    // Only the camera's y position changes, placing it 10 units from the wall on one side and then
    // on the other.
    camera.m_WorldMatrix._42 = y;
    set.BuildVolumes(&camera, frustum.data());
    ASSERT_EQ(set.GetVolumes().size(), 1u);
    const OccluderRecord& volume = set.GetVolumes()[0];
    EXPECT_EQ(volume.object, &wall.object);
    EXPECT_NEAR(volume.corners[1].y, 10.0f, 1e-5f);  // in world space
    EXPECT_NEAR(volume.corners[1].z, 1.0f, 1e-5f);
    const float behind = side == 0 ? 15.0f : 5.0f, before = side == 0 ? 5.0f : 15.0f;
    const int hidden = SignsAgainst(volume, V(0, behind, 0));
    EXPECT_TRUE(hidden == 0 || hidden == 5) << hidden;
    hiddenSigns[side] = hidden;
    // Seen from 10 units away, the wall's edge at x = 1 widens to 1.5 at 15 units, so x = 5 is
    // well clear of the hidden region.
    EXPECT_NE(SignsAgainst(volume, V(5, behind, 0)), hidden);
    EXPECT_NE(SignsAgainst(volume, V(0, before, 0)), hidden);
  }
  // Both camera sides must give the same sign, so a caller can use one comparison without knowing
  // which side the camera is on.
  EXPECT_EQ(hiddenSigns[0], hiddenSigns[1]);

  // A wall wholly outside one frustum plane makes no volume.
  const auto narrow = BoxPlanes(V(-50, -50, -50), V(50, 5, 50));
  camera.m_WorldMatrix._42 = 0.0f;
  set.BuildVolumes(&camera, narrow.data());
  EXPECT_TRUE(set.GetVolumes().empty());
}
