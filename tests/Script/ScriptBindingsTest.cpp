// The script classes against a generated scene: the wrapper cache and the runtime's names, name tables with
// patterns, unit cloning with renamed bones, re-parenting that keeps the world position and refuses loops,
// transforms and Euler angles, materials, the proxy's tuning values with their coroutines, and errors that are
// logged with chunk and line while the scripts go on.
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/Graphics/Material.h"
#include "Engine/Graphics/Mesh.h"
#include "Engine/Scene/Camera.h"
#include "Engine/Script/ScriptObject.h"
#include "Engine/Script/ScriptScene.h"
#include "Engine/Tuning/TuningControl.h"
#include "ScriptTestSupport.h"

namespace {

class ScriptBindingsTest : public ScriptSceneTest {
protected:
  ScriptBindingsTest() : ScriptSceneTest("packs/SCRIPT.SSS") {}
  void SetUp() override {
    ScriptSceneTest::SetUp();
    ASSERT_TRUE(Run("s = Application:GetScene()"));
  }
  D3DXVECTOR3 WorldPosition(const std::string &name) {
    const D3DXMATRIX &w = Find(name)->m_WorldMatrix;
    return D3DXVECTOR3(w._41, w._42, w._43);
  }
  static void ExpectNear(const D3DXVECTOR3 &a, const D3DXVECTOR3 &b, float tolerance = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
  }
};

class Messages : public lua_Proxy::IMessageListener {
public:
  void OnMessage(const std::string &message) override { received.push_back(message); }
  std::vector<std::string> received;
};

struct Unit : ScriptUnit {
  D3DXVECTOR3 GetScriptPosition() override { return position; }
  D3DXVECTOR3 position{3, 7, 0};
};

}  // namespace

TEST_F(ScriptBindingsTest, WrappersAreCachedInGlobalsNamedAfterTheirObjects) {
  EXPECT_EQ(Eval("rawequal(s, Application:GetScene())"), "true");
  ASSERT_TRUE(Run("a = s:GetObject('Tree01') local peek = Tree01 b = s:GetObject('Tree01')"));
  EXPECT_EQ(Eval("rawequal(a, b) and rawequal(a, Tree01)"), "true");
  EXPECT_EQ(Eval("a:GetName()"), "Tree01");
  // A plain wrapper made first: the geometry wrapper is another instance, with a warning.
  ASSERT_TRUE(Run("g = s:GetGeomObject('Tree01')"));
  EXPECT_TRUE(m_Log.Has("Warning. There is object and GeomObject in scene with name \"Tree01\"\n"));
  EXPECT_EQ(Eval("rawequal(g, a) or g:IsVisible()"), "true");
  EXPECT_EQ(Eval("rawequal(s:GetGeomObject('Tree01'), Tree01)"), "true");
  // Missing names, a camera asked for as geometry, bad arguments.
  EXPECT_EQ(Eval("s:GetObject('Nothing')"), "nil");
  EXPECT_TRUE(m_Log.Has("Error in function Scene:GetObject() no object with name \"Nothing\"\n"));
  EXPECT_EQ(Eval("s:GetGeomObject('Cam')"), "nil");
  EXPECT_TRUE(m_Log.Has("Error in function Scene:GetGeomObject() no object with name \"Cam\"\n"));
  EXPECT_EQ(Eval("s:HasObject('Stone') and not s:HasObject('Nothing') and not s:HasObject({})"), "true");
  EXPECT_TRUE(m_Log.Has("Error in function Scene:GetObject bad parameters\n"));
  EXPECT_FALSE(m_Log.Has("Stack size error"));
}

TEST_F(ScriptBindingsTest, ObjectNamesNeverReplaceTheRuntimesGlobals) {
  ASSERT_TRUE(Run("c = s:GetGeomObject('coroutine') v = s:GetGeomObject('Vector') m = s:GetGeomObject('Scene')"));
  EXPECT_EQ(Eval("type(coroutine.create) == 'function' and Vector == nil and rawequal(Scene, s)"), "true");
  EXPECT_EQ(Eval("m:GetName()"), "Scene");
  EXPECT_EQ(Eval("c:GetName() .. v:GetName()"), "coroutineVector");
  // The wrapper is still cached, out of the global namespace.
  EXPECT_EQ(Eval("rawequal(c, s:GetGeomObject('coroutine'))"), "true");
  EXPECT_EQ(m_Log.Count("Warning: \"coroutine\" is a name of the script runtime"), 1u);
  // Vectors take the scripts' own "Vector" as their metatable once it is set.
  EXPECT_EQ(Eval("getmetatable(v:GetPosition())"), "nil");
  ASSERT_TRUE(Run("Vector = {} p = s:GetObject('Stone'):GetPosition()"));
  EXPECT_EQ(Eval("rawequal(getmetatable(p), Vector) and p[1] == 0 and p[2] == 3 and p[3] == 0"), "true");
  // A wrapper made by the script itself has no object, and its methods do nothing harmful.
  EXPECT_TRUE(Run("o = lua_Object() o:SetPosition(1, 2, 3) o:RotateX(5) o:Link(s:GetObject('Stone')) "
                  "assert(o:GetName() == '') assert(o:GetPosition()[1] == 0)"));
  EXPECT_TRUE(m_Log.Has("lua_Object::Link wrong argument passed\n"));
  // A constructor the script replaced gives no instance: nil and a log line, never a wild pointer.
  EXPECT_EQ(Eval("(function() lua_Object = function() return 5 end return s:GetObject('Tree02') end)()"), "nil");
  EXPECT_TRUE(m_Log.Has("Error: the global \"lua_Object\" did not make an instance.\n"));
}

TEST_F(ScriptBindingsTest, NameTablesHoldTheWholeNameMatchesInNameOrder) {
  struct Case {
    const char *call;
    std::vector<std::string> names;
  } cases[] = {
      {"FillTableWithObjectNames(t, 'Tree.*')", {"Tree01", "Tree02", "Tree10", "Treehouse"}},
      {"FillTableWithObjectNames(t, 'Tree[0-9]+')", {"Tree01", "Tree02", "Tree10"}},
      {"FillTableWithObjectNames(t, 'ree')", {}},
      {"FillTableWithObjectNames(t, 'C.*')", {"Cam"}},
      {"FillTableWithGeomObjectNames(t, 'C.*')", {}},
      {"FillTableWithGeomObjectNames(t, 'Body.*')", {"Body", "Body_Bip01", "Body_Bip02", "Body_Dummy01", "Body_skin"}},
  };
  for (const Case &c : cases) {
    ASSERT_TRUE(Run(std::string("t = {} n = s:") + c.call)) << c.call;
    EXPECT_EQ(Eval("n"), std::to_string(c.names.size())) << c.call;
    EXPECT_EQ(Eval("#t"), std::to_string(c.names.size())) << c.call;
    for (std::size_t i = 0; i < c.names.size(); ++i) EXPECT_EQ(Eval("t[" + std::to_string(i + 1) + "]"), c.names[i]);
  }
  // An extra argument after the table, a bad pattern.
  EXPECT_EQ(Eval("select('#', s:FillTableWithObjectNames({}, 'Tree.*', 1))"), "0");
  EXPECT_TRUE(m_Log.Has("Error at function CUnit::FillTableWithObjects invalid parameter count.\n"));
  EXPECT_EQ(Eval("s:FillTableWithGeomObjectNames({}, '(')"), "0");
  EXPECT_TRUE(m_Log.Has("Error at function Scene::FillTableWithGeomObjectNames bad pattern \"(\".\n"));
  EXPECT_FALSE(m_Log.Has("Stack size error"));
}

TEST_F(ScriptBindingsTest, CloningAUnitClonesItsOwnSubtreeAndItsSkinFollowsTheRenamedBones) {
  const std::size_t before = m_Scene->m_Objects.size();
  EXPECT_EQ(Eval("s:CloneUnitObject('Body', '2')"), "Body2");
  // The unit and what hangs below it; not its parent's other children, nor the parent.
  const char *const made[] = {"Body2", "Body_skin2", "Body2_Bip01", "Body_Bip022"};
  for (const char *name : made) EXPECT_NE(Geom(name), nullptr) << name;
  EXPECT_EQ(m_Scene->m_Objects.size(), before + 4);
  EXPECT_EQ(Find("Lantern2"), nullptr);
  EXPECT_EQ(Find("Body2_Dummy01"), nullptr);
  EXPECT_EQ(Geom("Body2")->m_Parent, Find("Body_Dummy01"));
  EXPECT_EQ(Geom("Body_skin2")->m_Parent, Geom("Body2"));
  EXPECT_EQ(Geom("Body2_Bip01")->m_Parent, Geom("Body2"));
  EXPECT_EQ(Geom("Body_Bip022")->m_Parent, Geom("Body2_Bip01"));
  // Every bone the cloned skin names is one of the cloned bones; the source keeps its own.
  std::set<std::string> bones, sourceBones;
  for (const auto &mesh : Geom("Body_skin2")->m_Meshes)
    for (const Mesh::BoneRef &bone : mesh->m_Bones) bones.insert(bone.name);
  for (const auto &mesh : Geom("Body_skin")->m_Meshes)
    for (const Mesh::BoneRef &bone : mesh->m_Bones) sourceBones.insert(bone.name);
  EXPECT_EQ(bones, (std::set<std::string>{"Body2_Bip01", "Body_Bip022"}));
  EXPECT_EQ(sourceBones, (std::set<std::string>{"Body_Bip01", "Body_Bip02"}));
  // Copied meshes have vertices of their own; without copying they share them.
  EXPECT_NE(Geom("Body2")->m_Meshes[0]->m_VertexData.get(), Geom("Body")->m_Meshes[0]->m_VertexData.get());
  EXPECT_EQ(Eval("s:CloneUnitObject('Body', '3', false)"), "Body3");
  EXPECT_EQ(Geom("Body3")->m_Meshes[0]->m_VertexData.get(), Geom("Body")->m_Meshes[0]->m_VertexData.get());
  // The name returned is the clone's real one, also for a unit named like a skeleton root.
  EXPECT_EQ(Eval("s:CloneUnitObject('Body_Bip01', 'X')"), "BodyX_Bip01");
  EXPECT_NE(Geom("BodyX_Bip01"), nullptr);
  // A clone whose name is taken makes nothing at all; failures give no result.
  const std::size_t count = m_Scene->m_Objects.size();
  EXPECT_EQ(Eval("select('#', s:CloneUnitObject('Body', '2'))"), "0");
  EXPECT_TRUE(m_Log.Has("Error at function Scene::CloneUnitObject. Object Body2 already exists in scene.\n"));
  EXPECT_EQ(m_Scene->m_Objects.size(), count);
  EXPECT_EQ(Eval("select('#', s:CloneUnitObject('Ghost', '2'))"), "0");
  EXPECT_TRUE(m_Log.Has("Error at function Scene::CloneUnitObject. Failed to find unit object Ghost in scene.\n"));
  EXPECT_EQ(Eval("select('#', s:CloneUnitObject('Body'))"), "0");
  EXPECT_TRUE(m_Log.Has("Error at function Scene::CloneUnitObject bad parameter 1, expected string.\n"));
  // The unit's clone draws and updates with the scene.
  Frame();
  EXPECT_NEAR(WorldPosition("Body2").z, WorldPosition("Body").z, 1e-6f);
}

TEST_F(ScriptBindingsTest, ACloneOfAGeometryObjectHangsUnderTheNamedParentWithItsSkinSuffixed) {
  ASSERT_TRUE(Run("s:GetGeomObject('Body'):Clone('_c', 'Treehouse')"));
  ASSERT_NE(Geom("Body_c"), nullptr);
  EXPECT_EQ(Geom("Body_c")->m_Parent, Find("Treehouse"));
  EXPECT_NE(Geom("Body_Bip01_c"), nullptr);
  std::set<std::string> bones;
  for (const auto &mesh : Geom("Body_skin_c")->m_Meshes)
    for (const Mesh::BoneRef &bone : mesh->m_Bones) bones.insert(bone.name);
  EXPECT_EQ(bones, (std::set<std::string>{"Body_Bip01_c", "Body_Bip02_c"}));
  // No parent of that name: under the source's parent. A taken name: nothing.
  ASSERT_TRUE(Run("s:GetGeomObject('Stone'):Clone('_d', 'Nowhere')"));
  EXPECT_EQ(Geom("Stone_d")->m_Parent, Find("Stone")->m_Parent);
  const std::size_t count = m_Scene->m_Objects.size();
  ASSERT_TRUE(Run("s:GetGeomObject('Stone'):Clone('_d', '') s:GetObject('Stone'):Clone('_d')"));
  EXPECT_EQ(m_Scene->m_Objects.size(), count);
  // Under one of the objects it clones: refused, or it would clone itself without end.
  ASSERT_TRUE(Run("s:GetGeomObject('Body'):Clone('_f', 'Body_Bip02')"));
  EXPECT_TRUE(m_Log.Has("Error at function lua_GeomObject::Clone. Parent Body_Bip02 lies inside the cloned objects.\n"));
  EXPECT_EQ(Find("Body_f"), nullptr);
  // A plain wrapper's clone is a plain object.
  ASSERT_TRUE(Run("s:GetObject('Treehouse'):Clone('_e')"));
  ASSERT_NE(Find("Treehouse_e"), nullptr);
  EXPECT_EQ(Find("Treehouse_e")->GetType(), Object::TypeObject);
  EXPECT_EQ(Find("Treehouse_e")->m_Parent, Find("Treehouse")->m_Parent);
}

TEST_F(ScriptBindingsTest, LinkKeepsTheWorldPositionAndRefusesALoop) {
  const D3DXVECTOR3 stone = WorldPosition("Stone");
  ASSERT_TRUE(Run("tree = s:GetObject('Tree10') stone = s:GetObject('Stone') tree:Link(stone)"));
  EXPECT_EQ(Find("Stone")->m_Parent, Find("Tree10"));
  EXPECT_EQ(Find("Stone")->m_ParentName, "Tree10");
  Frame();
  ExpectNear(WorldPosition("Stone"), stone);
  // Linking again leaves one child entry.
  ASSERT_TRUE(Run("tree:Link(stone)"));
  int entries = 0;
  for (Object *child : Find("Tree10")->m_Children) entries += child == Find("Stone");
  EXPECT_EQ(entries, 1);
  // Under its own descendant, or under itself: refused, the tree unchanged.
  ASSERT_TRUE(Run("stone:Link(tree) tree:Link(tree)"));
  EXPECT_EQ(m_Log.Count("lua_Object::Link refused"), 2u);
  EXPECT_EQ(Find("Tree10")->m_Parent, m_Scene->m_Root);
  // Back under the root, where it was.
  ASSERT_TRUE(Run("tree:Unlink(stone)"));
  EXPECT_EQ(Find("Stone")->m_Parent, m_Scene->m_Root);
  Frame();
  ExpectNear(WorldPosition("Stone"), stone);
  // Only plain wrappers are taken: the standard argument error, logged with chunk and line.
  EXPECT_FALSE(Run("tree:Link(s:GetGeomObject('Treehouse'))"));
  EXPECT_TRUE(m_Log.Has("LUA: test.lua:1: bad argument #1 to 'Link' (lua_Object expected, got userdata)\n"))
      << m_Log.Text();
}

TEST_F(ScriptBindingsTest, TransformsWorkOnTheLocalMatrix) {
  ASSERT_TRUE(Run("tree = s:GetObject('Tree10') tree:SetPosition(1, 2, 3)"));
  D3DXMATRIX translation;
  D3DXMatrixTranslation(&translation, 1, 2, 3);
  EXPECT_EQ(Find("Tree10")->m_LocalMatrix, translation);
  ASSERT_TRUE(Run("tree:RotateX(90) tree:RotateX(-90)"));
  for (int i = 0; i < 16; ++i)
    EXPECT_NEAR(static_cast<const float *>(Find("Tree10")->m_LocalMatrix)[i], static_cast<const float *>(translation)[i],
                1e-6f);
  // About its own axis the object stays put; about the parent's it swings round the parent's origin.
  ASSERT_TRUE(Run("tree:SetPosition(2, 0, 0) tree:RotateZ(90)"));
  Frame();
  ExpectNear(WorldPosition("Tree10"), D3DXVECTOR3(2, 0, 0));
  ASSERT_TRUE(Run("tree:RotateParentZ(90)"));
  Frame();
  ExpectNear(WorldPosition("Tree10"), D3DXVECTOR3(0, 2, 0));
  ASSERT_TRUE(Run("tree:SetPosition(1, 0, 0) tree:SetScale(2)"));
  EXPECT_FLOAT_EQ(Find("Tree10")->m_LocalMatrix._11, 2.0f);
  EXPECT_FLOAT_EQ(Find("Tree10")->m_LocalMatrix._41, 1.0f);
  ASSERT_TRUE(Run("stone = s:GetObject('Stone') stone:SetMatrixFromObject(tree)"));
  EXPECT_EQ(Find("Stone")->m_LocalMatrix, Find("Tree10")->m_LocalMatrix);
  // Bad arguments are logged with the object's name and change nothing.
  ASSERT_TRUE(Run("tree:SetPosition(1, 'x') tree:RotateY('a') tree:SetScale()"));
  EXPECT_TRUE(m_Log.Has("Object Error: bad parameters at function Object::SetPosition\n"));
  EXPECT_TRUE(m_Log.Has("Object Error: bad parameter (1) at function lua_Object::RotateY expected number\n"));
  EXPECT_TRUE(m_Log.Has("Object Error: bad parameter (1) at function lua_Object::SetScale expected number\n"));
  EXPECT_TRUE(m_Log.Has("\tObject name: \"Tree10\"\n"));
  EXPECT_FLOAT_EQ(Find("Tree10")->m_LocalMatrix._11, 2.0f);
  EXPECT_FALSE(m_Log.Has("Stack size error"));
}

TEST_F(ScriptBindingsTest, EulerAnglesTakeTheSameBranchUpToAQuarterTurn) {
  constexpr float Degree = 0.017453292f;
  for (float pitch : {0.0f, 45.0f, -60.0f, -90.0f}) {
    ASSERT_TRUE(Run("stone = s:GetObject('Stone') stone:SetPosition(0, 0, 0) stone:RotateZ(30) stone:RotateY(" +
                    std::to_string(pitch) + ")"));
    Frame();
    ASSERT_TRUE(Run("e = stone:GetEulerAngles()"));
    EXPECT_NEAR(std::stof(Eval("e[1]")), -pitch * Degree, 1e-5f) << pitch;
    // At -90 degrees the sine reaches 1: the second angle keeps its sign there too.
    EXPECT_NEAR(std::stof(Eval("e[2]")), 30.0f * Degree, 1e-5f) << pitch;
    EXPECT_EQ(Eval("e[3]"), "0");
  }
}

TEST_F(ScriptBindingsTest, MaterialsVisibilityNamesAndDistances) {
  ASSERT_TRUE(Run("tree = s:GetGeomObject('Tree10') tree:SetMaterial('Glass', 1.9)"));
  const Mesh &mesh = *Geom("Tree10")->m_Meshes[1];
  EXPECT_EQ(mesh.m_Material, m_Scene->FindMaterial("Glass"));
  EXPECT_TRUE(mesh.m_Transparent);
  EXPECT_EQ(Eval("tree:GetMaterialName(1) .. tree:GetMaterialName(0)"), "GlassBark");
  EXPECT_EQ(Eval("tree:GetMaterialName(5)"), "");
  EXPECT_TRUE(m_Log.Has("Error at function lua_GeomObject::GetMaterialName, mesh number must be in range [0, 2].\n"));
  ASSERT_TRUE(Run("tree:SetMaterial('Nope', 0) tree:SetMaterial('Moss', -1) tree:SetMaterial('Moss', 3)"));
  EXPECT_TRUE(m_Log.Has("Error at function lua_GeomObject::SetMaterial, no material with name Nope.\n"));
  EXPECT_EQ(m_Log.Count("Error at function lua_GeomObject::SetMaterial, mesh number must be in range [0, 2].\n"), 2u);
  EXPECT_TRUE(m_Log.Has("\tlua_GeomObject name: \"Tree10\"\n"));
  EXPECT_EQ(Geom("Tree10")->m_Meshes[0]->m_Material, m_Scene->FindMaterial("Bark"));

  ASSERT_TRUE(Run("body = s:GetGeomObject('Body') body:SetVisible(false)"));
  for (const char *name : {"Body", "Body_skin", "Body_Bip01", "Body_Bip02"}) EXPECT_FALSE(Geom(name)->m_Visible) << name;
  EXPECT_TRUE(Geom("Lantern")->m_Visible);
  EXPECT_EQ(Eval("body:IsVisible()"), "false");
  EXPECT_EQ(Eval("body:GetParentName()"), "Body_Dummy01");

  ASSERT_TRUE(Run("s:GetObject('Body_Dummy01'):PrintHierarchyToLog()"));
  EXPECT_TRUE(m_Log.Has("Hierarchy.\n"));
  EXPECT_TRUE(m_Log.Has(" - \"Body_Dummy01\"\n"));
  EXPECT_TRUE(m_Log.Has(" - -\"Body\"\n"));
  EXPECT_TRUE(m_Log.Has(" - --\"Body_skin\"\n"));
  EXPECT_TRUE(m_Log.Has(" - ---\"Body_Bip02\"\n"));
  EXPECT_TRUE(m_Log.Has(" - -\"Lantern\"\n"));

  m_Scene->SetActiveCamera(static_cast<Camera *>(m_Scene->FindObject("Cam", Object::TypeCamera)));
  Frame();
  Unit unit;
  lua_State *L = m_Host->GetState();
  ScriptBinding::PushInstance(L, ScriptUnit::ClassName, static_cast<ScriptUnit *>(&unit));
  lua_setglobal(L, "owl");
  EXPECT_EQ(Eval("s:GetObject('Stone'):GetDistanceToUnit(owl)"), "5");
  EXPECT_EQ(Eval("s:GetObject('Stone'):GetDistanceToCamera()"), "13");
  EXPECT_EQ(Eval("s:GetObject('Stone'):GetDistanceToUnit(3)"), "0");
  EXPECT_TRUE(m_Log.Has("Error at function lua_Object::GetDistanceToUnit bad parameter 1, expected unit.\n"));
  EXPECT_FALSE(m_Log.Has("Stack size error"));
}

TEST_F(ScriptBindingsTest, AnimationsRunThroughTheWrappersController) {
  ASSERT_TRUE(Run("door = s:GetObject('Door')\n"
                  "door:AddAnimation('open', -10000000, -10000001)\n"
                  "door:StartAnimation('open', 2, false, true)\n"));
  Object *door = Find("Door");
  EXPECT_TRUE(door->m_Playing);
  EXPECT_EQ(door->m_LoopCount, 2);
  EXPECT_EQ(Eval("door:IsAnimationStarted('open')"), "true");
  EXPECT_EQ(Eval("door:IsAnimationStarted('shut')"), "false");
  ASSERT_TRUE(Run("door:SetAnimationSpeed('open', 0.5)"));
  EXPECT_FLOAT_EQ(door->m_AnimationTimer.GetSpeed(), 0.5f);
  // A stop freezes the door where it is; it still counts as started.
  ASSERT_TRUE(Run("door:StopAnimation('open', true)"));
  EXPECT_FLOAT_EQ(door->m_AnimationTimer.GetSpeed(), 0.0f);
  EXPECT_EQ(Eval("door:IsAnimationStarted('open')"), "true");
  // The unblocked start is the same start.
  ASSERT_TRUE(Run("door:StartUnblockedAnimation('open', 1, false, false)"));
  EXPECT_TRUE(door->m_Playing);
  ASSERT_TRUE(Run("door:IsAnimationStarted() door:SetAnimationSpeed('open', 'fast')"));
  EXPECT_TRUE(m_Log.Has("Object Error: bad parameter(1) at function lua_Object::IsAnimationStarted. expected string\n"));
  EXPECT_TRUE(m_Log.Has("Error: bad parameter(2) at function lua_Object::SetAnimationSpeeed. expected number\n"));
  // The start-from-parent flag, alone or down the subtree; the wrapper's own settings.
  ASSERT_TRUE(Run("dummy = s:GetObject('Body_Dummy01') dummy:SetStartAnimationFromParent(false, true) "
                  "dummy:OutputDebugInfo(true) dummy:SetBoundingBoxSize(2.5)"));
  EXPECT_FALSE(Find("Body_Dummy01")->m_AnimationEnabled);
  EXPECT_FALSE(Find("Body_Bip02")->m_AnimationEnabled);
  ASSERT_TRUE(Run("dummy:SetStartAnimationFromParent(true, false) dummy:SetStartAnimationFromParent(true)"));
  EXPECT_TRUE(Find("Body_Dummy01")->m_AnimationEnabled);
  EXPECT_FALSE(Find("Body")->m_AnimationEnabled);
  EXPECT_TRUE(m_Log.Has("Error at function lua_Object::SetStartAnimationFromParent bad parameter 1 expected boolean.\n"));
  lua_State *L = m_Host->GetState();
  lua_getglobal(L, "Body_Dummy01");
  auto *wrapper = static_cast<lua_Object *>(ScriptBinding::TestInstance(L, -1, lua_Object::ClassName));
  lua_pop(L, 1);
  ASSERT_NE(wrapper, nullptr);
  EXPECT_TRUE(wrapper->debugOutput);
  EXPECT_FLOAT_EQ(wrapper->boundingBoxSize, 2.5f);
  // The world matrix of another object as this one's local matrix.
  ASSERT_TRUE(Run("s:GetObject('Stone'):SetMatrixFromObjectAbs(s:GetObject('Lantern'))"));
  EXPECT_EQ(Find("Stone")->m_LocalMatrix, Find("Lantern")->m_WorldMatrix);
  EXPECT_FALSE(m_Log.Has("Stack size error"));
}

TEST_F(ScriptBindingsTest, TuningValuesReachScriptsAndHandlerErrorsAreLogged) {
  TuningControl tuning;
  tuning.Use("LuaVariables.Fog.Density").value = 0.25f;
  m_Host->GetProxy().tuning = &tuning;
  ASSERT_TRUE(Run("Application:RegisterInCtrl('fogDensity', 'Fog.Density', false, '')"));
  EXPECT_EQ(Eval("fogDensity"), "0.25");
  EXPECT_EQ(Eval("Application:GetCtrlValue('LuaVariables.Fog.Density')"), "0.25");
  EXPECT_EQ(Eval("Application:GetCtrlValue('Wind.Speed')"), "0");
  EXPECT_TRUE(tuning.Exists("Wind.Speed"));
  // A handler that fails: logged with its coroutine, chunk and line, and the script goes on.
  ASSERT_TRUE(Run("function OnWind(x)\n  error('no wind ' .. x)\nend\n"
                  "Application:RegisterInCtrl('wind', 'Wind', true, 'OnWind') after = true"));
  EXPECT_TRUE(m_Log.Has("Error while updating ctrl values (coroutine OnWind_coroutine).\n"));
  EXPECT_TRUE(m_Log.Has("LUA: test.lua:2: no wind 0\n")) << m_Log.Text();
  EXPECT_EQ(Eval("after"), "true");
  // A handler that yields stays suspended for the scripts to resume; an update starts it afresh.
  ASSERT_TRUE(Run("function OnRain(x) coroutine.yield() seen = x end "
                  "Application:RegisterInCtrl('rain', 'Rain', true, 'OnRain')"));
  EXPECT_EQ(Eval("coroutine.status(OnRain_coroutine)"), "suspended");
  ASSERT_TRUE(Run("coroutine.resume(OnRain_coroutine)"));
  EXPECT_EQ(Eval("seen"), "0");
  tuning.Use("LuaVariables.Rain").value = 2.0f;
  m_Host->GetProxy().UpdateControlValues(m_Host->GetState());
  EXPECT_EQ(Eval("rain .. coroutine.status(OnRain_coroutine)"), "2suspended");
  EXPECT_EQ(lua_gettop(m_Host->GetState()), 0);

  m_Host->GetProxy().changedValues = {"Fog.Density"};
  EXPECT_EQ(Eval("Application:ValueChanged('Fog.Density') and not Application:ValueChanged('Rain')"), "true");
  ASSERT_TRUE(Run("Application:RegisterInCtrl('x', 'X', 1, 'h')"));
  EXPECT_TRUE(m_Log.Has("Error: Bad parameter(3) at function lua_Proxy::RegisterInCtrl expected boolean\n"));
  m_Host->GetProxy().tuning = nullptr;
  EXPECT_EQ(Eval("Application:GetCtrlValue('Rain')"), "nil");
  EXPECT_TRUE(m_Log.Has("Error at function lua_Proxy::GetCtrlValue TunningControl is not set.\n"));
  EXPECT_FALSE(m_Log.Has("Stack size error"));
}

TEST_F(ScriptBindingsTest, TheProxyGivesTimeScenesByNameAndMessages) {
  lua_Proxy &proxy = m_Host->GetProxy();
  proxy.timer = GetGlobalTimer();
  GetGlobalTimer()->Tick();
  EXPECT_FLOAT_EQ(std::stof(Eval("Application:GetTime()")), static_cast<float>(GetGlobalTimer()->GetTime()));
  EXPECT_FLOAT_EQ(std::stof(Eval("Application:GetElapsedTime()")), GetGlobalTimer()->GetFrameTime());
  proxy.scenes.push_back({m_Scene.get(), nullptr, "Forest"});
  EXPECT_EQ(Eval("rawequal(Application:GetSceneByName('Forest'), Forest) and "
                 "rawequal(Forest, Application:GetSceneByName('Forest'))"),
            "true");
  EXPECT_EQ(Eval("Forest:HasObject('Stone')"), "true");
  m_Log.Reset();
  EXPECT_EQ(Eval("Application:GetSceneByName('Elsewhere')"), "nil");
  EXPECT_TRUE(m_Log.Empty()) << m_Log.Text();
  Messages listener;
  proxy.listeners.push_back(&listener);
  ASSERT_TRUE(Run("Application:SendMessage('owl hoots') Application:SendMessage({})"));
  EXPECT_EQ(listener.received, std::vector<std::string>{"owl hoots"});
  EXPECT_TRUE(m_Log.Has("Error: Bad parameter(1) at function lua_Proxy::SendMessage expected string.\n"));
}

TEST_F(ScriptBindingsTest, AScriptErrorIsALogLineAndTheScriptsGoOn) {
  EXPECT_FALSE(m_Host->Run("local x = nil\nx.y = 1", "broken.lua"));
  EXPECT_TRUE(m_Log.Has("LUA: broken.lua:2: attempt to index")) << m_Log.Text();
  EXPECT_FALSE(m_Host->Run("this is not lua", "garbled.lua"));
  EXPECT_TRUE(m_Log.Has("LUA: garbled.lua:1:")) << m_Log.Text();
  // A script that never ends is stopped, and the next one runs.
  m_Host->SetInstructionLimit(100000);
  EXPECT_FALSE(m_Host->Run("local n = 0\nwhile true do n = n + 1 end", "spin.lua"));
  EXPECT_EQ(m_Log.Count("LUA: script \"spin.lua\" stopped at line 2: it ran past 100000 instructions\n"), 1u);
  EXPECT_TRUE(m_Host->Run("ok = 1", "next.lua"));
  EXPECT_EQ(Eval("ok"), "1");
  // Not as a precompiled chunk, whichever way it comes.
  EXPECT_EQ(Eval("loadstring(string.dump(function() end))"), "nil");
  std::string dump;
  lua_State *L = m_Host->GetState();
  luaL_loadstring(L, "planted = true");
  lua_dump(
      L, [](lua_State *, const void *p, size_t n, void *out) {
        static_cast<std::string *>(out)->append(static_cast<const char *>(p), n);
        return 0;
      },
      &dump);
  lua_pop(L, 1);
  EXPECT_FALSE(m_Host->Run(dump, "planted.lua"));
  EXPECT_TRUE(m_Log.Has("LUA: planted.lua: attempt to load a binary chunk\n")) << m_Log.Text();
  EXPECT_EQ(Eval("planted"), "nil");
  // Files of the storage run the same way; a missing one is a log line.
  EXPECT_FALSE(m_Host->RunFile("absent.lua"));
  EXPECT_TRUE(m_Log.Has("LUA: cannot open the script \"absent.lua\"\n"));
  EXPECT_TRUE(Run("function Frame() frames = (frames or 0) + 1 end"));
  EXPECT_TRUE(m_Host->CallGlobal("Frame"));
  EXPECT_TRUE(m_Host->CallGlobal("NoSuchFunction"));
  EXPECT_EQ(Eval("frames"), "1");
  // No file, process or environment access.
  EXPECT_EQ(Eval("io == nil and os.execute == nil and os.getenv == nil and dofile == nil and require == nil"), "true");
}
