// The units: found in a generated pack with an owl and a cat, seated by "AllowedPositions.txt" at the places
// used least often, animated once a frame, and gone without a trace when the manager goes.
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "../Graphics/DeviceFixture.h"
#include "../Support/TempDir.h"
#include "CreatureTestSupport.h"
#include "Engine/Graphics/GeomObject.h"
#include "Engine/Graphics/Material.h"
#include "Engine/Graphics/Mesh.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Storage/DiskStorage.h"
#include "Engine/Storage/MainStorage.h"
#include "Engine/Tuning/TuningControl.h"
#include "Show/Creatures/EarAnimation.h"
#include "Show/Creatures/EyelidAnimation.h"
#include "Show/Creatures/ModifierLink.h"
#include "Show/Creatures/OwlIdleAnimation.h"
#include "Show/Creatures/TailAnimation.h"
#include "Show/Creatures/UnitManager.h"

using namespace CreatureTest;
using GlenUnits::Unit;
using GlenUnits::UnitManager;

namespace {

// The test's folder (with the generated pack) and a private folder for the positions file, behind the
// program's resources.
class UnitTest : public DeviceTest {
protected:
  // The storages must be in place before the scene is loaded through them, and the tree is updated
  // once so that the markers have world matrices. The log is reset after loading, so a test's log
  // checks see only what the test itself causes.
  void SetUp() override {
    DeviceTest::SetUp();
    m_Packs.SetDirectory(".");
    // A folder per test: an "AllowedPositions.txt" written by one test is not found by the next.
    m_Tables.SetDirectory(m_Dir.Path());
    Storage::CMainStorage::Instance()->AddStorage(&m_Packs, false);
    Storage::CMainStorage::Instance()->AddStorage(&m_Tables, false);
    m_Scene = std::make_unique<Scene>(nullptr);
    m_Scene->LoadSceneFile("packs/UNITS.SSS", nullptr);
    m_Scene->m_Root->Update();
    m_Log.Reset();
    std::srand(1);
  }
  // The scene goes first, while the device and the storages are still there. Leaving it to the
  // fixture's destructor would release it after DeviceTest::TearDown.
  void TearDown() override {
    m_Scene.reset();
    Storage::CMainStorage::Instance()->RemoveStorage(&m_Tables);
    Storage::CMainStorage::Instance()->RemoveStorage(&m_Packs);
    DeviceTest::TearDown();
  }

  Object *Find(const std::string &name) { return m_Scene->FindObject(name, Object::TypeObject); }
  // The cast is unchecked, so the name must belong to a geometry object.
  GeomObject *Geom(const std::string &name) { return static_cast<GeomObject *>(Find(name)); }
  // Keeps the order of the unit's own list, because tests check that order as well as the names.
  static std::vector<std::string> SeatNames(const Unit &unit) {
    std::vector<std::string> names;
    for (const GlenUnits::Seat &seat : unit.positions) names.push_back(seat.marker->m_Name);
    return names;
  }

  TempDir m_Dir;
  Storage::CDiskStorage m_Packs, m_Tables;
  std::unique_ptr<Scene> m_Scene;
  TuningControl m_Tuning;
};

}  // namespace

TEST(TrimWhitespace, RemovesEveryBlankAtBothEnds) {
  // Text of nothing but blanks shrinks to an empty string, and blanks inside the text stay.
  const std::pair<std::string, std::string> cases[] = {
      {"  [Camera01] \r", "[Camera01]"}, {"\t\v\f name \n", "name"}, {" \t\r\n", ""}, {"", ""},
      {"a b", "a b"},
  };
  for (const auto &[text, trimmed] : cases) EXPECT_EQ(GlenUnits::TrimWhitespace(text), trimmed) << text;
}

TEST_F(UnitTest, OwlAndCatAreFoundWithTheirSeatsBonesAndAnimations) {
  UnitManager manager;
  manager.Init(*m_Scene, m_Tuning);
  // The order is fixed too, owl before cat; other tests rely on it when they index units[0] and
  // units[1].
  ASSERT_EQ(manager.units.size(), 2u);
  const Unit &owl = manager.units[0], &cat = manager.units[1];
  EXPECT_EQ(owl.name, "Owl");
  EXPECT_EQ(cat.name, "Cat");
  EXPECT_EQ(owl.rootObject, Find("Owl_dummy"));
  EXPECT_EQ(owl.armature, Find("Owl_armature"));
  EXPECT_EQ(cat.mesh, Find("Cat_mesh"));
  // In name order, "10" before "2"; a name with a letter after its number is no seat.
  EXPECT_EQ(SeatNames(owl), (std::vector<std::string>{"Owl_position_dummy_1", "Owl_position_dummy_10",
                                                      "Owl_position_dummy_2"}));
  EXPECT_EQ(SeatNames(cat), (std::vector<std::string>{"Cat_position_dummy_1", "Cat_position_dummy_2"}));
  EXPECT_EQ(owl.currentPosition, nullptr);

  // Eyelids and idle for the owl; the cat adds the left ear, the right ear, the belly and the tail.
  ASSERT_EQ(owl.animations.size(), 2u);
  // The places in this list matter: other tests cast animations[0] to the eyelids and
  // animations[5] to the tail without a check.
  EXPECT_NE(dynamic_cast<GlenUnits::EyelidAnimation *>(owl.animations[0].get()), nullptr);
  EXPECT_NE(dynamic_cast<GlenUnits::OwlIdleAnimation *>(owl.animations[1].get()), nullptr);
  ASSERT_EQ(cat.animations.size(), 6u);
  auto *left = dynamic_cast<GlenUnits::EarAnimation *>(cat.animations[2].get());
  auto *right = dynamic_cast<GlenUnits::EarAnimation *>(cat.animations[3].get());
  ASSERT_TRUE(left && right);
  EXPECT_TRUE(left->isLeft);
  EXPECT_FALSE(right->isLeft);
  auto *tail = dynamic_cast<GlenUnits::TailAnimation *>(cat.animations[5].get());
  ASSERT_NE(tail, nullptr);
  ASSERT_EQ(tail->bones.size(), 6u);
  EXPECT_EQ(tail->bones.front()->m_Name, "Cat_armature_Tail_1");
  // All six bones are found, but only four are active, because no tuning file is loaded here and
  // numBones keeps its built-in value.
  EXPECT_EQ(tail->activeBones.size(), 4u);

  // The bones carry links to the animations: the lids, ears, belly and spines.
  const std::map<std::string, std::size_t> links = {
      {"Owl_armature_Eyelid_top_L", 1}, {"Owl_armature_Eyelid_bottom_R", 1}, {"Owl_armature_Spine_1", 1},
      {"Owl_armature_Spine_2", 1},      {"Cat_armature_Left_Ear", 1},        {"Cat_armature_Belly", 1},
      {"Cat_armature_Spine", 1},        {"Cat_armature_Tail_6", 1},          {"Cat_armature_TailBase", 0},
      {"Cat_armature_Eyelid_top", 1},
  };
  // Exact counts, so a bone linked twice fails as surely as one not linked.
  // "Cat_armature_TailBase" must stay without a link though it belongs to the tail by name.
  for (const auto &[name, count] : links) EXPECT_EQ(Find(name)->m_Modifiers.size(), count) << name;
  // The head bone, the view marker's parent, runs the head modifier.
  ASSERT_NE(cat.headModifier, nullptr);
  EXPECT_EQ(cat.headModifier->viewObject, Find("Cat_viewdirection_dummy"));
  EXPECT_TRUE(cat.headModifier->hasViewObject);
  ASSERT_EQ(Find("Cat_armature_Head")->m_Modifiers.size(), 1u);
  EXPECT_EQ(Find("Cat_armature_Head")->m_Modifiers[0]->GetName(), "Undefined");

  // The bodies skin on the graphics card with the skinning effect.
  for (const Unit *unit : {&owl, &cat}) {
    SCOPED_TRACE(unit->name);
    ASSERT_FALSE(unit->mesh->m_Meshes.empty());
    for (const TRefPtr<Mesh> &mesh : unit->mesh->m_Meshes) {
      EXPECT_TRUE(mesh->m_Skinned);
      EXPECT_TRUE(mesh->m_BoneInfoBuffer);
      // Bones can carry vertices away from where the mesh itself stands, so a visibility test on
      // the mesh's own bounds could drop a body that is in view.
      EXPECT_FALSE(mesh->m_FrustumTestEnabled);
      ASSERT_NE(mesh->m_Material, nullptr);
      EXPECT_EQ(mesh->m_Material->effect.pattern, "DiffuseSkin");
      EXPECT_EQ(mesh->m_Material->effect.GetName(), "DiffuseSkin");
    }
  }
  EXPECT_FALSE(m_Log.Has("is left out"));
}

TEST_F(UnitTest, AUnitWithMissingObjectsIsLeftOutWithWhatIsMissingAndNothingElseIs) {
  UnitManager manager;
  EXPECT_FALSE(manager.AddUnit(*m_Scene, "Fox"));
  // All that is missing comes in one message, the seats last and as a name pattern. The expected
  // text runs to the line end, so an extra name after the seats would fail.
  EXPECT_TRUE(m_Log.Has("Unit \"Fox\" is left out: the scene has no \"Fox_dummy\", \"Fox_armature\", \"Fox_mesh\", "
                        "seats \"Fox_position_dummy_<number>\"\n"))
      << m_Log.Text();
  // The cat without its armature: only that is named.
  Object *armature = Find("Cat_armature");
  // Only the name is taken out of the scene's table, so lookups miss it while the object lives on
  // and can be put back below.
  m_Scene->m_Objects.erase("Cat_armature");
  EXPECT_FALSE(manager.AddUnit(*m_Scene, "Cat"));
  EXPECT_TRUE(m_Log.Has("Unit \"Cat\" is left out: the scene has no \"Cat_armature\"\n")) << m_Log.Text();
  m_Scene->m_Objects["Cat_armature"] = armature;
  // A refused unit leaves no trace on the objects that were found, and the manager can still take
  // the next unit.
  EXPECT_TRUE(armature->m_Modifiers.empty());
  EXPECT_TRUE(manager.AddUnit(*m_Scene, "Owl"));
  ASSERT_EQ(manager.units.size(), 1u);
  EXPECT_EQ(manager.units[0].name, "Owl");
}

TEST_F(UnitTest, WithoutAViewMarkerTheUnitHasNoHeadModifierButItsAnimations) {
  Object *marker = Find("Owl_viewdirection_dummy");
  m_Scene->m_Objects.erase("Owl_viewdirection_dummy");
  UnitManager manager;
  const bool added = manager.AddUnit(*m_Scene, "Owl");
  // Put back before the assertion, because a failing ASSERT returns from the test at once and
  // would leave the scene without its marker.
  m_Scene->m_Objects["Owl_viewdirection_dummy"] = marker;
  ASSERT_TRUE(added);
  EXPECT_EQ(manager.units[0].headModifier, nullptr);
  EXPECT_EQ(manager.units[0].animations.size(), 2u);
  EXPECT_TRUE(Find("Owl_armature_Head")->m_Modifiers.empty());
}

TEST_F(UnitTest, BothHeadsFollowOneSetOfValuesAndEachUnitItsOwn) {
  UnitManager manager;
  manager.Init(*m_Scene, m_Tuning);
  ASSERT_EQ(manager.units.size(), 2u);
  // Set after Init: a bound field follows later changes of its key, and this one key drives both
  // heads.
  SetTuning(m_Tuning, "Units.HeadRotation.RotationSpeedFactor", 0.3f);
  EXPECT_EQ(manager.units[0].headModifier->rotationSpeedFactor, 0.3f);
  EXPECT_EQ(manager.units[1].headModifier->rotationSpeedFactor, 0.3f);
  SetTuning(m_Tuning, "Units.Cat.Animations.Eyelids.Blink.TopEyelidAngle", -20.0f);
  auto &owlLids = static_cast<GlenUnits::EyelidAnimation &>(*manager.units[0].animations[0]);
  auto &catLids = static_cast<GlenUnits::EyelidAnimation &>(*manager.units[1].animations[0]);
  EXPECT_EQ(catLids.params[0].topAngle, -20.0f);
  // The owl keeps the built-in -60, as the key changed above carries the cat's name.
  EXPECT_EQ(owlLids.params[0].topAngle, -60.0f);
  // Init creates keys only for the animations a unit has, so the owl, which has no tail animation,
  // has no tail keys.
  EXPECT_TRUE(m_Tuning.Exists("Units.Cat.Animations.Tail.NumBones"));
  EXPECT_FALSE(m_Tuning.Exists("Units.Owl.Animations.Tail.NumBones"));
}

TEST_F(UnitTest, AllowedPositionsAreReadBySectionWithCommentsAndUnknownNamesSkipped) {
  // Mixes both line ends, blanks around names, a name before the first section and a name no
  // object bears. "[]" leads back to the section without a name, so "Owl_position_dummy_10" joins
  // "Owl_position_dummy_1" there.
  m_Dir.Write("AllowedPositions.txt",
              "# seats per camera\r\n"
              "Owl_position_dummy_1\r\n"
              "[CamFront]\r\n"
              "  Cat_position_dummy_1  \r\n"
              "\tOwl_position_dummy_2\n"
              "[ CamWide ]\n"
              "Cat_position_dummy_2\n"
              "[CamGhost]\n"
              "Nobody_here\n"
              "[]\n"
              "Owl_position_dummy_10\n"
              "#Cat_position_dummy_2\n");
  UnitManager manager;
  manager.LoadAllowedPositions(*m_Scene);
  // The markers are turned into names so that the result can be compared and printed. A camera
  // with an empty set adds no entry here, so CamGhost, whose only name is unknown, doesn't appear.
  std::map<std::string, std::set<std::string>> sections;
  for (const auto &[camera, markers] : manager.allowedPositions)
    for (Object *marker : markers) sections[camera].insert(marker->m_Name);
  const std::map<std::string, std::set<std::string>> expected = {
      {"", {"Owl_position_dummy_1", "Owl_position_dummy_10"}},
      {"CamFront", {"Cat_position_dummy_1", "Owl_position_dummy_2"}},
      {" CamWide ", {"Cat_position_dummy_2"}},
  };
  EXPECT_EQ(sections, expected);

  Object *front = Find("CamFront"), *wide = Find("CamWide");
  ASSERT_TRUE(front && wide);
  EXPECT_TRUE(manager.IsPositionAllowed(front, Find("Cat_position_dummy_1")));
  // Once a camera has a section, every seat not in it is refused.
  EXPECT_FALSE(manager.IsPositionAllowed(front, Find("Cat_position_dummy_2")));
  // The blanks inside the brackets stay part of the name: "CamWide" has no section and allows every place.
  EXPECT_TRUE(manager.IsPositionAllowed(wide, Find("Owl_position_dummy_1")));
  // Null is refused outright for either argument; it isn't treated like a camera without a
  // section.
  EXPECT_FALSE(manager.IsPositionAllowed(nullptr, Find("Owl_position_dummy_1")));
  EXPECT_FALSE(manager.IsPositionAllowed(front, nullptr));
}

TEST_F(UnitTest, WithoutThePositionsFileEveryPlaceIsAllowed) {
  UnitManager manager;
  manager.Init(*m_Scene, m_Tuning);
  // An empty table means no restriction, so a missing file costs a log line and nothing more.
  EXPECT_TRUE(manager.allowedPositions.empty());
  EXPECT_TRUE(m_Log.Has("Error: Failed to open strings file name \"AllowedPositions.txt\"."));
  std::set<std::string> chosen;
  for (unsigned seed = 1; seed <= 30; ++seed) {
    // A new manager each time starts all three seats at a count of zero, so every draw is among
    // all of them and thirty seeds together have to reach each one.
    UnitManager fresh;
    fresh.AddUnit(*m_Scene, "Owl");
    // Seeded after AddUnit and directly before the draw, so the choice depends on the seed alone.
    std::srand(seed);
    ASSERT_TRUE(fresh.PlaceUnit(fresh.units[0], Find("CamFront")));
    chosen.insert(fresh.units[0].currentPosition->m_Name);
  }
  EXPECT_EQ(chosen.size(), 3u);
}

TEST_F(UnitTest, PlacementTakesTheLeastUsedAllowedSeatAndShowsTheUnitThere) {
  UnitManager manager;
  ASSERT_TRUE(manager.AddUnit(*m_Scene, "Owl"));
  // A reference into the manager's list, good only as long as no further unit is added.
  Unit &owl = manager.units[0];
  // A fourth seat, and the owl hidden as the scene logic hides it.
  GeomObject *extra = new GeomObject("Owl_position_dummy_3");
  ASSERT_TRUE(m_Scene->AddObject(extra));
  D3DXMatrixTranslation(&extra->m_WorldMatrix, 7, 7, 0);
  // Seats are collected in AddUnit, so a marker that joins the scene later has to be entered by
  // hand.
  owl.positions.push_back({extra, 0});
  UnitManager::Show(owl, false);
  EXPECT_FALSE(Geom("Owl_mesh")->m_Visible);

  Object *camera = Find("CamFront");
  // A tie at 1 makes all four seats candidates.
  for (GlenUnits::Seat &seat : owl.positions) seat.useCount = 1;
  std::set<Object *> picked;
  for (unsigned seed = 1; seed <= 40; ++seed) {
    std::vector<GlenUnits::Seat> before = owl.positions;
    std::srand(seed);
    ASSERT_TRUE(manager.PlaceUnit(owl, camera));
    picked.insert(owl.currentPosition);
    // PlaceUnit raises the count of the seat it takes. Without putting the list back, that seat
    // would stand at 2 and drop out of the following draws.
    owl.positions = before;
  }
  EXPECT_EQ(picked.size(), 4u);

  // One seat used a second time: the next placement picks among the other three only.
  ASSERT_TRUE(manager.PlaceUnit(owl, camera));
  Object *twice = owl.currentPosition;
  // The chosen seat is also moved to the end of the list, so an index or reference into positions
  // doesn't name the same seat after a placement.
  EXPECT_EQ(owl.positions.back().marker, twice);
  EXPECT_EQ(owl.positions.back().useCount, 2u);
  for (unsigned seed = 1; seed <= 20; ++seed) {
    std::vector<GlenUnits::Seat> before = owl.positions;
    std::srand(seed);
    ASSERT_TRUE(manager.PlaceUnit(owl, camera));
    // The others still stand at 1 against its 2, so no seed may bring it up.
    EXPECT_NE(owl.currentPosition, twice);
    owl.positions = before;
  }

  // Placed: the root takes the marker's world matrix and the unit is shown.
  ASSERT_TRUE(manager.PlaceUnit(owl, camera));
  ExpectMatrixNear(owl.rootObject->m_LocalMatrix, owl.currentPosition->m_WorldMatrix);
  EXPECT_TRUE(owl.rootObject->m_Visible);
  EXPECT_TRUE(Geom("Owl_mesh")->m_Visible);
  EXPECT_TRUE(Geom("Owl_armature_Eyelid_top_L")->m_Visible);
  // PlaceUnit writes the root's local matrix; the update carries it through the tree before the
  // positions are compared.
  m_Scene->m_Root->Update();
  EXPECT_EQ(*owl.rootObject->GetPosition(), *owl.currentPosition->GetPosition());
}

TEST_F(UnitTest, PlacementUnderACameraThatListsNoneOfTheSeatsChangesNothing) {
  // Written before Init, which reads the file. CamFront lists one cat seat and no owl seat.
  m_Dir.Write("AllowedPositions.txt", "[CamFront]\nCat_position_dummy_1\n");
  UnitManager manager;
  manager.Init(*m_Scene, m_Tuning);
  Unit &owl = manager.units[0];
  const D3DXMATRIX before = owl.rootObject->m_LocalMatrix;
  EXPECT_FALSE(manager.PlaceUnit(owl, Find("CamFront")));
  EXPECT_EQ(owl.currentPosition, nullptr);
  ExpectMatrixNear(owl.rootObject->m_LocalMatrix, before);
  // A refused placement must not count as a use, or it would skew later choices.
  for (const GlenUnits::Seat &seat : owl.positions) EXPECT_EQ(seat.useCount, 0u);
  // The same camera still takes the cat, whose first seat it lists, so the refusal concerns the
  // owl's seats alone.
  EXPECT_TRUE(manager.PlaceUnit(manager.units[1], Find("CamFront")));
  EXPECT_EQ(manager.units[1].currentPosition, Find("Cat_position_dummy_1"));
}

TEST_F(UnitTest, AFixedSeatPlacesItsUnitByNameOrderAndHidesTheOthers) {
  UnitManager manager;
  manager.Init(*m_Scene, m_Tuning);
  // The number counts from 1 in name order, not by the number in the name: the seats run 1, 10, 2,
  // so 2 means "Owl_position_dummy_10".
  manager.units[0].fixedPosition = 2;
  manager.Update();
  // By name the owl's second seat is the one numbered 10.
  ExpectMatrixNear(manager.units[0].rootObject->m_LocalMatrix, Find("Owl_position_dummy_10")->m_WorldMatrix);
  EXPECT_TRUE(manager.units[0].rootObject->m_Visible);
  // A fixed seat bypasses the usual placement, so no current position is recorded.
  EXPECT_EQ(manager.units[0].currentPosition, nullptr);
  // The cat has no fixed seat of its own; one unit being fixed is enough to hide it.
  EXPECT_FALSE(manager.units[1].rootObject->m_Visible);
  EXPECT_FALSE(Geom("Cat_mesh")->m_Visible);
  // A number past the seats hides the unit too.
  manager.units[0].fixedPosition = 4;
  // The owl has three seats, so 4 names none of them.
  manager.Update();
  EXPECT_FALSE(manager.units[0].rootObject->m_Visible);
}

TEST_F(UnitTest, ModifiersNeverRunOnceTheirUnitsAreGone) {
  // Both bones belong to the scene and outlive the manager in the block below, so these pointers
  // stay good after it.
  Object *lid = Find("Cat_armature_Eyelid_top");
  Object *head = Find("Cat_armature_Head");
  {
    UnitManager manager;
    manager.Init(*m_Scene, m_Tuning);
    for (Unit &unit : manager.units) UnitManager::Show(unit, true);
    auto &lids = static_cast<GlenUnits::EyelidAnimation &>(*manager.units[1].animations[0]);
    // Set directly, without waiting for a blink. The sine of 45 degrees is about 0.71, well over
    // the 0.5 asked for below, while an unturned lid has 0 there.
    lids.currentTopAngle = -45.0f;
    m_Scene->m_Root->Update();
    // Turned while the unit lives.
    EXPECT_GT(std::fabs(lid->m_WorldMatrix._23), 0.5f);
  }
  // The link stays on the bone after its unit is gone. It doesn't keep the animation alive, and
  // IsExpired tells that its target no longer exists.
  ASSERT_EQ(lid->m_Modifiers.size(), 1u);
  auto *link = dynamic_cast<GlenUnits::CModifierLink *>(lid->m_Modifiers[0].get());
  ASSERT_NE(link, nullptr);
  EXPECT_TRUE(link->IsExpired());
  ASSERT_EQ(head->m_Modifiers.size(), 1u);
  EXPECT_TRUE(dynamic_cast<GlenUnits::CModifierLink &>(*head->m_Modifiers[0]).IsExpired());
  // The tree still updates; the lid keeps the pose its keys give, and tuning changes reach nothing.
  for (int i = 0; i < 4; ++i) {
    Advance(CreatureTest::Frame);
    m_Scene->m_Root->Update();
  }
  // With the link expired nothing turns the lid any more, so the -45 degrees set above must have
  // vanished from its matrix.
  EXPECT_NEAR(lid->m_WorldMatrix._23, 0.0f, 1e-6f);
  // m_Tuning outlives the animations that were bound to it. Nothing is asserted after these two
  // calls: the test passes if they return without touching the destroyed objects.
  SetTuning(m_Tuning, "Units.Cat.Animations.Tail.NumBones", 2.0f);
  SetTuning(m_Tuning, "Units.HeadRotation.MinLookTime", 1.0f);
}
