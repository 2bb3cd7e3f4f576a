/*
 * Checks GeomObject on small box meshes: screen rectangles, picking, sort keys of its parts, walks
 * over the object tree, bounds, cloning, and its entries in the occluder set and the object list.
 * Make builds an object from a record and links its materials through m_Links; the tests then
 * write world matrices and flags straight into the object and call the method under test. The
 * fixture's simple camera lets expected pixels be worked out by hand. Parents do not own their
 * children here: the tests hold each object in its own pointer or on the stack.
 */
#include "Engine/Graphics/GeomObject.h"

#include <algorithm>
#include <cfloat>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../Graphics/DeviceFixture.h"
#include "Engine/Graphics/Font.h"
#include "Engine/Graphics/GeomObjectPart.h"
#include "Engine/Graphics/OccluderSet.h"
#include "Engine/Graphics/RenderQueue.h"
#include "Engine/Scene/Camera.h"
#include "GeometryTestSupport.h"

using namespace GeometryTest;

namespace {

// A box of eight corners from lo to hi, its twelve triangles.
ScenePack::Mesh BoxRecord(const D3DXVECTOR3 &lo, const D3DXVECTOR3 &hi, const std::string &material = "Default") {
  std::vector<Vertex> v;
  for (int i = 0; i < 8; ++i)
    v.push_back({i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z, 0, 0, 1, 0, 0});
  return MeshRecord(v, {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1, 2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4,
                        1, 5, 7, 1, 7, 3},
                    material);
}

class GeomObjectFixture : public DeviceTest {
protected:
  void SetUp() override {
    DeviceTest::SetUp();
    // The camera at the origin looking along +z, a quarter turn wide; a 256 x 256 viewport.
    D3DXMatrixIdentity(&m_View);
    // With a quarter turn and aspect 1, a point lands at pixel x = 128 + 128 * x / z. For example
    // x = 1 at z = 4 gives 160.
    D3DXMatrixPerspectiveFovLH(&m_Projection, D3DX_PI / 2, 1.0f, 1.0f, 100.0f);
    // The matrices go to the render device as well as the camera, because GetScreenRect is handed
    // a camera frame while PickAtScreenPoint receives no camera.
    m_RD->SetTransform(D3DTS_VIEW, &m_View);
    m_RD->SetTransform(D3DTS_PROJECTION, &m_Projection);
    m_Camera.m_View = m_View;
    m_Camera.m_Projection = m_Projection;
  }
  // The caller owns the object. It is a local of the test body, so it is destroyed before m_Links,
  // a member of the fixture.
  std::unique_ptr<GeomObject> Make(const std::string &name, const std::vector<ScenePack::Mesh> &meshes) {
    return std::make_unique<GeomObject>(ObjectRecord(name, {{0, meshes}}), m_Links.SceneLink());
  }
  StandIns m_Links;
  D3DXMATRIX m_View, m_Projection;
  Camera m_Camera{std::string("Eye")};
};

// The nearest face sets the size: at z = 4 a half width of 1 covers 128 - 32 = 96 to 128 + 32 =
// 160. The far plane does not reject a box, so at z = 200 a rectangle of 0.64 pixels either side
// of the centre remains. A left edge of x = -10 would land at 128 - 320 = -192 and is clamped to
// 0.
TEST_F(GeomObjectFixture, ScreenRectangleOfTheWorldBox) {
  struct Case {
    const char *what;
    D3DXVECTOR3 lo, hi;
    float minX, minY, maxX, maxY;
  };
  // An unseen box reports minima of FLT_MAX and maxima of the smallest normal positive float, not
  // a large negative number. Callers can recognise it by a minimum above its maximum.
  const float none = FLT_MAX, low = 1.17549435e-38f;
  const Case cases[] = {
      {"inside", {-1, -1, 4}, {1, 1, 5}, 96, 96, 160, 160},
      {"beyond the far plane", {-1, -1, 200}, {1, 1, 210}, 128 - 128.0f / 200, 128 - 128.0f / 200, 128 + 128.0f / 200,
       128 + 128.0f / 200},
      {"over the left edge", {-10, -1, 4}, {1, 1, 5}, 0, 96, 160, 160},
      {"beside the view", {100, -1, 4}, {101, 1, 5}, none, none, low, low},
      {"behind the camera", {-1, -1, -5}, {1, 1, -4}, none, none, low, low},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    auto box = Make("Box", {BoxRecord(c.lo, c.hi)});
    // Start values that no case expects, so an output left unwritten is noticed.
    float minX = -1, minY = -1, maxX = -1, maxY = -1;
    const CameraFrame frame = m_Camera.GetFrame();
    box->GetScreenRect(&frame, minX, minY, maxX, maxY);
    EXPECT_NEAR(minX, c.minX, 1e-3f);
    EXPECT_NEAR(minY, c.minY, 1e-3f);
    EXPECT_NEAR(maxX, c.maxX, 1e-3f);
    EXPECT_NEAR(maxY, c.maxY, 1e-3f);
  }
}

// The pixel gives a line rather than a ray, so a pane behind the eye is still a hit, with a
// negative distance. Pixel (10, 10) misses because the line passes x = -118 / 128 * 5, about -4.6,
// at depth 5, well outside the pane's -1..1.
TEST_F(GeomObjectFixture, PickingHitsAlongTheLineThroughThePixel) {
  struct Case {
    const char *what;
    float z;
    int x, y;
    float offsetX;
    // The stored result of the last frustum test rules a mesh out only while its frustum test is
    // enabled; the last two cases differ in that flag alone.
    bool outsideAtLastTest, frustumTest;
    bool hit;
    float distance;
  };
  const Case cases[] = {
      // Depth 2 lies past the far plane and comes back behind the eye: hits in front are positive.
      {"in front", 5, 128, 128, 0, false, true, true, 5},
      {"off the square", 5, 10, 10, 0, false, true, false, 0},
      {"moved away", 5, 128, 128, 10, false, true, false, 0},
      {"behind the eye", -5, 128, 128, 0, false, true, true, -5},
      {"outside at its last test", 5, 128, 128, 0, true, true, false, 0},
      {"outside but not culled", 5, 128, 128, 0, true, false, true, 5},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    auto pane = Make("Pane", {BoxRecord({-1, -1, c.z}, {1, 1, c.z})});
    // Picking has to apply the world matrix: shifted by 10, the pane covers x from 9 to 11 and the
    // centre line misses it.
    D3DXMatrixTranslation(&pane->m_WorldMatrix, c.offsetX, 0, 0);
    pane->m_Meshes[0]->m_InFrustum = !c.outsideAtLastTest;
    pane->m_Meshes[0]->m_FrustumTestEnabled = c.frustumTest;
    float distance = 0;
    EXPECT_EQ(pane->PickAtScreenPoint(c.x, c.y, &distance), c.hit);
    if (c.hit) {
      EXPECT_NEAR(distance, c.distance, 1e-3f);
      // The distance is optional, and a null pointer must not change the answer.
      EXPECT_TRUE(pane->PickAtScreenPoint(c.x, c.y, nullptr));
    }
  }
}

// Parts are sorted by m_SortKey first and m_DistanceKey second. Opaque parts share a key when they
// share a device buffer, which saves buffer changes; transparent parts share one later key, so
// they follow everything opaque.
TEST_F(GeomObjectFixture, SortKeysGroupOpaquePartsByBufferAndTransparentOnesFarToNear) {
  FakeMaterial *glass = m_Links.scene.AddMaterial("Glass");
  glass->transparent = true;
  auto a = Make("A", {BoxRecord({0, 0, 0}, {1, 1, 1}), BoxRecord({0, 0, 0}, {1, 1, 1})});
  auto b = Make("B", {BoxRecord({0, 0, 0}, {1, 1, 1})});
  auto c = Make("C", {BoxRecord({0, 0, 0}, {1, 1, 1})});
  auto d = Make("D", {BoxRecord({0, 0, 0}, {1, 1, 1})});
  auto nearGlass = Make("NearGlass", {BoxRecord({0, 0, 0}, {1, 1, 1}, "Glass")});
  auto farGlass = Make("FarGlass", {BoxRecord({0, 0, 0}, {1, 1, 1}, "Glass")});
  // C and D live in a pool of their own.
  c->m_Meshes[0]->SetBufferUsage(D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY);
  d->m_Meshes[0]->SetBufferUsage(D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY);
  D3DXMatrixTranslation(&a->m_WorldMatrix, 0, 0, 10);
  D3DXMatrixTranslation(&b->m_WorldMatrix, 0, 0, 20);
  D3DXMatrixTranslation(&c->m_WorldMatrix, 0, 0, 5);
  D3DXMatrixTranslation(&d->m_WorldMatrix, 0, 0, 30);
  D3DXMatrixTranslation(&nearGlass->m_WorldMatrix, 0, 0, 3);
  D3DXMatrixTranslation(&farGlass->m_WorldMatrix, 0, 0, 40);
  for (GeomObject *o : {a.get(), b.get(), c.get(), d.get(), nearGlass.get(), farGlass.get()}) o->UpdateTransform(o->m_WorldMatrix);
  D3DXMatrixIdentity(&m_Camera.m_WorldMatrix);
  // The distances are measured from the camera, so it is placed at the origin and applied before
  // PrepareSort runs. Each expected distance is then simply the object's z.
  m_Camera.Apply(nullptr);

  std::vector<RenderQueueObjectPart *> parts;
  for (GeomObject *o : {a.get(), b.get(), c.get(), d.get(), nearGlass.get(), farGlass.get()})
    for (int i = 0; i < o->GetPartCount(); ++i) parts.push_back(o->GetPart(i));
  EXPECT_EQ(a->GetPart(1), a->GetPart(1));  // made once
  // Before PrepareSort an opaque part carries the bare group constant; PrepareSort replaces it
  // with the key of its buffer.
  EXPECT_EQ(a->GetPart(0)->m_SortKey, GeomObjectPart::OpaqueGroup);
  EXPECT_EQ(farGlass->GetPart(0)->m_SortKey, GeomObjectPart::TransparentGroup);
  for (RenderQueueObjectPart *p : parts) p->PrepareSort();

  const auto part = [](const std::unique_ptr<GeomObject> &o, int i) { return static_cast<GeomObjectPart *>(o->GetPart(i)); };
  EXPECT_EQ(part(a, 0)->m_SortKey, part(b, 0)->m_SortKey);  // one device buffer, one group
  EXPECT_EQ(part(a, 0)->m_SortKey, part(a, 1)->m_SortKey);
  EXPECT_EQ(part(c, 0)->m_SortKey, part(d, 0)->m_SortKey);
  EXPECT_NE(part(a, 0)->m_SortKey, part(c, 0)->m_SortKey);
  // Buffer keys must stay from OpaqueGroup up to just below TransparentGroup, or opaque parts
  // would mix with the glass.
  EXPECT_GT(part(a, 0)->m_SortKey, GeomObjectPart::OpaqueGroup - 1);
  EXPECT_LT(part(c, 0)->m_SortKey, GeomObjectPart::TransparentGroup);
  EXPECT_EQ(part(farGlass, 0)->m_SortKey, GeomObjectPart::TransparentGroup);
  EXPECT_FLOAT_EQ(part(a, 0)->m_DistanceKey, 10.0f);
  // The mesh index adds 0.0001 per step, which keeps the parts of one object in mesh order
  // although their distance is equal.
  EXPECT_FLOAT_EQ(part(a, 1)->m_DistanceKey, 10.0001f);
  // Negated, so that the same ascending sort puts the far glass first: -40 comes before -3.
  EXPECT_FLOAT_EQ(part(farGlass, 0)->m_DistanceKey, -40.0f);

  // The group of an opaque part is kept once computed, even when its buffer changes.
  const int32_t keyOfA = part(a, 0)->m_SortKey;
  a->m_Meshes[0]->SetBufferUsage(D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY);
  part(a, 0)->PrepareSort();
  EXPECT_EQ(part(a, 0)->m_SortKey, keyOfA);

  std::sort(parts.begin(), parts.end(), RenderQueue::ComparePartsLess);
  std::vector<std::string> order;
  for (RenderQueueObjectPart *p : parts)
    order.push_back(static_cast<GeomObjectPart *>(p)->m_Owner->m_Name + std::to_string(static_cast<GeomObjectPart *>(p)->m_MeshIndex));
  // Opaque groups in group order, near to far within each; then the glass far to near.
  const std::vector<std::string> byBuffer = {"A0", "A1", "B0"}, dynamic = {"C0", "D0"};
  std::vector<std::string> expected;
  // Which of the two buffers gets the lower key is not fixed, so the expected order is taken from
  // the keys themselves.
  if (part(a, 1)->m_SortKey < part(c, 0)->m_SortKey) {
    expected = byBuffer;
    expected.insert(expected.end(), dynamic.begin(), dynamic.end());
  } else {
    expected = dynamic;
    expected.insert(expected.end(), byBuffer.begin(), byBuffer.end());
  }
  expected.push_back("FarGlass0");
  expected.push_back("NearGlass0");
  EXPECT_EQ(order, expected);
}

// The two recursive walks differ at an object of another kind. SetVisible stops at Plain, so Below
// stays visible, while ClearAmbientOverride passes through Plain and reaches Below.
TEST_F(GeomObjectFixture, VisibilityAndAmbientWalksOverTheTree) {
  // Root -> Child -> Grandchild, and Root -> Plain (kind 3) -> Below.
  auto root = Make("Root", {});
  auto child = Make("Child", {});
  auto grandchild = Make("Grandchild", {});
  auto below = Make("Below", {});
  Object plain("Plain");
  Object::AttachTo(root.get(), child.get());
  Object::AttachTo(child.get(), grandchild.get());
  Object::AttachTo(root.get(), &plain);
  Object::AttachTo(&plain, below.get());
  for (GeomObject *o : {root.get(), child.get(), grandchild.get(), below.get()}) o->m_AmbientOverride = true;

  // With false as the second argument the change stays on the object itself.
  child->SetVisible(false, false);
  EXPECT_FALSE(child->IsVisible());
  EXPECT_TRUE(grandchild->IsVisible());
  root->SetVisible(false, true);
  EXPECT_FALSE(root->IsVisible());
  EXPECT_FALSE(grandchild->IsVisible());
  EXPECT_TRUE(below->IsVisible());  // under an object of another kind

  child->ClearAmbientOverride(false);
  EXPECT_FALSE(child->m_AmbientOverride);
  EXPECT_TRUE(grandchild->m_AmbientOverride);
  root->ClearAmbientOverride(true);
  for (GeomObject *o : {root.get(), grandchild.get(), below.get()}) EXPECT_FALSE(o->m_AmbientOverride) << o->m_Name;
}

// With no meshes the bounds stay inverted, the minimum at FLT_MAX and the maximum at -FLT_MAX, so
// merging them with real bounds changes nothing. Callers must expect this for an empty object.
TEST_F(GeomObjectFixture, BoundsOverMeshesAndChildren) {
  auto empty = Make("Empty", {});
  EXPECT_EQ(empty->GetLocalBoundsMin(), D3DXVECTOR3(FLT_MAX, FLT_MAX, FLT_MAX));
  EXPECT_EQ(empty->GetLocalBoundsMax(), D3DXVECTOR3(-FLT_MAX, -FLT_MAX, -FLT_MAX));
  EXPECT_EQ(empty->m_LocalBoundsMin, D3DXVECTOR3(FLT_MAX, FLT_MAX, FLT_MAX));
  EXPECT_EQ(empty->GetWorldBoundsMax(true), D3DXVECTOR3(-FLT_MAX, -FLT_MAX, -FLT_MAX));

  auto parent = Make("Parent", {BoxRecord({0, 0, 0}, {1, 1, 1}), BoxRecord({-2, 0, 0}, {0, 3, 1})});
  auto child = Make("Child", {BoxRecord({0, 0, 0}, {1, 1, 1})});
  Object::AttachTo(parent.get(), child.get());
  EXPECT_EQ(parent->m_LocalBoundsMin, D3DXVECTOR3(-2, 0, 0));
  EXPECT_EQ(parent->m_LocalBoundsMax, D3DXVECTOR3(1, 3, 1));
  D3DXMatrixTranslation(&parent->m_WorldMatrix, 10, 0, 0);
  // This is already a world matrix, so the parent's shift of 10 is not added: the child covers x
  // from 0 to 1 and z from 50 to 51.
  D3DXMatrixTranslation(&child->m_WorldMatrix, 0, 0, 50);
  EXPECT_EQ(parent->GetWorldBoundsMin(false), D3DXVECTOR3(8, 0, 0));
  EXPECT_EQ(parent->GetWorldBoundsMax(false), D3DXVECTOR3(11, 3, 1));
  // Merges the parent's x range of 8..11 with the child's 0..1, which is why the minimum falls
  // back to 0.
  EXPECT_EQ(parent->GetWorldBoundsMin(true), D3DXVECTOR3(0, 0, 0));
  EXPECT_EQ(parent->GetWorldBoundsMax(true), D3DXVECTOR3(11, 3, 51));
  // A single mesh is bounded on its own: its x range of -2..0 shifted by 10 gives 8..10.
  EXPECT_EQ(parent->m_Meshes[1]->GetBoundingMin(parent->m_WorldMatrix), D3DXVECTOR3(8, 0, 0));
  EXPECT_EQ(parent->m_Meshes[1]->GetBoundingMax(parent->m_WorldMatrix), D3DXVECTOR3(10, 3, 1));
}

// The suffix goes on object names and material names alike. A suffixed material that already
// exists is used as it stands, as with Leaf_2; otherwise it is created once and shared, so both
// copies of Bark point to the same Bark_2.
TEST_F(GeomObjectFixture, CloneCopiesTheSubtreeWithSuffixedMaterials) {
  m_Links.scene.AddMaterial("Bark");
  FakeMaterial *existing = m_Links.scene.AddMaterial("Leaf_2");
  existing->transparent = true;
  auto holder = Make("Holder", {});
  auto tree = Make("Tree", {BoxRecord({0, 0, 0}, {1, 1, 1}, "Bark"), BoxRecord({0, 0, 0}, {1, 1, 1}, "Leaf")});
  auto branch = Make("Branch", {BoxRecord({0, 0, 0}, {1, 1, 1}, "Bark")});
  Object::AttachTo(holder.get(), tree.get());
  Object::AttachTo(tree.get(), branch.get());
  tree->m_ZWriteEnable = 0;
  tree->m_DebugFlags = 9;

  GeomObject *copy = tree->Clone("_2", m_Links.SceneLink(), nullptr, true, true, true);
  // Clone returns a bare pointer that the caller must own.
  std::unique_ptr<GeomObject> owned(copy);
  EXPECT_EQ(copy->m_Name, "Tree_2");
  EXPECT_EQ(copy->m_ZWriteEnable, 0u);
  EXPECT_EQ(copy->m_DebugFlags, 9u);
  EXPECT_EQ(copy->m_Parent, holder.get());  // no parent given: the source's
  ASSERT_EQ(copy->m_Children.size(), 1u);
  // The copied child needs an owner of its own, since the parent's list does not delete it.
  // Declared later, it is destroyed before its parent.
  std::unique_ptr<GeomObject> branchCopy(static_cast<GeomObject *>(copy->m_Children[0]));
  EXPECT_EQ(branchCopy->m_Name, "Branch_2");
  ASSERT_EQ(copy->m_Meshes.size(), 2u);
  EXPECT_NE(copy->m_Meshes[0].Get(), tree->m_Meshes[0].Get());
  EXPECT_NE(copy->m_Meshes[0]->m_VertexBuffer, tree->m_Meshes[0]->m_VertexBuffer);
  EXPECT_EQ(copy->m_Meshes[1]->m_Owner, copy);
  EXPECT_EQ(copy->m_Meshes[1]->m_Index, 1u);
  EXPECT_EQ(AsFake(copy->m_Meshes[0]->m_Material)->name, "Bark_2");
  EXPECT_EQ(m_Links.scene.materials.count("Bark_2"), 1u);
  EXPECT_EQ(AsFake(copy->m_Meshes[1]->m_Material), existing);  // already in the table
  // Transparency follows the material found under the new name: Leaf_2 was made transparent above.
  EXPECT_TRUE(copy->m_Meshes[1]->m_Transparent);
  EXPECT_EQ(AsFake(branchCopy->m_Meshes[0]->m_Material), AsFake(copy->m_Meshes[0]->m_Material));
  // Children are added to the scene before their parent.
  EXPECT_EQ(m_Links.scene.added, (std::vector<Object *>{branchCopy.get(), copy}));
  // The part count comes from the meshes, while the parts themselves are not copied and do not
  // exist until GetPart asks for them.
  EXPECT_TRUE(copy->GetPartCount() == 2 && copy->m_Parts.empty());

  // Without mesh cloning the meshes share the source's buffers.
  std::unique_ptr<GeomObject> shallow(tree->Clone("_3", nullptr, holder.get(), false, false, false));
  // The holder was passed in, yet with these flags the copy is left without a parent.
  EXPECT_EQ(shallow->m_Parent, nullptr);
  // The mesh objects are still separate, so just the buffer behind them is shared.
  EXPECT_EQ(shallow->m_Meshes[0]->m_VertexBuffer, tree->m_Meshes[0]->m_VertexBuffer);
  EXPECT_NE(shallow->m_Meshes[0].Get(), tree->m_Meshes[0].Get());
  EXPECT_TRUE(shallow->m_Children.empty());
}

TEST_F(GeomObjectFixture, OccludersLeaveTheirSetWhenUnfrozenOrDestroyed) {
  // Declared before the objects so that it outlives them: an occluder's destructor reaches back
  // into the set.
  OccluderSet set;
  auto wall = Make("WallOccluder", {BoxRecord({0, 0, 0}, {4, 4, 0})});
  auto door = Make("DoorOccluder", {BoxRecord({0, 0, 0}, {1, 2, 0})});
  for (GeomObject *o : {wall.get(), door.get()}) {
    const Mesh &mesh = *o->m_Meshes[0];
    set.AddOccluder(o, mesh.m_VertexData->data(), mesh.m_VertexCount, mesh.m_Stride);
    // The set does not fill in these fields here. The object needs the pointer and the flag to
    // find its way out of the set later.
    o->m_OccluderManager = &set;
    o->m_IsOccluder = true;
    o->m_Static = true;
  }
  ASSERT_EQ(set.GetOccluders().size(), 2u);
  // Unfreezing clears both flags and removes this object's entry alone; the door stays listed.
  wall->Unfreeze();
  EXPECT_FALSE(wall->m_IsOccluder);
  EXPECT_FALSE(wall->m_Static);
  ASSERT_EQ(set.GetOccluders().size(), 1u);
  EXPECT_EQ(set.GetOccluders()[0].object, door.get());
  door.reset();
  EXPECT_TRUE(set.GetOccluders().empty());
}

TEST_F(GeomObjectFixture, EveryObjectIsListedAsInformationWhileItLives) {
  auto &list = Font::Instance()->m_ObjectInfos;
  // The list belongs to the shared default font and may already hold entries, so the test compares
  // against this count instead of zero.
  const std::size_t before = list.size();
  {
    auto a = Make("A", {BoxRecord({0, 0, 0}, {1, 1, 1})});
    // An object built from just a name is listed too, not only one built from a record.
    GeomObject b("B");
    EXPECT_EQ(list.size(), before + 2);
    EXPECT_TRUE(a->m_Enabled);
    // The list holds pointers to this base, so the search below needs the converted pointer.
    CObjectInformation *info = a.get();
    EXPECT_STREQ(info->GetName(), "A");
    EXPECT_EQ(info->GetVertexCount(), 8u);
    EXPECT_EQ(info->GetFaceCount(), 12u);
    EXPECT_EQ(std::count(list.begin(), list.end(), info), 1);
  }
  // Both destructors have run by now, so no pointer to a dead object may remain in the list.
  EXPECT_EQ(list.size(), before);
}

}  // namespace
