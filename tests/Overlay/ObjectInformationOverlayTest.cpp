/*
 * Drives object picking and the information overlay through the shared Font instance and checks
 * the selection, the debug flags and the console lines that come out. Test objects answer a pick
 * with a fixed distance, so the screen column of a click decides which objects compete and in what
 * order. Selection, cycle index, camera frame and console outlive a single test, so the fixture
 * resets them around each one. The last test needs no device and checks two text helpers alone.
 */
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "DeviceFixture.h"
#include "Geometry/GeometryTestSupport.h"

#include "Engine/Graphics/DebugInfo.h"
#include "Engine/Graphics/Font.h"
#include "Engine/Graphics/GeomObject.h"
#include "Engine/Graphics/Material.h"
#include "Engine/Graphics/Mesh.h"
#include "Engine/Graphics/ObjectInformationText.h"
#include "Engine/Scene/SimpleCamera.h"

namespace {

// A scene object hit at the given screen columns, at a fixed distance along the ray.
class PickableObject : public GeomObject {
public:
  PickableObject(const std::string &name, float distance, std::set<int> columns)
      : GeomObject(name), m_Distance(distance), m_Columns(std::move(columns)) {}
  // Only the column decides a hit and the row is ignored. The distance is written on a hit alone;
  // a miss leaves the caller's value untouched.
  bool PickAtScreenPoint(int x, int, float *distance) override {
    if (!m_Columns.count(x)) return false;
    *distance = m_Distance;
    return true;
  }
  float m_Distance;
  std::set<int> m_Columns;
};

class ObjectInformationOverlayTest : public DeviceTest {
protected:
  void SetUp() override {
    DeviceTest::SetUp();
    // The font is one shared instance, so a selection or cycle index left by another test would
    // change which object the first click picks. An index of -1 goes with no selection.
    m_Font = Font::Instance();
    m_Font->SetSelectedObject(nullptr);
    m_Font->m_SelectedIndex = -1;
    m_Font->m_PickX = m_Font->m_PickY = 0;
    CDebugInfo::Instance()->Clear();
  }
  void TearDown() override {
    m_Font->SetSelectedObject(nullptr);
    m_Font->m_Camera = CameraFrame();
    CDebugInfo::Instance()->Clear();
    DeviceTest::TearDown();
  }
  CObjectInformation *Selected() { return m_Font->GetSelectedObject(); }
  static const std::vector<std::string> &Console() { return CDebugInfo::Instance()->ConsoleLines(); }

  Font *m_Font = nullptr;
};

TEST_F(ObjectInformationOverlayTest, ClicksCycleFromTheNearestToTheFarthest) {
  // Column 10 is hit by near at 5 and far at 9, column 20 by nearest at 2 and near at 5. The
  // objects are created out of distance order, so the expected order cannot come from the order of
  // creation.
  PickableObject far("Far", 9, {10}), near("Near", 5, {10, 20}), nearest("Nearest", 2, {20});
  PickableObject behind("Behind", -3, {10}), on("On", 0, {10});  // hits at or behind the eye do not count
  m_Font->PickObject(0, 50, 50);  // empty space
  EXPECT_EQ(Selected(), nullptr);

  const std::vector<GeomObject *> expected = {&near, &far, &near};
  for (GeomObject *object : expected) {
    m_Font->PickObject(0, 10, 10);
    ASSERT_EQ(Selected(), object);
    // Selecting sets the low six debug flags, and the mask keeps the test independent of higher
    // bits. The object that lost the selection must have them cleared, or both would be marked.
    EXPECT_EQ(object->m_DebugFlags & 0x3F, 0x3Fu);
    GeomObject *other = object == &near ? static_cast<GeomObject *>(&far) : &near;
    EXPECT_EQ(other->m_DebugFlags & 0x3F, 0u);
  }
  // Empty space keeps the selection.
  m_Font->PickObject(0, 50, 50);
  EXPECT_EQ(Selected(), &near);
  EXPECT_EQ(near.m_DebugFlags & 0x3F, 0x3Fu);
  // Elsewhere the cycle starts again at the nearest object there.
  m_Font->PickObject(0, 20, 10);
  EXPECT_EQ(Selected(), &nearest);
  EXPECT_EQ(near.m_DebugFlags & 0x3F, 0u);
  m_Font->PickObject(0, 20, 10);
  EXPECT_EQ(Selected(), &near);
  // Objects that are switched off are not asked.
  near.m_Enabled = false;
  m_Font->PickObject(0, 20, 10);
  EXPECT_EQ(Selected(), &nearest);
  near.m_Enabled = true;
}

TEST_F(ObjectInformationOverlayTest, ALoneObjectIsSelectedAndLetGoInTurn) {
  PickableObject lone("Lone", 4, {7});
  // With a single candidate there is nothing to cycle to, so the second click clears the selection
  // and the third selects the object again.
  for (bool selected : {true, false, true}) {
    m_Font->PickObject(0, 7, 7);
    EXPECT_EQ(Selected(), selected ? &lone : nullptr);
    EXPECT_EQ(lone.m_DebugFlags & 0x3F, selected ? 0x3Fu : 0u);
  }
  m_Font->PickObject(2, 7, 7);  // another mode does nothing
  EXPECT_EQ(Selected(), &lone);
}

TEST_F(ObjectInformationOverlayTest, DestroyingTheSelectedObjectClearsTheSelection) {
  PickableObject stays("Stays", 8, {3});
  {
    PickableObject goes("Goes", 2, {3});
    m_Font->PickObject(0, 3, 3);
    ASSERT_EQ(Selected(), &goes);
  }
  EXPECT_EQ(Selected(), nullptr);
  EXPECT_EQ(m_Font->m_SelectedIndex, -1);
  // Later picks and selections reach only living objects.
  m_Font->PickObject(0, 3, 3);
  EXPECT_EQ(Selected(), &stays);
  m_Font->SetSelectedObject(nullptr);
  EXPECT_EQ(stays.m_DebugFlags & 0x3F, 0u);

  // An earlier entry leaving keeps the cycle on the same object: the next click goes on to the farther one.
  auto before = std::make_unique<PickableObject>("Before", 1, std::set<int>{});
  // Before has no columns and is never a candidate; it matters only as an earlier entry that goes
  // away while first is selected.
  PickableObject first("First", 1, {4}), second("Second", 2, {4});
  m_Font->PickObject(0, 4, 4);
  ASSERT_EQ(Selected(), &first);
  before.reset();
  m_Font->PickObject(0, 4, 4);
  EXPECT_EQ(Selected(), &second);
}

TEST_F(ObjectInformationOverlayTest, ModeOneTurnsTheVisibilityOverWithTheChildren) {
  m_Font->PickObject(1, 0, 0);  // nothing selected: nothing happens
  PickableObject parent("Parent", 1, {1});
  GeomObject child("Child");
  Object::AttachTo(&parent, &child);
  m_Font->SetSelectedObject(&parent);
  m_Font->PickObject(1, 0, 0);
  EXPECT_FALSE(parent.m_Visible);
  EXPECT_FALSE(child.m_Visible);
  m_Font->PickObject(1, 0, 0);
  EXPECT_TRUE(parent.m_Visible);
  EXPECT_TRUE(child.m_Visible);
  // The link is undone while both objects are still alive, since they are locals that leave scope
  // right after.
  parent.RemoveChild(&child);
}

TEST_F(ObjectInformationOverlayTest, TheDescriptionGoesToTheConsoleAsLiteralText) {
  m_Font->ShowObjectInformation();  // nothing selected
  EXPECT_TRUE(Console().empty());

  GeometryTest::StandIns links;
  // The percent signs in the names would change or break the output if a step used the text as a
  // printf format, so the expected lines repeat them unchanged.
  GeomObject parent("Root%s");
  GeomObject object(GeometryTest::ObjectRecord("Lamp %d%%", {{0, {GeometryTest::MeshRecord(GeometryTest::Quad(), GeometryTest::QuadIndices())}}}),
                    links.SceneLink());
  ASSERT_EQ(object.m_Meshes.size(), 1u);
  object.m_Meshes[0]->m_Material = nullptr;  // a part without material
  Object::AttachTo(&parent, &object);
  // The offset 3, 4, 0 is 5 long, which is the distance expected below from a camera left at its
  // default place.
  object.m_WorldMatrix._41 = 3;
  object.m_WorldMatrix._42 = 4;
  m_Font->SetSelectedObject(&object);

  CSimpleCamera camera("Camera");
  m_Font->SetCamera(nullptr);
  const CameraFrame frame = camera.GetFrame();
  m_Font->SetCamera(&frame);
  m_Font->ShowObjectInformation();
  const std::vector<std::string> &lines = Console();
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[0], "Object: Lamp %d%%");
  EXPECT_EQ(lines[1], "Position: 3.000000, 4.000000, 0.000000");
  // rfind with start position 0 matches only at the beginning, so the label is fixed and the time
  // value left open.
  EXPECT_EQ(lines[2].rfind("Animation time: ", 0), 0u);
  EXPECT_EQ(lines[3], "Distance from camera: 5.000000");
  EXPECT_EQ(lines[4], "Parent: Root%s");
  EXPECT_EQ(lines[5], "Visible: true");
  // Without a material: the mesh line, the format line, the mesh line closed.
  EXPECT_EQ(lines[6], "Mesh 0: [faces: 2   vertices: 4");
  EXPECT_EQ(lines[7], "   format: S: POSITION NORMAL TEXCOORD0(2) \n");
  EXPECT_EQ(lines[8], "Mesh 0: [faces: 2   vertices: 4]");
  parent.RemoveChild(&object);
  m_Font->SetSelectedObject(nullptr);
}

TEST_F(ObjectInformationOverlayTest, APartWithAMaterialNamesItsMapsEffectColoursAndMetadata) {
  GeomObject object(GeometryTest::ObjectRecord("Tree", {{0, {GeometryTest::MeshRecord(GeometryTest::Quad(), GeometryTest::QuadIndices())}}}),
                    nullptr);
  ASSERT_EQ(object.m_Meshes.size(), 1u);
  Material material;
  material.name = "Bark%n";
  material.colours.Diffuse = {1, 0.5f, 0, 1};
  material.colours.Ambient = {0, 0.75f, 0, 0.5f};
  material.colours.Specular = {0.25f, 0.25f, 0.25f, 0};
  material.metadata = nlohmann::json::parse("{\"Mix\": \"m\u00fcde 100%\"}");
  material.effect.mapTable[MaterialEffect::RowBump].loaded = true;
  material.effect.mapTable[MaterialEffect::RowDiffuse].loaded = true;
  material.effect.mapTable[MaterialEffect::RowDiffuseAlpha].loaded = true;
  object.m_Meshes[0]->m_Material = &material;
  m_Font->SetSelectedObject(&object);
  m_Font->ShowObjectInformation();
  const std::vector<std::string> &lines = Console();
  ASSERT_GE(lines.size(), 5u);
  const std::vector<std::string> mesh(lines.end() - 5, lines.end());
  EXPECT_EQ(mesh[0], "Mesh 0: [faces: 2   vertices: 4   material: Bark%n   maps: DBDa");
  EXPECT_EQ(mesh[1], "   effect: " + material.effect.GetName());
  EXPECT_EQ(mesh[2], "   format: S: POSITION NORMAL TEXCOORD0(2) \n");
  EXPECT_EQ(mesh[3], "   material props: (D 1.00 0.50 0.00 1.00, A 0.00 0.75 0.00 0.50, S 0.25 0.25 0.25 0.00)");
  // The literal is split after \xBC because a hex escape takes all hex digits that follow and
  // would swallow the d and e. The metadata is written compactly, without the space after the
  // colon, and the accented letter comes out as two UTF-8 bytes.
  EXPECT_EQ(mesh[4], "   metadata: {\"Mix\":\"m\xC3\xBC" "de 100%\"}]");
  // The material is declared after the object and so destroyed first; clearing the pointer keeps
  // the mesh from referring to it after that.
  object.m_Meshes[0]->m_Material = nullptr;
  m_Font->SetSelectedObject(nullptr);
}

TEST(ObjectInformationText, VertexFormatsAndColours) {
  struct Case {
    DWORD fvf;
    bool tangents, skinned;
    const char *text;
  } cases[] = {
      {D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, false, false, "S: POSITION NORMAL TEXCOORD0(2) "},
      {D3DFVF_XYZRHW | D3DFVF_DIFFUSE, false, false, "S: POSITION_RHW COLOR0 "},
      {D3DFVF_XYZW | D3DFVF_SPECULAR, false, false, "S: POSITION_W COLOR1 "},
      {D3DFVF_XYZB4 | D3DFVF_TEX2 | D3DFVF_TEXCOORDSIZE3(1), false, true,
       "S: POSITION_B4 TEXCOORD0(2) TEXCOORD1(3)  S: TEXCOORD0(3) BLENDINDICES "},
      {D3DFVF_XYZB1 | D3DFVF_TEX3 | D3DFVF_TEXCOORDSIZE4(0) | D3DFVF_TEXCOORDSIZE1(2), true, false,
       "S: POSITION_B1 TEXCOORD0(4) TEXCOORD1(2) TEXCOORD2(1)  S: TANGENT BINORMAL "},
      {0, false, false, "S: "},
  };
  // In the XYZB4 case the size flag names set 1 only, so set 0 keeps the default of two values and
  // set 1 gets three. Tangents or skinning add a second part that starts with its own "S:".
  for (const Case &c : cases) EXPECT_EQ(DescribeVertexFormat(c.fvf, c.tangents, c.skinned), c.text) << c.fvf;
  // Two decimals are kept with rounding, so 0.126 becomes 0.13.
  EXPECT_EQ(FormatColor(D3DCOLORVALUE{1.0f, 0.5f, 0.126f, 0.0f}), "1.00 0.50 0.13 0.00");
}

}  // namespace
