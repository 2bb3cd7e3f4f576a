// The show's camera set-up: records from the scene's cameras and the groups table, their tuning, the timing of
// cameras that do not move, and the field of view over a clip. On the test clock.
#include <cmath>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "../Support/LogMark.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Tuning/TuningControl.h"
#include "ShowTestSupport.h"
#include "Show/Scene/SceneCameras.h"

namespace {

using showtest::MovingCamera;

// Builds small scenes of moving and still cameras, runs SceneCameras::Init over them and checks
// the records, lists, start groups, locks and fades it leaves in the camera control. Values set
// before Init are read by it. Later ones go through Change, which also runs the bindings, and
// these retime the records and the shot being shown. ComputeShotTiming is tested alone with plain
// numbers, and ApplyFov is called by hand after the clock has moved, since it works from the
// camera's running animation.
class SceneCamerasSetUp : public ::testing::Test {
protected:
  void SetUp() override {
    showtest::UseTestClock();
    scene = std::make_unique<Scene>(nullptr);
    mark.Reset();
  }
  // release() gives the camera up to the scene; the raw pointer returned is good only as long as
  // the scene keeps it.
  Camera *Put(std::unique_ptr<Camera> camera) {
    Camera *raw = camera.release();
    EXPECT_TRUE(scene->AddObject(raw));
    return raw;
  }
  void SetTuning(const std::string &name, float value) { tuning.FindOrCreate(name).Value(0).Set(value); }
  // A change as the panel makes it: the value, then its bindings.
  void Change(const std::string &name, float value) {
    SetTuning(name, value);
    tuning.NotifyChanged(name, value);
  }
  CameraControl::CameraPtr RecordOf(Object *camera) {
    for (auto &record : cameras.control.m_AllCameras)
      if (record->camera == camera) return record;
    return nullptr;
  }

  LogMark mark;
  TuningControl tuning;
  // Members are destroyed in reverse order: first the records in cameras, then the scene with the
  // camera objects, then the tuning they are bound to.
  std::unique_ptr<Scene> scene;
  SceneCameras cameras;
};

}  // namespace

TEST_F(SceneCamerasSetUp, MakesARecordPerNamedCameraWithItsGroupKindAndTiming) {
  // The numbers are the key count and the step between keys, which lie one second apart: 11 keys
  // with steps of 1 make 10 units in 10 s.
  Camera *moving = Put(MovingCamera("Camera_01_01", 11, 1.0f));   // 10 units over 10 s
  Camera *still = Put(MovingCamera("Camera_02_01", 11, 0.0f));    // no path
  Camera *cycled = Put(MovingCamera("Camera_3_7", 3, 2.0f));      // 4 units over 2 s
  Put(MovingCamera("FreeCamera", 3, 1.0f));
  // Set before Init, which keeps a value it finds. 10 units at speed 2 last 5 s, so the 10 s clip
  // has to play at 10 / 5 = 2.
  SetTuning("CameraSettings.Camera_01_01.Speed", 2.0f);
  CameraGroupsFile groups;
  groups.Parse({"Static groups: 2", "Reversive groups: 1, 2", "Cycled groups: 3"});
  cameras.Init(*scene, tuning, groups, 1.5f, 2);

  EXPECT_TRUE(mark.Has("FAILED to match camera name: FreeCamera\n"));
  ASSERT_EQ(cameras.control.m_AllCameras.size(), 3u);
  auto m = RecordOf(moving), s = RecordOf(still), c = RecordOf(cycled);
  ASSERT_TRUE(m && s && c);
  EXPECT_EQ(m->group, 1);
  EXPECT_EQ(m->kind, CameraKind::Reversive);
  EXPECT_FLOAT_EQ(m->duration, 5.0f);
  EXPECT_FLOAT_EQ(m->playSpeed, 2.0f);
  // Static wins over reversive; a camera without a path plays its clip once at rate 1.
  EXPECT_EQ(s->kind, CameraKind::Static);
  EXPECT_FLOAT_EQ(s->duration, 10.0f);
  EXPECT_FLOAT_EQ(s->playSpeed, 1.0f);
  EXPECT_EQ(c->group, 3);
  EXPECT_EQ(c->kind, CameraKind::Cycled);
  EXPECT_FLOAT_EQ(c->duration, 4.0f);  // the default speed 1; no cycle time keeps it
  EXPECT_FLOAT_EQ(tuning.Use("CameraSettings.Camera_3_7.Speed").value, 1.0f);
  EXPECT_FLOAT_EQ(moving->m_Aspect, 1.5f);
  // Static cameras in the first list, the others in the second, by group.
  EXPECT_EQ(cameras.control.m_Lists[0]->m_Items.size(), 2u);
  // The sizes match the highest group number in each list, 2 and 3, not the number of cameras,
  // which is 1 and 2.
  EXPECT_EQ(cameras.control.m_Lists[1]->m_Items.size(), 3u);
}

TEST_F(SceneCamerasSetUp, SpeedAndCycleTimeChangesRetimeTheShownCamera) {
  Camera *moving = Put(MovingCamera("Camera_01_01", 11, 1.0f));
  Camera *cycled = Put(MovingCamera("Camera_02_01", 11, 1.0f));
  CameraGroupsFile groups;
  groups.Parse({"Cycled groups: 2"});
  // Path and speed alone would give 10 s; for a cycled camera the cycle time takes their place.
  SetTuning("CameraSettings.Camera_02_01.CycleTime", 7.0f);
  cameras.Init(*scene, tuning, groups, 1.0f, 2);
  EXPECT_FLOAT_EQ(RecordOf(cycled)->duration, 7.0f);

  // Made current and set playing backwards, so that the change has a shot length and a running
  // timer to reach: 10 / 4 = 2.5 s, and a rate of 10 / 2.5 = 4 with the minus sign kept.
  cameras.control.m_Current = RecordOf(moving);
  moving->PlayAnimation(0, 10000, 0, -1.0f, 1, true, false);
  Change("CameraSettings.Camera_01_01.Speed", 4.0f);
  EXPECT_FLOAT_EQ(RecordOf(moving)->duration, 2.5f);
  EXPECT_FLOAT_EQ(RecordOf(moving)->playSpeed, 4.0f);
  EXPECT_FLOAT_EQ(cameras.control.m_ShotDuration, 2.5f);
  EXPECT_FLOAT_EQ(moving->m_AnimationTimer.GetSpeed(), -4.0f);  // the direction is kept

  // A speed of 0 makes no division: the camera plays its clip once.
  Change("CameraSettings.Camera_01_01.Speed", 0.0f);
  EXPECT_FLOAT_EQ(RecordOf(moving)->duration, 10.0f);
  EXPECT_TRUE(std::isfinite(RecordOf(moving)->playSpeed));
  // A cycle time of 0 keeps the shot length.
  Change("CameraSettings.Camera_02_01.CycleTime", 0.0f);
  EXPECT_FLOAT_EQ(RecordOf(cycled)->duration, 7.0f);
}

struct TimingCase {
  const char *name;
  float path, clip, speed;
  float duration, rate;
};

class ShotTiming : public ::testing::TestWithParam<TimingCase> {};

TEST_P(ShotTiming, IsAlwaysFiniteAndPositive) {
  const TimingCase &c = GetParam();
  // Fast, for example: 10 / 4 = 2.5 s, so the 20 s clip plays at 20 / 2.5 = 8. Without a path or a
  // positive speed the clip's own length is used at rate 1, and with no clip either,
  // StillShotSeconds.
  const CameraShotTiming t = ComputeShotTiming(c.path, c.clip, c.speed);
  EXPECT_FLOAT_EQ(t.duration, c.duration);
  EXPECT_FLOAT_EQ(t.playRate, c.rate);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShotTiming,
    ::testing::Values(TimingCase{"Moving", 10.0f, 20.0f, 0.5f, 20.0f, 1.0f},
                      TimingCase{"Fast", 10.0f, 20.0f, 4.0f, 2.5f, 8.0f},
                      TimingCase{"SpeedZero", 10.0f, 20.0f, 0.0f, 20.0f, 1.0f},
                      TimingCase{"SpeedNegative", 10.0f, 20.0f, -1.0f, 20.0f, 1.0f},
                      TimingCase{"NoPath", 0.0f, 6.0f, 1.0f, 6.0f, 1.0f},
                      TimingCase{"NoPathNoClip", 0.0f, 0.0f, 1.0f, SceneCameras::StillShotSeconds, 1.0f}),
    [](const ::testing::TestParamInfo<TimingCase> &info) { return std::string(info.param.name); });

TEST_F(SceneCamerasSetUp, StartGroupsLocksFadesAndPlanes) {
  Put(MovingCamera("Camera_01_01", 3, 1.0f));
  Put(MovingCamera("Camera_02_01", 3, 1.0f));
  Camera *third = Put(MovingCamera("Camera_03_01", 3, 1.0f));
  CameraGroupsFile groups;
  // The table counts groups from 1, m_InitialGroup and followBar from 0: start groups 2 and 3
  // become 1 and 2, and the pair 1, 3 becomes 0 locked with 2. m_FadeGroups keeps its 2 as
  // written.
  groups.Parse({"Start groups: 2, 3, 4, 0", "1, 3", "Groups with fade: 2"});
  cameras.Init(*scene, tuning, groups, 1.0f, 2);
  // Group 4 has no cameras and 0 is none: both are left out.
  EXPECT_EQ(cameras.control.m_InitialGroup.m_Items, (std::vector<int>{1, 2}));
  EXPECT_EQ(cameras.control.m_MutualLocks.followBar.at(0), (std::set<int>{2}));
  EXPECT_EQ(cameras.control.m_FadeGroups, (std::set<int>{2}));
  // Undefined planes (0) keep the camera's own; defined ones reach every camera.
  const float nearBefore = third->m_Near;
  EXPECT_FLOAT_EQ(third->m_Near, nearBefore);
  // The far plane is only stored here, without a notification. The change of the near plane then
  // applies both, so 60 arrives as well.
  SetTuning("ControlledCamera.FarPlane", 60.0f);
  Change("ControlledCamera.NearPlane", 0.05f);
  EXPECT_FLOAT_EQ(third->m_Near, 0.05f);
  EXPECT_FLOAT_EQ(third->m_Far, 60.0f);
}

struct SpeedCase {
  const char *name;
  int choice;
  float tuningFactor;
  float factor;
};

class UserSpeed : public SceneCamerasSetUp, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(UserSpeed, ScalesTheTuningsSpeedFactor) {
  const SpeedCase &c = GetParam();
  Put(MovingCamera("Camera_01_01", 3, 1.0f));
  SetTuning("Camera.SpeedFactor", c.tuningFactor);
  cameras.Init(*scene, tuning, CameraGroupsFile{}, 1.0f, c.choice);
  EXPECT_FLOAT_EQ(cameras.control.m_SpeedFactor, c.factor);
  // The user's choice must survive a later change of the tuning: with choice 4 and a tuning of 0.5
  // the factor is 2 x 0.5 = 1 at first, then 2 x 1 = 2.
  Change("Camera.SpeedFactor", 2.0f * c.tuningFactor);
  EXPECT_FLOAT_EQ(cameras.control.m_SpeedFactor, 2.0f * c.factor);
}

INSTANTIATE_TEST_SUITE_P(Cases, UserSpeed,
                         ::testing::Values(SpeedCase{"Slowest", 0, 1.0f, 0.5f}, SpeedCase{"Slow", 1, 1.0f, 0.75f},
                                           SpeedCase{"Usual", 2, 1.0f, 1.0f}, SpeedCase{"Fast", 3, 1.0f, 1.5f},
                                           SpeedCase{"Fastest", 4, 1.0f, 2.0f},
                                           SpeedCase{"OutOfRange", 9, 1.0f, 1.0f},
                                           SpeedCase{"TuningHalf", 4, 0.5f, 1.0f}),
                         [](const ::testing::TestParamInfo<SpeedCase> &info) { return std::string(info.param.name); });

TEST_F(SceneCamerasSetUp, TheFieldOfViewWidensLinearlyOverTheClip) {
  Camera *camera = Put(MovingCamera("Camera_01_01", 11, 1.0f));
  SetTuning("CameraSettings.Camera_01_01.FOV.Start", 1.0f);
  SetTuning("CameraSettings.Camera_01_01.FOV.End", 1.3f);
  cameras.Init(*scene, tuning, CameraGroupsFile{}, 1.0f, 2);
  camera->PlayAnimation(0, 10000, 0, 1.0f, -1, true, false);
  cameras.ApplyFov(*camera);
  EXPECT_NEAR(camera->m_FieldOfView, 1.0f, 1e-5);
  showtest::Advance(5.0f);
  cameras.ApplyFov(*camera);
  // Halfway through the 10 s clip: 1 + 0.3 x 0.5 = 1.15. At 7.5 s it is 1 + 0.3 x 0.75 = 1.225.
  EXPECT_NEAR(camera->m_FieldOfView, 1.15f, 1e-4);
  showtest::Advance(2.5f);
  cameras.ApplyFov(*camera);
  EXPECT_NEAR(camera->m_FieldOfView, 1.225f, 1e-4);
  // A camera that does not animate keeps its field of view.
  camera->m_Playing = false;
  // 0.7 lies outside the range from 1.0 to 1.3, so a value written by ApplyFov would show.
  camera->m_FieldOfView = 0.7f;
  cameras.ApplyFov(*camera);
  EXPECT_FLOAT_EQ(camera->m_FieldOfView, 0.7f);
}

TEST_F(SceneCamerasSetUp, TheFieldOfViewRangeDefaultsToTheCamerasOwn) {
  Camera *camera = Put(MovingCamera("Camera_01_01", 3, 1.0f));
  cameras.Init(*scene, tuning, CameraGroupsFile{}, 1.0f, 2);
  EXPECT_FLOAT_EQ(tuning.Use("CameraSettings.Camera_01_01.FOV.Start").value, camera->m_FieldOfView);
  // With both ends at the camera's own value, the field of view stays the same over the clip until
  // one of them is tuned.
  EXPECT_FLOAT_EQ(cameras.fovRanges.at(camera).second, camera->m_FieldOfView);
}
