// Octree nodes built by kind and depth, and their frustum marking.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "Engine/Graphics/StaticOctree.h"

namespace {

D3DXVECTOR3 V(float x, float y, float z) { return D3DXVECTOR3(x, y, z); }

// Six planes, inside positive, of the box [lo, hi]: a stand-in for a view frustum.
std::array<D3DXPLANE, 6> BoxPlanes(const D3DXVECTOR3& lo, const D3DXVECTOR3& hi) {
  return {D3DXPLANE(1, 0, 0, -lo.x), D3DXPLANE(-1, 0, 0, hi.x), D3DXPLANE(0, 1, 0, -lo.y),
          D3DXPLANE(0, -1, 0, hi.y), D3DXPLANE(0, 0, 1, -lo.z), D3DXPLANE(0, 0, -1, hi.z)};
}

int Depth(const OctreeNode& node) {
  int deepest = 0;
  for (const auto& child : node.m_Children) deepest = std::max(deepest, Depth(*child) + 1);
  return deepest;
}

}  // namespace

TEST(OctreeNodeBuild, KindsAndDepthsMakeTheTreeTheyName) {
  bool f[2] = {false, false};
  OctreeEntry a{nullptr, &f[0], V(0, 0, 0), V(1, 1, 1)}, b{nullptr, &f[1], V(7, 7, 7), V(8, 8, 8)};
  const std::vector<OctreeEntry*> source{&a, &b};
  struct Case {
    int kind, depth, children, depthBuilt;
  };
  const Case cases[] = {{1, 2, 8, 2}, {2, 3, 4, 3}, {1, 0, 0, 0}, {3, 5, 0, 0}, {1, -4, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " depth " << c.depth);
    OctreeNode root;
    root.Build(source, c.kind, nullptr, c.depth);
    EXPECT_EQ(root.m_Children.size(), static_cast<std::size_t>(c.children));
    EXPECT_EQ(Depth(root), c.depthBuilt);
    EXPECT_EQ(root.GetBoxMin(), V(0, 0, 0));
    EXPECT_EQ(root.GetBoxMax(), V(8, 8, 8));
    EXPECT_EQ(root.m_Objects.size(), 2u);
  }
}

TEST(OctreeNodeBuild, ChildBoxesFollowTheTableAndTakeWhatLiesInside) {
  bool f[3] = {false, false, false};
  // Touching the centre plane from below: inside the lower child (faces count); the third straddles it.
  OctreeEntry low{nullptr, &f[0], V(0, 0, 0), V(4, 4, 4)}, high{nullptr, &f[1], V(5, 5, 5), V(8, 8, 8)},
      across{nullptr, &f[2], V(3, 3, 3), V(5, 5, 5)};
  OctreeNode root;
  root.Build({&low, &high, &across}, OctreeNode::KindOctree, nullptr, 1);
  ASSERT_EQ(root.m_Children.size(), 8u);
  // Child 1 is upper on every axis, child 6 lower on every axis.
  EXPECT_EQ(root.m_Children[1]->GetBoxMin(), V(4, 4, 4));
  EXPECT_EQ(root.m_Children[1]->GetBoxMax(), V(8, 8, 8));
  EXPECT_EQ(root.m_Children[6]->GetBoxMin(), V(0, 0, 0));
  EXPECT_EQ(root.m_Children[6]->GetBoxMax(), V(4, 4, 4));
  // Child 0: x lower, y and z upper.
  EXPECT_EQ(root.m_Children[0]->GetBoxMin(), V(0, 4, 4));
  EXPECT_EQ(root.m_Children[0]->GetBoxMax(), V(4, 8, 8));
  EXPECT_EQ(root.m_Children[6]->m_Objects, std::vector<OctreeEntry*>{&low});
  EXPECT_EQ(root.m_Children[1]->m_Objects, std::vector<OctreeEntry*>{&high});
  for (const auto& child : root.m_Children)
    EXPECT_EQ(std::count(child->m_Objects.begin(), child->m_Objects.end(), &across), 0);
  // The corners start with min-min-min and max-max-max.
  EXPECT_EQ(root.m_Corners[0], V(0, 0, 0));
  EXPECT_EQ(root.m_Corners[1], V(8, 8, 8));
  EXPECT_EQ(root.m_Corners[3], V(0, 8, 8));

  OctreeNode quad;
  quad.Build({&low, &high}, OctreeNode::KindQuadtree, nullptr, 1);
  ASSERT_EQ(quad.m_Children.size(), 4u);
  EXPECT_EQ(quad.m_Children[3]->GetBoxMin(), V(4, 0, 0));
  EXPECT_EQ(quad.m_Children[3]->GetBoxMax(), V(8, 4, 8));
}

TEST(OctreeNodeBuild, MarkingDescendsOnlyIntoPartlyVisibleNodes) {
  bool inView = true, outOfView = false, straddling = true;
  OctreeEntry a{nullptr, &inView, V(0, 0, 0), V(1, 1, 1)}, b{nullptr, &outOfView, V(7, 7, 7), V(8, 8, 8)},
      c{nullptr, &straddling, V(3, 3, 3), V(5, 5, 5)};
  OctreeNode root;
  root.Build({&a, &b, &c}, OctreeNode::KindOctree, nullptr, 2);
  const auto frustum = BoxPlanes(V(-1, -1, -1), V(4.5f, 4.5f, 4.5f));
  root.MarkVisibility(frustum.data());
  EXPECT_TRUE(root.IsVisible());
  EXPECT_FALSE(root.IsFullyInside());
  EXPECT_FALSE(inView);     // its leaf lies wholly inside
  EXPECT_TRUE(outOfView);   // its node lies wholly outside
  EXPECT_TRUE(straddling);  // in no child: the partly visible root leaves it as it was

  // A node whose corners lie exactly on one plane is not visible.
  bool flag = false;
  OctreeEntry flat{nullptr, &flag, V(-2, 0, 0), V(0, 1, 1)};
  OctreeNode node;
  node.Build({&flat}, 0, nullptr, 0);
  const auto touching = BoxPlanes(V(0, -5, -5), V(5, 5, 5));
  node.SetBox(V(-2, 0, 0), V(0, 1, 1));
  node.MarkVisibility(touching.data());
  EXPECT_FALSE(node.IsVisible());
  EXPECT_TRUE(flag);
}
