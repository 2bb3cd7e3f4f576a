// The scene loader on packs built from our descriptions, and the scene's own rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "../Graphics/DeviceFixture.h"
#include "../Support/TempDir.h"
#include "../Support/TextSearch.h"

#include "Engine/Graphics/EffectManager.h"
#include "Engine/Graphics/GeomObject.h"
#include "Engine/Graphics/Light.h"
#include "Engine/Graphics/Material.h"
#include "Engine/Scene/Camera.h"
#include "Engine/Scene/CameraView.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Storage/DiskStorage.h"
#include "Engine/Storage/MainStorage.h"
#include "Engine/Storage/StorageFile.h"
#include "Engine/Tuning/TuningControl.h"

namespace {

const std::string kLoader = "packs/LOADER.SSS";
const std::string kAgain = "packs/AGAIN.SSS";

// The test's working directory (the build's test folder) as a storage behind the program's resources.
class SceneLoaderTest : public DeviceTest {
protected:
  // The base fixture is set up first. The main storage is process-wide and receives a pointer to
  // m_Disk, so packs are found by paths relative to the working directory. The log is cleared
  // last, so each test reads only its own messages.
  void SetUp() override {
    DeviceTest::SetUp();
    m_Disk.SetDirectory(".");
    Storage::CMainStorage::Instance()->AddStorage(&m_Disk, false);
    m_Log.Reset();
  }
  void TearDown() override {
    // Must happen before the fixture goes, or the process-wide storage would keep a pointer to a
    // destroyed m_Disk.
    Storage::CMainStorage::Instance()->RemoveStorage(&m_Disk);
    DeviceTest::TearDown();
  }
  Storage::CDiskStorage m_Disk;
};

class CountingProgress : public Scene::CLoadingProgressHandler {
public:
  void OnProgress(int index, int total) override {
    indices.push_back(index);
    lastTotal = total;
  }
  std::vector<int> indices;
  // Starts at -1 so that a handler that was never called differs from one told a total of 0.
  int lastTotal = -1;
};

// Tells whether the storages can find a name at this moment. The opened file is handed back to the
// storage, so the probe leaves nothing open.
bool CanOpen(const std::string& name) {
  Storage::CMainStorage* storage = Storage::CMainStorage::Instance();
  Storage::IStorageFile* file = storage->Open(name);
  if (file == nullptr) return false;
  storage->Close(file);
  return true;
}

// The cast relies on the kind filter in FindObject. A missing name stays null, so callers check
// the result before using it where they depend on it.
GeomObject* Geometry(Scene& scene, const std::string& name) {
  return static_cast<GeomObject*>(scene.FindObject(name, Object::TypeGeomObject));
}

}  // namespace

// The names make the child sort before its parent. Linking in a single pass by name would reach
// Aa_Child while Zz_Parent was still unknown, so linking has to wait until all objects exist.
TEST_F(SceneLoaderTest, LinksObjectsWhateverTheirOrderAndHangsTheRestBelowTheRoot) {
  Scene scene(nullptr);
  scene.LoadSceneFile(kLoader, nullptr);

  Object* child = scene.FindObject("Aa_Child", Object::TypeObject);
  Object* parent = scene.FindObject("Zz_Parent", Object::TypeObject);
  ASSERT_NE(child, nullptr);
  ASSERT_NE(parent, nullptr);
  EXPECT_EQ(child->m_Parent, parent);
  EXPECT_NE(std::find(parent->m_Children.begin(), parent->m_Children.end(), child), parent->m_Children.end());
  // The tree was updated once: the child's world position carries its parent's translation.
  EXPECT_FLOAT_EQ(child->m_WorldMatrix._41, 1.0f);
  EXPECT_FLOAT_EQ(child->m_WorldMatrix._42, 2.0f);

  EXPECT_EQ(scene.FindObject("Terrain", Object::TypeObject)->m_Parent, scene.m_Root);
  EXPECT_EQ(scene.m_Root->m_Name, "SceneRoot");
  // The root is reached through m_Root only. It is not among the named objects, so a lookup of its
  // name finds nothing.
  EXPECT_EQ(scene.FindObject("SceneRoot", Object::TypeObject), nullptr);
  EXPECT_EQ(scene.m_FirstFile, kLoader);
  EXPECT_EQ(scene.m_CurrentFile, kLoader);
  // The parsed pack is needed only while loading and is released at the end.
  EXPECT_TRUE(scene.m_ParsedPacks.empty());
}

// A pack the builder would refuse: parents in an earlier pack, parents that name nothing, loops.
TEST_F(SceneLoaderTest, ParentsFromEarlierPacksMissingParentsAndLoops) {
  // Borrows the finished Rock record, so that the new objects have valid geometry and differ only
  // in their links. The rock pointer points into this message, which must stay alive until the
  // copies are made.
  ScenePack::Scene loader;
  ASSERT_TRUE(loader.ParseFromString(ReadWholeFile(kLoader)));
  const ScenePack::GeomObject* rock = nullptr;
  for (const ScenePack::GeomObject& object : loader.geomobject())
    if (object.object().name() == "Rock") rock = &object;
  ASSERT_NE(rock, nullptr);
  ScenePack::Scene extra;
  const std::pair<const char*, const char*> links[] = {
      {"Pebble", "Rock"}, {"Lost", "Nowhere"}, {"LoopA", "LoopB"}, {"LoopB", "LoopA"}, {"Self", "Self"}};
  for (const auto& [name, parent] : links) {
    ScenePack::GeomObject* object = extra.add_geomobject();
    *object = *rock;
    // Name and parent are set after the copy, which would otherwise overwrite them with Rock's
    // own.
    object->mutable_object()->set_name(name);
    object->mutable_object()->set_parentname(parent);
  }
  TempDir dir;
  dir.Write("EXTRA.SSS", extra.SerializeAsString());
  Storage::CDiskStorage disk;
  disk.SetDirectory(dir.Path());
  Storage::CMainStorage::Instance()->AddStorage(&disk, false);

  Scene scene(nullptr);
  scene.LoadSceneFile(kLoader, nullptr);
  scene.LoadSceneFile("EXTRA.SSS", nullptr);
  // The storage refers to a local disk, so it is removed as soon as both packs are loaded. The
  // checks below need only the scene.
  Storage::CMainStorage::Instance()->RemoveStorage(&disk);

  // The parent may come from a pack loaded earlier. A parent name that matches nothing puts the
  // object below the root.
  EXPECT_EQ(scene.FindObject("Pebble", Object::TypeObject)->m_Parent, scene.FindObject("Rock", Object::TypeObject));
  EXPECT_EQ(scene.FindObject("Lost", Object::TypeObject)->m_Parent, scene.m_Root);
  // In name order LoopA goes below LoopB first; LoopB below LoopA would close the loop, so it hangs at the root.
  Object* loopA = scene.FindObject("LoopA", Object::TypeObject);
  Object* loopB = scene.FindObject("LoopB", Object::TypeObject);
  EXPECT_EQ(loopA->m_Parent, loopB);
  EXPECT_EQ(loopB->m_Parent, scene.m_Root);
  // An object that names itself as parent is the shortest loop and also ends up below the root.
  EXPECT_EQ(scene.FindObject("Self", Object::TypeObject)->m_Parent, scene.m_Root);
  EXPECT_NE(LogText().find("ERROR: object \"LoopB\" cannot hang below \"LoopA\""), std::string::npos);
  scene.Update();  // the tree is finite
}

// Names must match in full and in case, so "rock" and "Roc" find nothing. TypeObject accepts every
// kind, which is how the light Moon is found by it, while a specific kind rejects the others: Rock
// is not a light and Lamp is not a camera.
TEST_F(SceneLoaderTest, FindsObjectsByExactNameAndKind) {
  Scene scene(nullptr);
  scene.LoadSceneFile(kLoader, nullptr);
  struct Case {
    const char* name;
    int kind;
    bool found;
  } cases[] = {
      {"Rock", Object::TypeObject, true},    {"Rock", Object::TypeGeomObject, true},
      {"Rock", Object::TypeLight, false},    {"Lamp", Object::TypeLight, true},
      {"Lamp", Object::TypeCamera, false},   {"CamA", Object::TypeCamera, true},
      {"rock", Object::TypeObject, false},   {"Roc", Object::TypeObject, false},
      {"Moon", Object::TypeObject, true},    {"", Object::TypeObject, false},
  };
  for (const Case& c : cases) EXPECT_EQ(scene.FindObject(c.name, c.kind) != nullptr, c.found) << c.name << " " << c.kind;
  EXPECT_NE(scene.FindMaterial("Stone"), nullptr);
  EXPECT_NE(scene.FindMaterial("Bark"), nullptr);
  EXPECT_EQ(scene.FindMaterial("stone"), nullptr);
}

// Each colour channel is scaled by 255, so 0.2, 0.4 and 0.6 become 51, 102 and 153, or 33, 66 and
// 99 in hex, with FF for alpha in front. Rock carries an ambient colour of its own with the same
// value, so the override flag is what sets it apart from Terrain.
TEST_F(SceneLoaderTest, AmbientLightExcludedLightsAndLightSlots) {
  Scene scene(nullptr);
  scene.LoadSceneFile(kLoader, nullptr);
  // 0.2, 0.4, 0.6 with alpha 1.
  EXPECT_EQ(scene.m_AmbientColour, 0xFF336699u);
  GeomObject* rock = Geometry(scene, "Rock");
  GeomObject* terrain = Geometry(scene, "Terrain");
  ASSERT_NE(rock, nullptr);
  ASSERT_NE(terrain, nullptr);
  EXPECT_TRUE(rock->m_AmbientOverride);
  EXPECT_EQ(rock->m_AmbientColour, 0xFF336699u);
  EXPECT_FALSE(terrain->m_AmbientOverride);

  auto* lamp = static_cast<Light*>(scene.FindObject("Lamp", Object::TypeLight));
  auto* moon = static_cast<Light*>(scene.FindObject("Moon", Object::TypeLight));
  ASSERT_NE(lamp, nullptr);
  ASSERT_NE(moon, nullptr);
  EXPECT_TRUE(rock->m_HasExcludedLights);
  // The exclusion is resolved to the scene's own Light object and compared by address. Rock must
  // therefore not outlive Lamp with this list still in use.
  EXPECT_EQ(rock->m_ExcludedLights, std::vector<Light*>{lamp});
  EXPECT_FALSE(terrain->m_HasExcludedLights);
  EXPECT_TRUE(terrain->m_ExcludedLights.empty());

  // The scene's list and the light manager hold the same two lights. Each enabled light gets the
  // next free device index, counted from 0.
  ASSERT_EQ(scene.m_Lights.size(), 2u);
  EXPECT_EQ(scene.m_Lights[0], lamp);
  EXPECT_EQ(scene.m_Lights[1], moon);
  EXPECT_TRUE(lamp->m_On);
  EXPECT_EQ(lamp->m_DeviceIndex, 0);
  EXPECT_EQ(moon->m_DeviceIndex, 1);
  EXPECT_EQ(scene.m_LightList->m_Lights.size(), 2u);
}

// The active camera follows the order of the pack, while stepping through cameras follows the
// order of names. That is why CamB is active although CamA comes first when stepping from null.
// After the last name the step wraps to the first.
TEST_F(SceneLoaderTest, FirstCameraOfThePackBecomesActive) {
  Scene scene(nullptr);
  EXPECT_EQ(scene.GetActiveCamera(), nullptr);
  scene.LoadSceneFile(kLoader, nullptr);
  ASSERT_NE(scene.GetActiveCamera(), nullptr);
  EXPECT_EQ(scene.GetActiveCamera()->m_Name, "CamB");  // first in the pack, not first by name

  // Cameras by name order, wrapping.
  Camera* camA = static_cast<Camera*>(scene.FindObject("CamA", Object::TypeCamera));
  Camera* camB = static_cast<Camera*>(scene.FindObject("CamB", Object::TypeCamera));
  EXPECT_EQ(scene.GetNextCamera(nullptr), camA);
  EXPECT_EQ(scene.GetNextCamera(camA), camB);
  EXPECT_EQ(scene.GetNextCamera(camB), camA);
}

// The prefix decides the billboard kind: bb_ turns about an axis and bb2_ does not. The occluder
// is hidden but registered in the scene's occluder set, and the other geometry holds a pointer to
// that same set to test against.
TEST_F(SceneLoaderTest, BillboardsOccludersAndTheRenderList) {
  Scene scene(nullptr);
  scene.LoadSceneFile(kLoader, nullptr);
  Object* tree = scene.FindObject("bb_Tree", Object::TypeObject);
  Object* glow = scene.FindObject("bb2_Glow", Object::TypeObject);
  Object* rock = scene.FindObject("Rock", Object::TypeObject);
  EXPECT_TRUE(tree->m_Billboard);
  EXPECT_TRUE(tree->m_Axial);
  EXPECT_TRUE(glow->m_Billboard);
  EXPECT_FALSE(glow->m_Axial);
  EXPECT_FALSE(rock->m_Billboard);

  GeomObject* wall = Geometry(scene, "WallOccluder");
  ASSERT_NE(wall, nullptr);
  EXPECT_FALSE(wall->m_Visible);
  EXPECT_TRUE(wall->m_IsOccluder);
  ASSERT_EQ(scene.m_OccluderSet->GetOccluders().size(), 1u);
  EXPECT_EQ(scene.m_OccluderSet->GetOccluders()[0].object, wall);
  EXPECT_EQ(Geometry(scene, "Rock")->m_OccluderManager, scene.m_OccluderSet);

  // Every part of the eight geometry objects, the root's none.
  std::size_t parts = 0;
  for (const char* name : {"Terrain", "Rock", "Aa_Child", "Zz_Parent", "Orphan", "bb_Tree", "bb2_Glow", "WallOccluder"})
    parts += Geometry(scene, name)->m_Parts.size();
  EXPECT_EQ(parts, 8u);
  // The hidden occluder's part is in the render list too. Being invisible keeps it from being
  // drawn, not from being listed.
  EXPECT_EQ(scene.m_RenderList.GetParts().size(), parts);
}

// Parsing first gives the record count before anything is built: 1 + 2 + 8 + 2 + 2 = 15. The
// parsed pack is kept for the load that follows, which reports indices 0 to 14, each with the
// total of 15.
TEST_F(SceneLoaderTest, ReportsProgressOncePerRecord) {
  Scene scene(nullptr);
  EXPECT_EQ(scene.ParseSceneFile(kLoader), 15);  // 1 image, 2 materials, 8 objects, 2 cameras, 2 lights
  EXPECT_EQ(scene.m_RecordCount, 15);
  EXPECT_EQ(scene.m_ParsedPacks.size(), 1u);
  CountingProgress progress;
  scene.LoadSceneFile(kLoader, &progress);
  ASSERT_EQ(progress.indices.size(), 15u);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(progress.indices[i], i);
  EXPECT_EQ(progress.lastTotal, 15);
}

// The second pack repeats Rock, Lamp and Stone and adds CamC. The pointers and sizes taken here
// are the state that the refused records must leave unchanged.
TEST_F(SceneLoaderTest, SecondPackWithTakenNamesIsRefusedOnceEachAndKeepsTheFirst) {
  Scene scene(nullptr);
  scene.LoadSceneFile(kLoader, nullptr);
  Object* rock = scene.FindObject("Rock", Object::TypeObject);
  Object* lamp = scene.FindObject("Lamp", Object::TypeObject);
  Material* stone = scene.FindMaterial("Stone");
  Camera* active = scene.GetActiveCamera();
  const std::size_t parts = scene.m_RenderList.GetParts().size();
  EffectManager* effects = EffectManager::Instance(Storage::CMainStorage::Instance());
  // Materials register as observers of effect changes. The count is taken after the first load, so
  // it includes the materials that stay.
  const std::size_t observers = effects->observers.size();
  m_Log.Reset();

  scene.LoadSceneFile(kAgain, nullptr);
  // The refused material left the effect update list with itself: a notice reaches live materials only.
  EXPECT_EQ(effects->observers.size(), observers);
  // Walks every observer with an empty effect. An entry left behind by the deleted material would
  // be called here through a dangling pointer, which the count alone might not reveal.
  effects->NotifyAll(std::weak_ptr<Effect>());
  const std::string log = LogText();
  EXPECT_EQ(CountOccurrences(log, "ERROR: object \"Rock\" already exists in the scene!\n"), 1u);
  EXPECT_EQ(CountOccurrences(log, "ERROR: object \"Lamp\" already exists in the scene!\n"), 1u);
  EXPECT_EQ(CountOccurrences(log, "ERROR: material \"Stone\" already exists in the scene!\n"), 1u);
  EXPECT_EQ(scene.FindObject("Rock", Object::TypeObject), rock);
  EXPECT_EQ(scene.FindObject("Lamp", Object::TypeObject), lamp);
  EXPECT_EQ(scene.FindMaterial("Stone"), stone);
  // A refused object must not reach the render list or the light lists, or it would be drawn or
  // lit twice without being found by name.
  EXPECT_EQ(scene.m_RenderList.GetParts().size(), parts);
  EXPECT_EQ(scene.m_Lights.size(), 2u);
  EXPECT_EQ(scene.m_LightList->m_Lights.size(), 2u);
  // A pack's camera does not take over from the active one; the new one is found by name.
  EXPECT_EQ(scene.GetActiveCamera(), active);
  EXPECT_NE(scene.FindObject("CamC", Object::TypeCamera), nullptr);
  EXPECT_EQ(scene.m_FirstFile, kLoader);
  EXPECT_EQ(scene.m_CurrentFile, kAgain);
  // The refused ones still hang in the tree (they go with the scene: the sanitizer build sees no leak).
  std::size_t rocks = 0;
  // Each comparison adds 0 or 1. The first Rock and the refused one both hang directly below the
  // root, though a lookup returns only the first.
  for (Object* top : scene.m_Root->m_Children) rocks += top->m_Name == "Rock";
  EXPECT_EQ(rocks, 2u);
}

// A pack that cannot be opened and one that cannot be parsed log different messages, but both
// report 0 records and leave objects, materials, tree and active camera untouched.
TEST_F(SceneLoaderTest, MissingAndBrokenPacksBuildNothing) {
  TempDir dir;
  dir.Write("BROKEN.SSS", std::string("\x0a\xff\xff\xff\xff\x0f garbage", 14));
  Storage::CDiskStorage disk;
  disk.SetDirectory(dir.Path());
  Storage::CMainStorage::Instance()->AddStorage(&disk, false);

  Scene scene(nullptr);
  scene.LoadSceneFile("packs/MISSING.SSS", nullptr);
  EXPECT_EQ(CountOccurrences(LogText(), "FAILED to load scene file: packs/MISSING.SSS\n"), 1u);
  EXPECT_EQ(scene.ParseSceneFile("packs/MISSING.SSS"), 0);

  m_Log.Reset();
  EXPECT_EQ(scene.ParseSceneFile("BROKEN.SSS"), 0);
  EXPECT_NE(LogText().find("FAILED to parse scene file: BROKEN.SSS\n"), std::string::npos);
  scene.LoadSceneFile("BROKEN.SSS", nullptr);
  EXPECT_TRUE(scene.m_Objects.empty());
  EXPECT_TRUE(scene.m_Materials.empty());
  EXPECT_TRUE(scene.m_Root->m_Children.empty());
  EXPECT_EQ(scene.GetActiveCamera(), nullptr);

  // The scene keeps what it had.
  scene.LoadSceneFile(kLoader, nullptr);
  // The same failure after a good load must not cost the scene what it already holds.
  const std::size_t objects = scene.m_Objects.size();
  scene.LoadSceneFile("BROKEN.SSS", nullptr);
  EXPECT_EQ(scene.m_Objects.size(), objects);
  Storage::CMainStorage::Instance()->RemoveStorage(&disk);
}

// The folder is tied to the pack by name: TEXDIR.SSS looks for TEXDIR.textures beside it. It joins
// the storages only while that pack loads, so its files cannot hide or replace those of another
// pack.
TEST_F(SceneLoaderTest, TexturesDirectoryJoinsTheStoragesForOneLoad) {
  // A copy of the pack with a texture folder beside it, made by this test alone.
  std::filesystem::create_directories("packs/TEXDIR.textures");
  // Overwriting lets the test run again when an earlier run stopped before its cleanup.
  std::filesystem::copy_file(kLoader, "packs/TEXDIR.SSS", std::filesystem::copy_options::overwrite_existing);
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // the load. Its content does not matter, because the test only opens it.
  std::ofstream("packs/TEXDIR.textures/loose.png") << "not really a picture";

  Scene scene(nullptr);
  std::vector<bool> seenDuringLoad;
  scene.m_LoadingHooks["Stone"] = [&](bool before) {
    // The hook on Stone runs while the pack is being built, which is the one moment the test can
    // look from inside the load. It also runs after the record, and that call is ignored so that
    // one entry is expected.
    if (before) seenDuringLoad.push_back(CanOpen("loose.png"));
  };
  EXPECT_FALSE(CanOpen("loose.png"));
  scene.LoadSceneFile("packs/TEXDIR.SSS", nullptr);
  EXPECT_EQ(seenDuringLoad, std::vector<bool>{true});
  EXPECT_FALSE(CanOpen("loose.png"));

  // The build's test folder is shared with the other tests, so the copy and its textures are
  // removed again.
  std::filesystem::remove_all("packs/TEXDIR.textures");
  std::filesystem::remove("packs/TEXDIR.SSS");
}

// The keys are patterns matched against whole record names, so "Cam.*" runs for both cameras and
// "Roc" never runs for Rock. Each match gives a call with true before the record is built and one
// with false after it. Geometry is built before cameras, hence the order of the calls.
TEST_F(SceneLoaderTest, LoadingHooksRunBeforeAndAfterEachMatchingRecord) {
  Scene scene(nullptr);
  std::vector<std::string> calls;
  scene.m_LoadingHooks["Cam.*"] = [&](bool before) { calls.push_back(before ? "cam+" : "cam-"); };
  scene.m_LoadingHooks["Rock"] = [&](bool before) { calls.push_back(before ? "rock+" : "rock-"); };
  scene.m_LoadingHooks["Roc"] = [&](bool) { calls.push_back("partial"); };  // whole names only
  scene.LoadSceneFile(kLoader, nullptr);
  EXPECT_EQ(calls, (std::vector<std::string>{"rock+", "rock-", "cam+", "cam-", "cam+", "cam-"}));
}

TEST_F(SceneLoaderTest, UpdateAppliesTheActiveCameraAndDrawsTheParts) {
  Scene scene(nullptr);
  scene.LoadSceneFile(kLoader, nullptr);
  Camera* camera = scene.GetActiveCamera();
  ASSERT_NE(camera, nullptr);
  // The counter is global and other tests or draws may have raised it, so only the difference
  // across the update is compared.
  const uint32_t drawsBefore = GeomObject::g_drawCallCount;
  // Drawing on a Direct3D 9 device belongs between BeginScene and EndScene, so the update is
  // wrapped in the pair.
  ASSERT_EQ(m_Device->BeginScene(), D3D_OK);
  scene.Update();
  m_Device->EndScene();
  EXPECT_EQ(GetCurrentCameraView(), camera);
  EXPECT_EQ(Camera::GetLastAppliedCamera(), camera);
  EXPECT_EQ(m_RD->m_View, camera->m_View);
  EXPECT_EQ(m_RD->m_Projection, camera->m_Projection);
  // The camera sits at (0, -20, 5): the view takes it to the origin.
  D3DXVECTOR3 position(0, -20, 5), inView;
  D3DXVec3TransformCoord(&inView, &position, &m_RD->m_View);
  EXPECT_NEAR(D3DXVec3Length(&inView), 0.0f, 1e-4);
  // Both lights are on the device.
  BOOL enabled = FALSE;
  m_Device->GetLightEnable(0, &enabled);
  EXPECT_TRUE(enabled);
  m_Device->GetLightEnable(1, &enabled);
  EXPECT_TRUE(enabled);
  // Each visible object drew its one mesh through its material on the device; the occluder does not draw.
  EXPECT_EQ(GeomObject::g_drawCallCount - drawsBefore, 7u);
  EXPECT_GE(Stats().drawCalls, 7u);
}

// Follows ownership for objects that no pack created. An accepted object hangs below the root and
// gets a light index like a loaded one. A refused one, here a second "Extra", remains the caller's
// to delete, and null is refused without harm.
TEST_F(SceneLoaderTest, ObjectsMadeElsewhereAndRemoved) {
  Scene scene(nullptr);
  EXPECT_FALSE(scene.AddObject(nullptr));
  auto* light = new Light(ScenePack::Light());
  light->m_Name = "Extra";
  auto* off = new Light(ScenePack::Light());
  off->m_Name = "Off";
  ASSERT_TRUE(scene.AddObject(light));
  EXPECT_EQ(light->m_Parent, scene.m_Root);
  EXPECT_EQ(light->m_DeviceIndex, 0);

  auto* twin = new Light(ScenePack::Light());
  twin->m_Name = "Extra";
  EXPECT_FALSE(scene.AddObject(twin));
  delete twin;  // refused: still the caller's

  // Removal takes the light out of the name lookup and both light lists but does not delete it, so
  // the test can still use the pointer.
  scene.RemoveObject(light);
  EXPECT_EQ(scene.FindObject("Extra", Object::TypeObject), nullptr);
  EXPECT_TRUE(scene.m_Lights.empty());
  EXPECT_TRUE(scene.m_LightList->m_Lights.empty());
  scene.RemoveObject(nullptr);
  Object::AttachTo(nullptr, light);
  // The scene deletes what hangs below its root. Emptying the list first leaves the light to the
  // test, which deletes it once on the next line.
  scene.m_Root->m_Children.clear();
  delete light;
  delete off;
}

// A light that is off gets -1 and uses up no slot, so c receives 1 and not 2. The index is
// assigned when the light is added, so m_On has to be set before that.
TEST(Scene, LightSlotsCountOnlyEnabledLights) {
  LightManager list(nullptr);
  Light a{ScenePack::Light()}, b{ScenePack::Light()}, c{ScenePack::Light()};
  a.m_On = true;
  b.m_On = false;
  c.m_On = true;
  Scene::AddLightToList(list, &a);
  Scene::AddLightToList(list, &b);
  Scene::AddLightToList(list, &c);
  EXPECT_EQ(a.m_DeviceIndex, 0);
  EXPECT_EQ(b.m_DeviceIndex, -1);
  EXPECT_EQ(c.m_DeviceIndex, 1);
}

TEST(Scene, ColoursToArgb) {
  struct Case {
    float rgba[4];
    uint32_t argb;
  } cases[] = {
      {{1, 1, 1, 1}, 0xFFFFFFFFu},        {{0, 0, 0, 0}, 0x00000000u},
      {{2.5f, -1, 0.5f, 1}, 0xFFFF0080u}, {{0.2f, 0.4f, 0.6f, 1}, 0xFF336699u},
      {{0.001f, 0.999f, 0, 0.5f}, 0x8000FF00u},
  };
  for (const Case& c : cases) EXPECT_EQ(Scene::ColourToArgb(c.rgba), c.argb) << std::hex << c.argb;
}

TEST(Scene, PatternsMatchWholeNames) {
  Scene scene(nullptr);
  EXPECT_FALSE(scene.MatchesPattern("Tree01"));
  // The second pattern is not a valid regular expression. It must be passed over without stopping
  // the first from matching. "Tree" fails because the plus sign asks for at least one digit.
  scene.m_Patterns = {"Tree[0-9]+", "(broken"};
  EXPECT_TRUE(scene.MatchesPattern("Tree01"));
  EXPECT_FALSE(scene.MatchesPattern("BigTree01"));
  EXPECT_FALSE(scene.MatchesPattern("Tree"));
}

// The scene holds no materials, so registration works from the names already in the tuning, and
// the bindings must be made first. For bump_Rock_01_Diffuse the prefix and everything from the
// number on fall away, leaving the group Rock, and a change to the group's value reaches the
// material's own binding. Stone has no such prefix and keeps its plain name.
TEST(Scene, BumpMaterialTuningIsFiledUnderItsGroup) {
  Scene scene(nullptr);
  TuningControl tuning;
  std::vector<float> bump, stone;
  tuning.Bind("Scene.Materials.bump_Rock_01_Diffuse.Strength", [&](float v) { bump.push_back(v); });
  tuning.Bind("Scene.Materials.Stone.Strength", [&](float v) { stone.push_back(v); });
  scene.RegisterMaterialTuning("Scene.", &tuning);
  tuning.NotifyChanged("BumpMaterials.Rock.Strength", 3.0f);
  tuning.NotifyChanged("Scene.Materials.Stone.Strength", 2.0f);
  EXPECT_EQ(bump.back(), 3.0f);
  EXPECT_EQ(stone.back(), 2.0f);
}
