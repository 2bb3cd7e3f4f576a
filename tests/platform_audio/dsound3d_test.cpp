/*
 * Checks how a mono source placed in 3D reaches the left and right output channels. The gain tests
 * set the listener and the source, play a constant level in a loop and divide the captured samples
 * by that level, so 1.0 means full volume. The listener comes from the primary buffer and the
 * source from a secondary one, and both are made anew for each test. The other tests check default
 * values and refused parameters without rendering anything.
 */
#include <cmath>

#include "dsound_fixture.h"

namespace fernmoor::audio::test {
namespace {

class Sound3D : public CaptureDevice {
 protected:
  void SetUp() override {
    CaptureDevice::SetUp();
    DSBUFFERDESC desc{};
    desc.dwSize = sizeof desc;
    // The 3D flag on the primary buffer is what makes the listener interface available from it.
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D;
    ASSERT_EQ(ds->CreateSoundBuffer(&desc, &primary, nullptr), DS_OK);
    ASSERT_EQ(primary->QueryInterface(IID_IDirectSound3DListener8, reinterpret_cast<void **>(&listener)), S_OK);
    // A 3D buffer has to be mono. Every sample has the same value, so the loop point makes no jump
    // and the level can be read at any frame.
    buffer = MakeBuffer(Pcm(1, 44100), std::vector<std::int16_t>(256, kLevel), DSBCAPS_CTRLVOLUME | DSBCAPS_CTRL3D);
    ASSERT_NE(buffer, nullptr);
    ASSERT_EQ(buffer->QueryInterface(IID_IDirectSound3DBuffer, reinterpret_cast<void **>(&buffer3D)), S_OK);
  }
  void TearDown() override {
    // TearDown also runs after a failed assertion in SetUp, when the later pointers are still
    // null. Everything is released before the base class releases the device.
    if (buffer3D) buffer3D->Release();
    if (buffer) buffer->Release();
    if (listener) listener->Release();
    if (primary) primary->Release();
    CaptureDevice::TearDown();
  }

  void Place(D3DVECTOR position, float minDistance, float maxDistance = DS3D_DEFAULTMAXDISTANCE,
             DWORD mode = DS3DMODE_NORMAL) {
    DS3DBUFFER p{};
    p.dwSize = sizeof p;
    // Reads the current values first, so fields that are not arguments, such as the cone angles,
    // go back unchanged.
    ASSERT_EQ(buffer3D->GetAllParameters(&p), DS_OK);
    p.vPosition = position;
    p.flMinDistance = minDistance;
    p.flMaxDistance = maxDistance;
    p.dwMode = mode;
    ASSERT_EQ(buffer3D->SetAllParameters(&p, DS3D_IMMEDIATE), DS_OK);
  }
  // Rolloff and position return to 1 and the origin unless they are passed, so a call does not
  // inherit them from an earlier one.
  void Orient(D3DVECTOR front, D3DVECTOR top, float rolloff = 1.0f, D3DVECTOR position = {0, 0, 0}) {
    DS3DLISTENER l{};
    l.dwSize = sizeof l;
    ASSERT_EQ(listener->GetAllParameters(&l), DS_OK);
    l.vPosition = position;
    l.vOrientFront = front;
    l.vOrientTop = top;
    l.flRolloffFactor = rolloff;
    ASSERT_EQ(listener->SetAllParameters(&l, DS3D_IMMEDIATE), DS_OK);
  }
  // Steady left and right gains of the buffer as mixed.
  std::pair<double, double> Heard() {
    buffer->SetCurrentPosition(0);
    buffer->Play(0, 0, DSBPLAY_LOOPING);
    // The first 16 frames are thrown away so that the gain can settle after a parameter change.
    Render(16);
    const auto out = Render(16);
    buffer->Stop();
    // Samples are interleaved, so indices 20 and 21 are the left and right samples of frame 10.
    return {out[20] / static_cast<double>(kLevel), out[21] / static_cast<double>(kLevel)};
  }

  // At this level the tolerance of 2e-3 used below allows a difference of 40 sample steps.
  static constexpr std::int16_t kLevel = 20000;
  IDirectSoundBuffer *primary = nullptr;
  IDirectSound3DListener8 *listener = nullptr;
  IDirectSoundBuffer *buffer = nullptr;
  IDirectSound3DBuffer *buffer3D = nullptr;
};

TEST_F(Sound3D, DefaultsAreDirectSounds) {
  DS3DBUFFER p{};
  p.dwSize = sizeof p;
  ASSERT_EQ(buffer3D->GetAllParameters(&p), DS_OK);
  EXPECT_EQ(p.flMinDistance, 1.0f);
  EXPECT_EQ(p.flMaxDistance, 1e9f);
  EXPECT_EQ(p.dwMode, static_cast<DWORD>(DS3DMODE_NORMAL));
  EXPECT_EQ(p.dwInsideConeAngle, 360u);
  DS3DLISTENER l{};
  l.dwSize = sizeof l;
  ASSERT_EQ(listener->GetAllParameters(&l), DS_OK);
  EXPECT_EQ(l.vOrientFront.z, 1.0f);
  EXPECT_EQ(l.vOrientTop.y, 1.0f);
  EXPECT_EQ(l.flRolloffFactor, 1.0f);
  // A dwSize that does not match the structure is refused.
  l.dwSize = 10;
  EXPECT_EQ(listener->GetAllParameters(&l), DSERR_INVALIDPARAM);
}

// Distance attenuation: full volume within the minimum distance, min / (min + rolloff (d - min)) beyond it,
// no further fall past the maximum distance.
TEST_F(Sound3D, AttenuationFollowsTheDistanceModel) {
  struct Case {
    const char *what;
    float z, minDistance, maxDistance, rolloff;
    double gain;
  };
  // Rolloff 2 gives 2 / (2 + 2 * (4 - 2)) = 1/3. In the last case the distance of 100 is held at
  // the maximum of 10, which gives 1 / (1 + 9) = 0.1 and not 0.01.
  const Case cases[] = {
      {"inside the minimum distance", 0.5f, 1, 1e9f, 1, 1.0},
      {"at the minimum distance", 2, 2, 1e9f, 1, 1.0},
      {"twice the minimum", 4, 2, 1e9f, 1, 0.5},
      {"four times the minimum", 8, 2, 1e9f, 1, 0.25},
      {"rolloff 2", 4, 2, 1e9f, 2, 1.0 / 3.0},
      {"rolloff 0", 100, 1, 1e9f, 0, 1.0},
      {"beyond the maximum", 100, 1, 10, 1, 0.1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Orient({0, 0, 1}, {0, 1, 0}, c.rolloff);
    // The listener sits at the origin, so z is the distance. A source straight ahead keeps both
    // channels equal.
    Place({0, 0, c.z}, c.minDistance, c.maxDistance);
    const auto [left, right] = Heard();
    EXPECT_NEAR(left, c.gain, 2e-3);
    EXPECT_NEAR(right, c.gain, 2e-3);
  }
}

// Pan from the listener's orientation (left-handed: right = top x front).
TEST_F(Sound3D, PanFollowsTheListenerOrientation) {
  struct Case {
    const char *what;
    D3DVECTOR front, top, source;
    int side;  // -1 louder left, 0 centred, 1 louder right
  };
  // With top +y and front +z, top x front is +x, so a source at +x is on the right. With front +x
  // the right side is -z, which puts a source at +z on the left. Turning top to -y flips right to
  // -x.
  const Case cases[] = {
      {"ahead", {0, 0, 1}, {0, 1, 0}, {0, 0, 1}, 0},
      {"behind", {0, 0, 1}, {0, 1, 0}, {0, 0, -1}, 0},
      {"to the right", {0, 0, 1}, {0, 1, 0}, {1, 0, 0}, 1},
      {"to the left", {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}, -1},
      {"turned right, source ahead of the turn", {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, 0},
      {"turned right, source at +z is on the left", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, -1},
      {"turned around", {0, 0, -1}, {0, 1, 0}, {1, 0, 0}, -1},
      {"upside down", {0, 0, 1}, {0, -1, 0}, {1, 0, 0}, -1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Orient(c.front, c.top);
    // The sources lie at distance 1, equal to the minimum distance, so only the pan can change the
    // gains.
    Place(c.source, 1.0f);
    const auto [left, right] = Heard();
    if (c.side == 0) {
      // A centred source plays at full volume in both channels, not at a reduced level. To one
      // side, the near channel stays full and only the far one drops.
      EXPECT_NEAR(left, 1.0, 2e-3);
      EXPECT_NEAR(right, 1.0, 2e-3);
    } else if (c.side > 0) {
      EXPECT_NEAR(right, 1.0, 2e-3);
      EXPECT_LT(left, 0.05);
    } else {
      EXPECT_NEAR(left, 1.0, 2e-3);
      EXPECT_LT(right, 0.05);
    }
  }
}

TEST_F(Sound3D, ListenerPositionAndModesMoveTheSource) {
  // The offset from listener to source is (0, 0, 2), so the gain is 1 / (1 + (2 - 1)) = 0.5.
  Orient({0, 0, 1}, {0, 1, 0}, 1.0f, {10, 0, 0});
  Place({10, 0, 2}, 1.0f);  // two units ahead of the moved listener
  auto [left, right] = Heard();
  EXPECT_NEAR(left, 0.5, 2e-3);
  EXPECT_NEAR(right, 0.5, 2e-3);
  // The listener is still at x = 10. Read as a world position, x = 1 would be nine units to its
  // left.
  Place({1, 0, 0}, 1.0f, 1e9f, DS3DMODE_HEADRELATIVE);  // relative to the listener: on its right
  std::tie(left, right) = Heard();
  EXPECT_NEAR(right, 1.0, 2e-3);
  EXPECT_LT(left, 0.05);
  // With 3D processing disabled the position has no effect. In normal mode a distance of 90 would
  // leave a gain of 1/90.
  Place({100, 0, 0}, 1.0f, 1e9f, DS3DMODE_DISABLE);
  std::tie(left, right) = Heard();
  EXPECT_NEAR(left, 1.0, 2e-3);
  EXPECT_NEAR(right, 1.0, 2e-3);
}

TEST_F(Sound3D, InvalidParametersAreRefused) {
  DS3DBUFFER p{};
  p.dwSize = sizeof p;
  buffer3D->GetAllParameters(&p);
  p.flMinDistance = 0.0f;
  EXPECT_EQ(buffer3D->SetAllParameters(&p, DS3D_IMMEDIATE), DSERR_INVALIDPARAM);
  // Made valid again, so that the mode is the only reason for the next refusal.
  p.flMinDistance = 1.0f;
  p.dwMode = 7;
  EXPECT_EQ(buffer3D->SetAllParameters(&p, DS3D_IMMEDIATE), DSERR_INVALIDPARAM);
  // The rolloff factor may go from 0 to 10. The distance factor must be above zero, and 0.5 is
  // accepted.
  EXPECT_EQ(listener->SetRolloffFactor(11.0f, DS3D_IMMEDIATE), DSERR_INVALIDPARAM);
  EXPECT_EQ(listener->SetDistanceFactor(0.0f, DS3D_IMMEDIATE), DSERR_INVALIDPARAM);
  EXPECT_EQ(listener->SetDistanceFactor(0.5f, DS3D_IMMEDIATE), DS_OK);
  // A buffer without 3D control has no 3D interface.
  IDirectSoundBuffer *flat = MakeBuffer(Pcm(1, 44100), std::vector<std::int16_t>(4));
  IDirectSound3DBuffer *none = nullptr;
  EXPECT_EQ(flat->QueryInterface(IID_IDirectSound3DBuffer, reinterpret_cast<void **>(&none)), E_NOINTERFACE);
  flat->Release();
}

}  // namespace
}  // namespace fernmoor::audio::test
