/*
 * Checks the scene object: reading keys from a record, playing them, and updating a tree of
 * objects with modifiers and billboards. Keys go into a slot table on a uniform time grid, Animate
 * turns the timer's time into a local matrix, and an update combines that with the parent's world
 * matrix, runs the modifiers and passes the result to the children. The timer test mode is
 * registered during static initialisation, before any test runs. Objects are linked by raw
 * pointers, so the tests keep a whole tree as locals of one scope.
 */
#include "Engine/Scene/Object.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/Scene/CameraView.h"
#include "Engine/Scene/ObjectModifier.h"
#include "../Support/LogMark.h"
#include "ObjectTestSupport.h"

namespace {

// For this executable's every test.
const testing::Environment* const g_TestMode = testing::AddGlobalTestEnvironment(new SceneTest::TimerTestMode);

using SceneTest::Translation;

// A count other than 16 makes a malformed matrix on purpose. The source has just 16 floats, so
// values past them are written as 0 and not read from beyond the matrix.
void AddKey(ScenePack::ObjectProperties& record, int time, const D3DXMATRIX& matrix, int values = 16) {
  ScenePack::MatrixFrame* frame = record.add_matrixframe();
  frame->set_time(time);
  for (int i = 0; i < values; ++i) frame->mutable_matrix()->add_values(i < 16 ? static_cast<const float*>(matrix)[i] : 0.0f);
}

// An object whose keys at `times` move it along x by 10 units a key.
ScenePack::ObjectProperties MovingRecord(const std::string& name, const std::vector<int>& times, int endTime = -1) {
  ScenePack::ObjectProperties record;
  record.set_name(name);
  record.set_animtimestart(times.front());
  // A negative end time means the time of the last key. The list must not be empty, since front()
  // and back() are used.
  record.set_animtimeend(endTime >= 0 ? endTime : times.back());
  for (std::size_t i = 0; i < times.size(); ++i) AddKey(record, times[i], Translation(10.0f * i, 0, 0));
  return record;
}

// Evaluates the animation at a local time.
void AnimateAt(Object& object, float seconds) {
  // The time has to be set first, because Animate reads it from the timer. Times are in seconds
  // here, while the keys of a record are in milliseconds.
  object.m_AnimationTimer.SetTime(seconds);
  object.Animate();
}

// Logs its name, the object and the x of the world matrix at the moment of the call, so one log
// shows both the order of calls and what each modifier saw. The log is held by reference and the
// counter by pointer: both must outlive the modifier, whose destructor still writes to the
// counter. A null counter is allowed.
class CountingModifier : public ObjectModifier {
public:
  CountingModifier(std::vector<std::string>& log, std::string name, int* destroyed = nullptr)
      : m_Log(log), m_Name(std::move(name)), m_Destroyed(destroyed) {}
  ~CountingModifier() override {
    if (m_Destroyed) ++*m_Destroyed;
  }
  void Apply(Object& object) override {
    m_Log.push_back(m_Name + "@" + object.m_Name + ":" + std::to_string(object.m_WorldMatrix._41));
  }

private:
  std::vector<std::string>& m_Log;
  std::string m_Name;
  int* m_Destroyed;
};

// A camera whose position and up direction a test sets directly. The getters return references, so
// the matrix is built in a member and not in a local. RefreshView just counts, which lets a test
// see whether the object asked for a fresh view.
class FakeCamera : public ICameraView {
public:
  D3DXVECTOR3 position{0, 0, 0}, up{0, 0, 1};
  D3DXMATRIX world;
  bool swapped = false;
  int refreshes = 0;
  const D3DXVECTOR3& GetViewPosition() override { return position; }
  const D3DXVECTOR3& GetViewUp() override { return up; }
  const D3DXMATRIX& GetViewWorldMatrix() override {
    D3DXMatrixTranslation(&world, position.x, position.y, position.z);
    return world;
  }
  bool IsViewAxisSwapped() override { return swapped; }
  void RefreshView() override { ++refreshes; }
};

// Compares the first three values of a row. Rows 0 to 2 are the object's axes in world space,
// scaled, and row 3 is its position.
void ExpectRow(const D3DXMATRIX& m, int row, float x, float y, float z) {
  EXPECT_NEAR(m(row, 0), x, 1e-5f) << "row " << row;
  EXPECT_NEAR(m(row, 1), y, 1e-5f) << "row " << row;
  EXPECT_NEAR(m(row, 2), z, 1e-5f) << "row " << row;
}

}  // namespace

TEST(ObjectKeys, SlotTablesPutKeysOnAUniformGrid) {
  struct Case {
    const char* what;
    std::vector<int> times;
    int end;
    std::vector<int> slots;
    std::vector<float> keyTimes;
    float slotDuration;
  };
  // Each slot holds the index of the key that covers it. Keys at 0, 33 and 100 span three steps of
  // 100 / 3 ms, so the slot near 67 has no key of its own and repeats key 1: {0, 1, 1, 2}. With a
  // single key there is no step, and the slot duration is 0.
  const Case cases[] = {
      {"30 per second", {0, 33, 67, 100}, 100, {0, 1, 2, 3}, {0, 0.033f, 0.067f, 0.1f}, 33.333332f},
      {"two keys", {0, 100}, 100, {0, 1}, {0, 0.1f}, 100.0f},
      {"a gap of two frames", {0, 33, 100}, 100, {0, 1, 1, 2}, {0, 0.033f, 0.1f}, 33.333332f},
      {"34-millisecond steps", {0, 34, 68}, 68, {0, 1, 2}, {0, 0.034f, 0.068f}, 34.0f},
      {"one key", {0}, 0, {0}, {0}, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Object object(MovingRecord("Mover", c.times, c.end));
    EXPECT_EQ(object.m_SlotTable, c.slots);
    ASSERT_EQ(object.GetKeyCount(), static_cast<int>(c.times.size()));
    for (std::size_t i = 0; i < c.keyTimes.size(); ++i)
      EXPECT_FLOAT_EQ(object.GetKeyFrame(static_cast<int>(i)).time, c.keyTimes[i]) << i;
    EXPECT_FLOAT_EQ(object.m_SlotDuration, c.slotDuration);
    // The rest transform is the first key.
    EXPECT_EQ(object.m_LocalMatrix, Translation(0, 0, 0));
  }
}

TEST(ObjectKeys, RecordsOutsideTheFormatAreReadSafely) {
  struct Case {
    const char* what;
    ScenePack::ObjectProperties record;
    int keys;
  };
  std::vector<Case> cases;
  ScenePack::ObjectProperties record;
  record.set_name("NoKeys");
  cases.push_back({"no matrix frame", record, 0});
  record = MovingRecord("Short", {0, 33});
  // One malformed matrix costs the record all its keys, not just the bad one: the two good keys
  // before it are dropped as well.
  AddKey(record, 67, Translation(1, 2, 3), 15);
  cases.push_back({"a matrix of 15 values", record, 0});
  record = MovingRecord("Long", {0, 33});
  AddKey(record, 67, Translation(1, 2, 3), 17);
  cases.push_back({"a matrix of 17 values", record, 0});
  cases.push_back({"keys in descending time", MovingRecord("Back", {100, 33, 0}), 1});
  cases.push_back({"keys at the same time", MovingRecord("Same", {0, 0}), 1});
  // Steps of 1 ms up to a billion would need a table of a billion slots. Such a record keeps a
  // single key, as do those whose times don't ascend.
  cases.push_back({"a span of a billion slots", MovingRecord("Far", {0, 1, 1000000000}), 1});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Object object(c.record);
    EXPECT_EQ(object.GetKeyCount(), c.keys);
    EXPECT_EQ(object.m_SlotTable, std::vector<int>{0});
    std::string error;
    // CheckRecord refuses the records without usable matrices but accepts those with odd times,
    // which still give one key to stand on.
    EXPECT_EQ(Object::CheckRecord(c.record, &error), c.keys != 0) << error;
    // It plays nothing and stands still.
    object.PlayAnimation(0, 100, 0, 1.0f, -1, false, false);
    EXPECT_FALSE(object.m_Playing);
    AnimateAt(object, 0.05f);
    object.UpdateTransform(Translation(0, 0, 0));
    // The rest transform is the first key or, without keys, the identity. Both put the object at
    // the origin here, because MovingRecord starts at x = 0.
    EXPECT_EQ(object.m_WorldMatrix, Translation(0, 0, 0));
  }
}

TEST(ObjectKeys, RecordConstructorReadsNamesModesAndProperties) {
  ScenePack::ObjectProperties record = MovingRecord("bb3Fern", {0});
  record.set_parentname("Ground");
  record.set_metadata(R"({"wind": 0.5})");
  Object fern(record);
  EXPECT_EQ(fern.GetType(), Object::TypeObject);
  EXPECT_EQ(fern.m_ParentName, "Ground");
  EXPECT_TRUE(fern.m_Billboard);
  EXPECT_TRUE(fern.m_ViewAligned);
  // The axial flag doesn't depend on the "bb3" prefix: objects made from a record get it, those
  // made from a name alone don't.
  EXPECT_TRUE(fern.m_Axial);
  EXPECT_FLOAT_EQ(fern.m_FrameDuration, 0.033333335f);
  EXPECT_EQ(fern.m_Properties["wind"], 0.5);

  // A "bb_" name is for the scene to act on; text that is not JSON is ignored.
  record.set_name("bb_Leaf");
  record.set_metadata("{not json");
  Object leaf(record);
  EXPECT_FALSE(leaf.m_Billboard);
  EXPECT_TRUE(leaf.m_Properties.is_null());
  record.set_metadata("[1, 2]");
  // An array is valid JSON but can't hold named properties, so it counts as no properties at all.
  EXPECT_TRUE(Object(record).m_Properties.is_null());

  Object plain("Helper");
  EXPECT_FALSE(plain.m_Axial);
  EXPECT_EQ(plain.m_FrameDuration, 0.0f);
  EXPECT_TRUE(plain.m_Properties.is_null());
  EXPECT_EQ(plain.GetKeyCount(), 0);
  // Asking for a key of an object without keys must give the identity and not read past an empty
  // list.
  EXPECT_EQ(plain.GetKeyFrame(0).matrix, Translation(0, 0, 0));
}

TEST(ObjectAnimation, InterpolatesBetweenKeys) {
  Object object(MovingRecord("Mover", {0, 33, 67, 100}));
  object.PlayAnimation(0, 100, 0, 1.0f, -1, false, false);
  ASSERT_TRUE(object.m_Playing);
  EXPECT_FLOAT_EQ(object.m_Period, 0.1f);
  AnimateAt(object, 0.05f);  // halfway between the keys at 0.033 and 0.067
  // Keys 1 and 2 lie at x = 10 and x = 20, and 0.05 is midway between 0.033 and 0.067.
  EXPECT_NEAR(object.m_LocalMatrix._41, 15.0f, 1e-3f);
  AnimateAt(object, 0.12f);  // wrapped: 0.02 into the next period
  // 0.12 is 0.02 into the second period, 0.02 / 0.033 of the way from key 0 to key 1, so x is
  // about 6.06. The progress is 0.02 of a period of 0.1.
  EXPECT_NEAR(object.m_LocalMatrix._41, 10.0f * 0.02f / 0.033f, 1e-3f);
  EXPECT_NEAR(object.GetAnimationProgress(), 0.2f, 1e-4f);
  EXPECT_TRUE(object.IsAnimating(false));

  // Playing from a later key backwards over the end wraps the period around.
  object.PlayAnimation(67, 33, 0, 1.0f, -1, false, false);
  // The range runs from 67 to 100 and on from 0 to 33, so the part between 33 and 67 is left out:
  // 0.1 - 0.034 = 0.066 seconds.
  EXPECT_FLOAT_EQ(object.m_Period, 0.1f - 0.034f);
}

TEST(ObjectAnimation, LoopCountStopsAtTheEndOrTheStart) {
  for (bool restAtStart : {false, true}) {
    SCOPED_TRACE(restAtStart);
    Object object(MovingRecord("Mover", {0, 33, 67, 100}));
    // Two loops of 0.1 seconds end at 0.2. At 0.15 the second loop is still running, at 0.21 it is
    // over. The last argument picks the pose to rest in, x = 0 or x = 30, and without it the
    // sample past the end would show as a jump to 0.01 of a third loop.
    object.PlayAnimation(0, 100, 0, 1.0f, 2, false, restAtStart);
    AnimateAt(object, 0.15f);
    EXPECT_TRUE(object.m_Playing);
    AnimateAt(object, 0.21f);
    EXPECT_FALSE(object.m_Playing);
    EXPECT_FLOAT_EQ(object.m_LocalMatrix._41, restAtStart ? 0.0f : 30.0f);
    EXPECT_EQ(object.GetAnimationProgress(), 0.0f);
  }
}

TEST(ObjectAnimation, TimedEventsFireAsTheKeyTimePassesAndAtTheWrap) {
  Object object(MovingRecord("Mover", {0, 33, 67, 100}));
  std::vector<std::string> fired;
  int user = 7;
  auto note = [&fired](void* value, Object* source, float time) {
    // The time passed to the callback is turned into whole milliseconds, so the log entries can be
    // compared as exact strings.
    fired.push_back(source->m_Name + "/" + std::to_string(*static_cast<int*>(value)) + "/" +
                    std::to_string(static_cast<int>(std::lround(time * 1000))));
  };
  object.AddTimedEvent(0.0f, note, &user);   // at the start
  object.AddTimedEvent(0.05f, note, &user);  // in the middle
  object.AddTimedEvent(0.5f, note, &user);   // outside the period: never
  object.PlayAnimation(0, 100, 0, 1.0f, -1, false, false);
  object.m_LastTime = -1.0f;  // so that the evaluation at time 0 is not skipped

  AnimateAt(object, 0.0f);
  EXPECT_EQ(fired, (std::vector<std::string>{"Mover/7/0"}));
  AnimateAt(object, 0.04f);
  EXPECT_EQ(fired.size(), 1u);
  AnimateAt(object, 0.06f);
  ASSERT_EQ(fired.size(), 2u);
  // The event is set for 50 ms but reports 60, the key time of the evaluation that passed it.
  EXPECT_EQ(fired[1], "Mover/7/60");
  AnimateAt(object, 0.09f);
  AnimateAt(object, 0.13f);  // wraps past the start
  ASSERT_EQ(fired.size(), 3u);
  // 0.13 wraps to 0.03. The event at 0 fires because the start was passed, and the one at 0.05
  // stays quiet because it isn't reached again yet.
  EXPECT_EQ(fired[2], "Mover/7/30");
  AnimateAt(object, 0.13f);  // no new time: no evaluation
  EXPECT_EQ(fired.size(), 3u);
}

TEST(ObjectAnimation, KeyCallbacksAndTheEndOfTheKeys) {
  // Keys 33 ms apart with the end time far beyond them: slots past the table show the last key.
  Object object(MovingRecord("Mover", {0, 33}, 200));
  int landed = 0;
  object.AddKeyCallback(0, [&landed] { ++landed; });
  object.PlayAnimation(0, 200, 0, 1.0f, -1, false, false);
  AnimateAt(object, 0.01f);
  // 0.01 lies in slot 0, so the callback of key 0 runs once. The later evaluations lie beyond that
  // key and must not run it again.
  EXPECT_EQ(landed, 1);
  // The grid step is 33 ms, so 0.1 falls into slot 3 of a table with two entries. Without a bound
  // this would read past the table.
  AnimateAt(object, 0.1f);
  EXPECT_EQ(object.m_LocalMatrix, Translation(10, 0, 0));
  EXPECT_EQ(landed, 1);
  // From the key end time on the last key holds and callbacks stay quiet.
  AnimateAt(object, 0.199f);
  // Just short of the period of 0.2, so the time doesn't wrap back to the first key.
  AnimateAt(object, 0.2f - 1e-7f);
  EXPECT_EQ(object.m_LocalMatrix, Translation(10, 0, 0));
}

TEST(ObjectAnimation, RecursivePlayAndSpeed) {
  Object root("Root"), limb(MovingRecord("Limb", {0, 100})), frozen(MovingRecord("Frozen", {0, 100})),
      tip(MovingRecord("Tip", {0, 100})), bare("Bare");
  Object::AttachTo(&root, &limb);
  Object::AttachTo(&root, &frozen);
  Object::AttachTo(&root, &bare);
  Object::AttachTo(&bare, &tip);
  // The second flag asks for recursion. Here the object itself is switched off, and the recursive
  // call at the end of the test switches off the whole tree.
  frozen.SetAnimationEnabled(false, false);
  root.m_Static = true;
  tip.m_Static = true;

  // Starts 50 ms into the range at double speed, loops without end and includes the children. The
  // start offset shows up as 0.05 on the limb's timer.
  root.PlayAnimation(0, 100, 50, 2.0f, -1, true, false);
  EXPECT_FALSE(root.m_Playing);  // no keys of its own, but its children play
  EXPECT_TRUE(limb.m_Playing);
  EXPECT_FALSE(frozen.m_Playing);
  EXPECT_TRUE(tip.m_Playing);  // reached through a child without keys
  EXPECT_FLOAT_EQ(static_cast<float>(limb.m_AnimationTimer.GetTime()), 0.05f);
  EXPECT_FLOAT_EQ(limb.m_AnimationTimer.GetSpeed(), 2.0f);
  // The static flag must go wherever playing reaches, or the moving local matrices would never get
  // into the world matrices. The root needs it too, although it has no keys, since its children
  // play.
  EXPECT_FALSE(root.m_Static);
  EXPECT_FALSE(tip.m_Static);
  EXPECT_FALSE(root.IsAnimating(false));
  EXPECT_TRUE(root.IsAnimating(true));

  root.SetAnimationSpeed(0.5f);
  EXPECT_FLOAT_EQ(tip.m_AnimationTimer.GetSpeed(), 0.5f);
  SceneTest::AdvanceGlobalTime(0.1);
  // Changing the speed keeps the time already reached: 0.05 from the start plus 0.1 seconds at
  // half speed gives 0.1.
  EXPECT_NEAR(limb.m_AnimationTimer.GetTime(), 0.1, 1e-6);

  root.SetAnimationEnabled(false, true);
  EXPECT_FALSE(tip.m_AnimationEnabled);
}

TEST(ObjectTree, AttachRemoveAndVisitOrder) {
  Object root("Root"), a("A"), b("B"), a1("A1"), a2("A2"), b1("B1"), other("Other");
  Object::AttachTo(&root, &a);
  Object::AttachTo(&root, &b);
  Object::AttachTo(&a, &a1);
  Object::AttachTo(&a, &a2);
  Object::AttachTo(&other, &b1);
  Object::AttachTo(&b, &b1);  // moves it
  EXPECT_TRUE(other.m_Children.empty());
  EXPECT_FALSE(other.m_HasChildren);
  EXPECT_EQ(b1.m_Parent, &b);
  EXPECT_EQ(b1.m_ParentName, "B");

  std::vector<std::string> visited;
  root.ForEachDescendant([&visited](Object* o) { visited.push_back(o->m_Name); });
  // The visit goes level by level: A and B come before any of their children. A visit in depth
  // would give A, A1, A2, B, B1.
  EXPECT_EQ(visited, (std::vector<std::string>{"A", "B", "A1", "A2", "B1"}));

  a.RemoveChild(&a1);
  EXPECT_EQ(a.m_Children, std::vector<Object*>{&a2});
  EXPECT_EQ(a1.m_Parent, &a);  // left as it was
  a.RemoveChild(&a2);
  // The flag has to follow the list: it stays set while A2 is left and is cleared with the last
  // child.
  EXPECT_FALSE(a.m_HasChildren);
}

TEST(ObjectTree, UpdateRunsModifiersBetweenParentAndChildren) {
  // Declared first: the modifiers write to them until the objects are gone.
  std::vector<std::string> log;
  int destroyed = 0;
  Object root("Root"), arm("Arm"), hand("Hand");
  Object::AttachTo(&root, &arm);
  Object::AttachTo(&arm, &hand);
  root.m_WorldMatrix = Translation(1, 0, 0);
  arm.m_LocalMatrix = Translation(2, 0, 0);
  hand.m_LocalMatrix = Translation(4, 0, 0);

  auto first = std::make_shared<CountingModifier>(log, "first", &destroyed);
  arm.AddModifier(first);
  arm.AddModifier(std::make_shared<CountingModifier>(log, "second", &destroyed));
  root.Update();
  // Arm's modifiers see its world matrix (1 + 2) before the hand takes it.
  EXPECT_EQ(log, (std::vector<std::string>{"first@Arm:3.000000", "second@Arm:3.000000"}));
  // The hand adds its own 4 to the arm's 3. It is updated after the arm's modifiers, so a change
  // they made would reach it in the same pass.
  EXPECT_FLOAT_EQ(hand.m_WorldMatrix._41, 7.0f);

  // A static object keeps its world matrix.
  hand.m_Static = true;
  hand.m_LocalMatrix = Translation(8, 0, 0);
  root.Update();
  // With the new local matrix a dynamic hand would be at 3 + 8 = 11. Clearing the flag on the arm
  // then has to reach its children as well.
  EXPECT_FLOAT_EQ(hand.m_WorldMatrix._41, 7.0f);
  arm.MakeDynamic();
  EXPECT_FALSE(hand.m_Static);

  // Owned: the object's modifiers go with it, the one a creator still holds stays until released.
  {
    Object holder("Holder");
    holder.AddModifier(first);
    holder.AddModifier(std::make_shared<CountingModifier>(log, "third", &destroyed));
  }
  // The holder was the sole owner of "third", which is destroyed with it. "first" is still owned
  // by the arm and by the local pointer, so it isn't counted.
  EXPECT_EQ(destroyed, 1);
}

TEST(ObjectTree, ModifierAddedDuringThePassStartsAfterIt) {
  std::vector<std::string> log;
  // Adds a modifier to the object whose modifier list is being walked. Growing that list during
  // the walk could invalidate the iteration, so the object must park the newcomer in
  // m_PendingModifiers. m_Done limits this to one spawn, or each pass would add another.
  class Spawner : public ObjectModifier {
  public:
    explicit Spawner(std::vector<std::string>& log) : m_Log(log) {}
    void Apply(Object& object) override {
      m_Log.push_back("spawner");
      if (!m_Done) object.AddModifier(std::make_shared<CountingModifier>(m_Log, "spawned"));
      m_Done = true;
    }

  private:
    std::vector<std::string>& m_Log;
    bool m_Done = false;
  };
  Object object("Object");
  object.AddModifier(std::make_shared<Spawner>(log));
  object.Update();
  EXPECT_EQ(log, std::vector<std::string>{"spawner"});
  // By the end of the first pass the newcomer has moved from the pending list to the real one,
  // although it hasn't run yet. It runs in the second pass, after the modifier that was there
  // before it.
  EXPECT_EQ(object.m_Modifiers.size(), 2u);
  EXPECT_TRUE(object.m_PendingModifiers.empty());
  object.Update();
  EXPECT_EQ(log, (std::vector<std::string>{"spawner", "spawner", "spawned@Object:0.000000"}));
}

TEST(ObjectTree, NamedCopySharesKeysAndJoinsTheSameParent) {
  Object root("Root"), child("Child");
  Object original(MovingRecord("Original", {0, 33, 67}));
  Object::AttachTo(&root, &original);
  Object::AttachTo(&original, &child);
  std::vector<std::string> log;
  original.AddModifier(std::make_shared<CountingModifier>(log, "m"));

  // Children and modifiers stay with the original, while the copy registers itself with the
  // original's parent, behind the original in the list of children.
  Object copy(original, "Copy");
  EXPECT_EQ(copy.m_Name, "Copy");
  EXPECT_EQ(copy.m_KeyMatrices, original.m_KeyMatrices);  // the same shared keys
  EXPECT_TRUE(copy.m_Children.empty());
  EXPECT_TRUE(copy.m_Modifiers.empty());
  EXPECT_EQ(copy.m_Parent, &root);
  EXPECT_EQ(root.m_Children, (std::vector<Object*>{&original, &copy}));
}

TEST(ObjectBillboard, TurnsTowardsTheCamera) {
  FakeCamera camera;
  // The current view is a shared pointer-like setting that outlasts this test, so it is set back
  // to null below, while the local camera still exists.
  SetCurrentCameraView(&camera);
  const D3DXMATRIX at = Translation(0, 0, 0);

  // Axial: keeps its z axis and turns its y axis towards the camera.
  Object axial(MovingRecord("Axial", {0}));
  axial.m_Billboard = true;
  // The camera's height of 3 must have no effect: the direction is flattened to (1, 0, 0) for the
  // y axis. The z axis stays (0, 0, 1), and x is their cross product, (0, -1, 0).
  camera.position = D3DXVECTOR3(5, 0, 3);
  axial.UpdateTransform(at);
  ExpectRow(axial.m_WorldMatrix, 0, 0, -1, 0);
  ExpectRow(axial.m_WorldMatrix, 1, 1, 0, 0);
  ExpectRow(axial.m_WorldMatrix, 2, 0, 0, 1);

  // Full: the y axis points at the camera, scale and position kept.
  Object full("Full");
  full.m_Billboard = true;
  full.m_LocalMatrix = Translation(0, 0, 0);
  full.m_LocalMatrix._11 = full.m_LocalMatrix._22 = full.m_LocalMatrix._33 = 2.0f;
  full.m_LocalMatrix._43 = 1.0f;
  // The camera is at the object's own height of 1, so the direction is exactly (0, -1, 0). The
  // scale of 2 then makes it (0, -2, 0), and all three axes keep that length.
  camera.position = D3DXVECTOR3(0, -10, 1);
  full.UpdateTransform(at);
  // Two objects have been updated by now, but one refresh is expected in total: the full billboard
  // asks for it, the axial one doesn't.
  EXPECT_EQ(camera.refreshes, 1);
  ExpectRow(full.m_WorldMatrix, 1, 0, -2, 0);
  ExpectRow(full.m_WorldMatrix, 3, 0, 0, 1);
  ExpectRow(full.m_WorldMatrix, 0, -2, 0, 0);
  ExpectRow(full.m_WorldMatrix, 2, 0, 0, 2);

  // View-aligned: turns about its z axis to follow the camera's up direction.
  Object aligned(MovingRecord("bb3Aligned", {0}));
  camera.position = D3DXVECTOR3(0, -10, 0);
  // The up direction is laid along x to force a visible turn. The y axis has to come out opposite
  // to it, at (-1, 0, 0), while z stays as it was.
  camera.up = D3DXVECTOR3(1, 0, 0);
  aligned.UpdateTransform(at);
  ExpectRow(aligned.m_WorldMatrix, 0, 0, 1, 0);
  ExpectRow(aligned.m_WorldMatrix, 1, -1, 0, 0);
  ExpectRow(aligned.m_WorldMatrix, 2, 0, 0, 1);

  // Without a camera nothing turns.
  SetCurrentCameraView(nullptr);
  // The same object was turned a moment ago, so this also shows that the old billboard rotation
  // isn't carried over into the next update.
  aligned.UpdateTransform(at);
  EXPECT_EQ(aligned.m_WorldMatrix, at);
}

TEST(ObjectTree, DumpIndentsEachLevelByOneTab) {
  Object root("Root");
  Object child("Child");
  Object grandchild("Grandchild");
  Object sibling("Sibling");
  Object::AttachTo(&root, &child);
  Object::AttachTo(&child, &grandchild);
  Object::AttachTo(&root, &sibling);
  // The mark is made after the tree is built and just before the dump whose text it is asked for.
  const LogMark mark;
  root.DumpTree("");
  const std::string dumped = mark.Text();
  // Each line carries the log's stamp in front of the indentation.
  const std::vector<std::string> expected = {"- Root\n", "- \tChild\n", "- \t\tGrandchild\n", "- \tSibling\n"};
  std::size_t at = 0;
  for (const std::string& line : expected) {
    // Each search starts behind the previous match, so the lines must appear in this order and not
    // merely somewhere in the text.
    at = dumped.find(line, at);
    ASSERT_NE(at, std::string::npos) << line;
    at += line.size();
  }
  // Locals are destroyed in reverse order, children before the root, so the links are taken apart
  // while all four objects still exist.
  root.RemoveChild(&sibling);
  child.RemoveChild(&grandchild);
  root.RemoveChild(&child);
}
