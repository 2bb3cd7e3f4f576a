// Named animations: object, mesh and skeletal entries, the first entry of a name, the key-range sentinels,
// stop and re-timing, and the script-facing overloads reading a Lua stack.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "../Geometry/GeometryTestSupport.h"
#include "../Graphics/DeviceFixture.h"
#include "Engine/Graphics/GeomObject.h"
#include "Engine/Script/AnimationController.h"
#include "Engine/Script/SkeletalAnimationModifierSSE.h"
#include "Engine/Utils/GlobalTimer.h"

using namespace GeometryTest;

namespace {

// Keys at 0 and 1000 ms.
ScenePack::ObjectProperties Keyed(const std::string &name) {
  ScenePack::ObjectProperties p;
  p.set_name(name);
  p.set_animtimestart(0);
  p.set_animtimeend(1000);
  // The y translation equals the time in seconds: 0 at the first key, 1 at the second.
  for (int t : {0, 1000}) {
    ScenePack::MatrixFrame *frame = p.add_matrixframe();
    frame->set_time(t);
    D3DXMATRIX m;
    D3DXMatrixTranslation(&m, 0, static_cast<float>(t) / 1000.0f, 0);
    // The matrix is flattened row by row, so the y translation lands at index 13.
    for (int i = 0; i < 16; ++i) frame->mutable_matrix()->add_values(static_cast<const float *>(m)[i]);
  }
  return p;
}

class AnimationControllerTest : public DeviceTest {
protected:
  // As the first member, its constructor switches the timer mode before the links, objects and
  // controller below are built.
  struct TestClock {
    TestClock() { SetTimerMode(TIMER_MODE_TEST); }
  } m_Clock;

  void SetUp() override {
    DeviceTest::SetUp();
    m_Links.scene.AddMaterial("Skin");
  }
  // The returned pointer belongs to m_Objects and stays valid as the vector grows, because only
  // the unique_ptr moves. A repeated name would replace the earlier object in the scene's map.
  Object *AddObject(const std::string &name, Object *parent = nullptr) {
    m_Objects.push_back(std::make_unique<Object>(Keyed(name)));
    Object *object = m_Objects.back().get();
    if (parent) Object::AttachTo(parent, object);
    m_Links.scene.objects[name] = object;
    return object;
  }
  // Makes a geometry object from a single triangle tied to the given bone names. Like AddObject,
  // it keeps ownership here and registers a raw pointer.
  GeomObject *AddSkin(const std::string &name, const std::vector<std::string> &bones) {
    std::vector<SkinnedVertex> v = {{0, 0, 0, {1, 0, 0}, {0, 255, 255, 255}, 0, 0, 1, 0, 0},
                                    {1, 0, 0, {1, 0, 0}, {0, 255, 255, 255}, 0, 0, 1, 0, 0},
                                    {0, 1, 0, {1, 0, 0}, {0, 255, 255, 255}, 0, 0, 1, 0, 0}};
    m_Geometry.push_back(std::make_unique<GeomObject>(ObjectRecord(name, {{0, {SkinnedRecord(v, {0, 1, 2}, bones)}}}),
                                                      m_Links.SceneLink()));
    GeomObject *skin = m_Geometry.back().get();
    // Only meshes that have no vertex buffer after construction get one here.
    for (auto &mesh : skin->m_Meshes)
      if (!mesh->m_VertexBuffer) mesh->CreateBuffers(false);
    m_Links.scene.objects[name] = skin;
    return skin;
  }
  // TypeObject accepts whatever carries the name; another kind must match the object's type
  // exactly. The lookup captures this fixture, so it must not be kept beyond the test.
  AnimationController::ObjectLookup Lookup() {
    return [this](const std::string &name, int kind) -> Object * {
      Object *found = m_Links.FindObject(name);
      return found && (kind == Object::TypeObject || found->GetType() == kind) ? found : nullptr;
    };
  }

  // Members are destroyed in reverse order: the controller goes first, then the geometry and
  // objects it points at, and these links after them.
  StandIns m_Links;
  std::vector<std::unique_ptr<Object>> m_Objects;
  std::vector<std::unique_ptr<GeomObject>> m_Geometry;
  AnimationController m_Controller;
};

TEST_F(AnimationControllerTest, TheSentinelsPlayTheWholeKeyRangeAndFramesBecomeMilliseconds) {
  Object *door = AddObject("Door");
  // The sentinels stand for the object's own keys, 0 and 1000 ms, which gives a start of 0 and a
  // period of 1 second.
  m_Controller.AddObjectAnimation("all", door, AnimationController::FirstKey, AnimationController::LastKey);
  m_Controller.AddObjectAnimation("part", door, 6, 15);  // 200 ms to 500 ms at 30 frames a second
  EXPECT_FALSE(m_Controller.IsAnimationStarted("all"));
  ASSERT_TRUE(m_Controller.Start("all", 2, false, true));
  EXPECT_TRUE(door->m_Playing);
  EXPECT_FLOAT_EQ(door->m_Start, 0.0f);
  EXPECT_FLOAT_EQ(door->m_Period, 1.0f);
  EXPECT_EQ(door->m_LoopCount, 2);
  EXPECT_TRUE(door->m_RestAtStart);
  // Starting a second entry on the same door re-times it without a stop in between.
  ASSERT_TRUE(m_Controller.Start("part", 0, false, false));
  EXPECT_NEAR(door->m_Start, 0.2f, 1e-4f);
  // The period is a length, not an end time: 0.5 - 0.2 = 0.3 seconds.
  EXPECT_NEAR(door->m_Period, 0.3f, 1e-4f);
  EXPECT_EQ(m_Controller.GetCurrent()->name, "part");
}

TEST_F(AnimationControllerTest, TheFirstEntryOfANameWinsAndUnknownNamesAreLogged) {
  Object *first = AddObject("First");
  Object *second = AddObject("Second");
  m_Controller.AddObjectAnimation("open", first, AnimationController::FirstKey, AnimationController::LastKey);
  // A duplicate name raises no error, but the later entry cannot be reached by that name.
  m_Controller.AddObjectAnimation("open", second, AnimationController::FirstKey, AnimationController::LastKey);
  EXPECT_TRUE(m_Controller.Start("open", 0, false, false));
  EXPECT_TRUE(first->m_Playing);
  EXPECT_FALSE(second->m_Playing);

  EXPECT_FALSE(m_Controller.Start("shut", 0, false, false));
  // These two calls give no result to test, so the log lines below are the evidence that the name
  // was refused.
  m_Controller.Stop("shut");
  m_Controller.SetAnimationSpeed("shut", 2.0f);
  EXPECT_FALSE(m_Controller.IsAnimationStarted("shut"));
  EXPECT_TRUE(m_Log.Has("Error at function AnimationController::Start no animation with given name \"shut\".\n"));
  EXPECT_TRUE(m_Log.Has("Error at function AnimationController::Stop no animation with given name \"shut\".\n"));
  EXPECT_TRUE(m_Log.Has(
      "Error at function AnimationController::SetAnimationSpeed no animation with given name \"shut\".\n"));
  EXPECT_TRUE(m_Log.Has("ERROR: At function AnimationController::IsAnimationStarted trying to get status of unknown "
                        "animation \"shut\".\n"));
}

TEST_F(AnimationControllerTest, StopHaltsTheTimersAndANewSpeedResumesTheCurrentEntry) {
  Object *root = AddObject("Root");
  Object *child = AddObject("Child", root);
  m_Controller.AddObjectAnimation("walk", root, AnimationController::FirstKey, AnimationController::LastKey);
  ASSERT_TRUE(m_Controller.Start("walk", 0, true, false));
  m_Controller.Stop("walk");
  // Stopping sets the speed to 0 on the target and on the child attached to it.
  EXPECT_EQ(root->m_AnimationTimer.GetSpeed(), 0.0f);
  EXPECT_EQ(child->m_AnimationTimer.GetSpeed(), 0.0f);
  // A stopped animation is frozen, not ended, so it still counts as started.
  EXPECT_TRUE(m_Controller.IsAnimationStarted("walk"));
  m_Controller.SetAnimationSpeed("walk", 2.5f);
  EXPECT_EQ(root->m_AnimationTimer.GetSpeed(), 2.5f);
  EXPECT_EQ(child->m_AnimationTimer.GetSpeed(), 2.5f);
  // The new speed is also kept in the entry, not just passed to the timers.
  EXPECT_EQ(m_Controller.GetEntries()[0]->speed, 2.5f);
}

TEST_F(AnimationControllerTest, AMeshAnimationWithOneVertexFrameIsAcceptedButDoesNotPlay) {
  GeomObject *skin = AddSkin("Blob", {"Root"});
  m_Controller.AddMeshAnimation("wobble", skin, 0, 30);
  // True means the name was found, not that something moves; IsAnimationStarted below tells the
  // difference.
  EXPECT_TRUE(m_Controller.Start("wobble", 0, false, false));
  EXPECT_FALSE(skin->m_Timeline.m_Playing);
  EXPECT_FALSE(m_Controller.IsAnimationStarted("wobble"));
}

TEST_F(AnimationControllerTest, ASecondSkeletalAnimationReusesTheModifier) {
  Object *root = AddObject("Root");
  GeomObject *skin = AddSkin("Body", {"Root"});
  // Hidden first, so that the visibility check below proves that adding the animation shows the
  // skin.
  skin->m_Visible = false;
  m_Controller.AddSkeletalAnimation("run", AnimationController::FirstKey, AnimationController::LastKey, Lookup(),
                                    "Root", "Body");
  m_Controller.AddSkeletalAnimation("jump", 0, 15, Lookup(), "Root", "Body");
  // Both calls name the same root and body, so they share one skeletal entry and one modifier,
  // while each still gets its own named entry.
  ASSERT_EQ(m_Controller.GetSkeletalEntries().size(), 1u);
  ASSERT_EQ(skin->m_Modifiers.size(), 1u);
  EXPECT_EQ(skin->m_Modifiers[0]->GetName(), "SkeletalAnimationModifierSSE");
  EXPECT_TRUE(m_Controller.GetSkeletalEntries()[0]->modifier->IsInitialised());
  EXPECT_TRUE(skin->m_Visible);
  EXPECT_FALSE(skin->m_Meshes[0]->m_FrustumTestEnabled);
  ASSERT_EQ(m_Controller.GetEntries().size(), 2u);
  // The target is the root object, not the skin. Started state is read from that target, which is
  // why "jump" reports started once "run" plays.
  EXPECT_EQ(m_Controller.GetEntries()[1]->target, root);
  EXPECT_EQ(m_Controller.GetEntries()[1]->kind, AnimationController::KindSkeletal);
  EXPECT_TRUE(m_Controller.Start("run", 0, true, false));
  EXPECT_TRUE(m_Controller.IsAnimationStarted("jump"));  // the same root plays
}

TEST_F(AnimationControllerTest, SkeletalAnimationsLogAMissingGeometryOrRoot) {
  AddObject("Root");
  AddSkin("Body", {"Root"});
  // The root exists here and only the geometry is missing; the next call reverses that.
  m_Controller.AddSkeletalAnimation("run", 0, 10, Lookup(), "Root", "Nobody");
  m_Controller.AddSkeletalAnimation("run", 0, 10, Lookup(), "Nothing", "Body");
  // A plain object is no geometry object.
  m_Controller.AddSkeletalAnimation("run", 0, 10, Lookup(), "Root", "Root");
  EXPECT_TRUE(m_Log.Has("Error while adding animation no GeomObject with name \"Nobody\"\n"));
  EXPECT_TRUE(m_Log.Has("Error while adding animation no object with name \"Nothing\"\n"));
  EXPECT_TRUE(m_Log.Has("Error while adding animation no GeomObject with name \"Root\"\n"));
  // A refused call must leave no half-made entry under the name.
  EXPECT_TRUE(m_Controller.GetEntries().empty());
}

// Adds a fresh Lua state for each test, closed before the base fixture tears down. No Lua
// libraries are opened, as the tests only push values and call the controller.
class ScriptOverloadsTest : public AnimationControllerTest {
protected:
  void SetUp() override {
    AnimationControllerTest::SetUp();
    m_State = luaL_newstate();
  }
  void TearDown() override {
    lua_close(m_State);
    AnimationControllerTest::TearDown();
  }
  lua_State *m_State = nullptr;
};

TEST_F(ScriptOverloadsTest, ArgumentsAreReadFromTheTopAndRemoved) {
  Object *door = AddObject("Door");
  lua_pushinteger(m_State, 99);  // below the arguments: stays
  lua_pushstring(m_State, "open");
  // Fractions are cut toward zero: 6.9 becomes 6 and -15.7 becomes -15, where rounding down would
  // give -16.
  lua_pushnumber(m_State, 6.9);
  lua_pushnumber(m_State, -15.7);
  m_Controller.AddAnimation(m_State, door);
  // The three arguments are gone and only the 99 remains, so a caller's own values survive.
  EXPECT_EQ(lua_gettop(m_State), 1);
  ASSERT_EQ(m_Controller.GetEntries().size(), 1u);
  EXPECT_EQ(m_Controller.GetEntries()[0]->name, "open");
  EXPECT_EQ(m_Controller.GetEntries()[0]->startFrame, 6);
  EXPECT_EQ(m_Controller.GetEntries()[0]->endFrame, -15);

  m_Controller.AddObjectAnimation("all", door, AnimationController::FirstKey, AnimationController::LastKey);
  // Pushed in the order of the typed overload: name, loop count, then two flags. The last flag is
  // the one seen in m_RestAtStart.
  lua_pushstring(m_State, "all");
  lua_pushnumber(m_State, 3);
  lua_pushboolean(m_State, 0);
  lua_pushboolean(m_State, 1);
  m_Controller.Start(m_State);
  EXPECT_EQ(lua_gettop(m_State), 1);
  EXPECT_TRUE(door->m_Playing);
  EXPECT_EQ(door->m_LoopCount, 3);
  EXPECT_TRUE(door->m_RestAtStart);

  lua_pushstring(m_State, "all");
  // From a script, Stop takes a flag after the name, which the typed overload is called without;
  // leaving it out is one of the bad cases in the next test.
  lua_pushboolean(m_State, 0);
  m_Controller.Stop(m_State);
  EXPECT_EQ(lua_gettop(m_State), 1);
  EXPECT_EQ(door->m_AnimationTimer.GetSpeed(), 0.0f);
  EXPECT_FALSE(m_Log.Has("stack size error"));
}

TEST_F(ScriptOverloadsTest, BadArgumentsAreLoggedAndNothingHappens) {
  Object *door = AddObject("Door");
  struct Case {
    const char *message;
    std::function<void()> push;
    std::function<void()> call;
  };
  // AddAnimation gets a number where the name belongs, Start gets three of its four arguments, and
  // Stop gets one of two.
  const Case cases[] = {
      {"Units Error: bad parameters at function AnimationController::AddAnimation\n",
       [&] { lua_pushnumber(m_State, 1), lua_pushnumber(m_State, 2), lua_pushnumber(m_State, 3); },
       [&] { m_Controller.AddAnimation(m_State, door); }},
      {"Units Error: bad parameters at function AnimationController::Start\n",
       [&] { lua_pushstring(m_State, "open"), lua_pushnumber(m_State, 1), lua_pushboolean(m_State, 1); },
       [&] { m_Controller.Start(m_State); }},
      {"Units Error: bad parameters at function AnimationController::Stop\n", [&] { lua_pushstring(m_State, "open"); },
       [&] { m_Controller.Stop(m_State); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.message);
    // Clears whatever the previous case left, which could otherwise stand in for a missing
    // argument.
    lua_settop(m_State, 0);
    // An earlier case's messages must not satisfy this one's check.
    m_Log.Reset();
    c.push();
    c.call();
    EXPECT_TRUE(m_Log.Has(c.message));
  }
  EXPECT_TRUE(m_Controller.GetEntries().empty());
  // No start succeeded, so there is no current entry and the pointer is null.
  EXPECT_EQ(m_Controller.GetCurrent(), nullptr);
}

}  // namespace
