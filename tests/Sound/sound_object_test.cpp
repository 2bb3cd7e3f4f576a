/*
 * Plays sound objects into a sink that advances only through Render, and compares the rendered
 * samples, device volumes, cursors and log lines with exact expectations. A test creates a sound
 * from a resource, starts it, renders some frames and looks at what was heard. Repeats and moving
 * sources also need SoundObject::UpdateAll, which acts on the registered sounds together. The
 * tests share the global device and listener, so one that changes g_pDS or holds the device has to
 * put it back.
 */
#include <cstring>
#include <memory>

#include "Engine/Scene/Object.h"
#include "Engine/Sound/SoundObject.h"
#include "Engine/Sound/Volume.h"
#include "SoundTestSupport.h"

namespace sound_test {
namespace {

using fernmoor::audio::HoldDevice;
using fernmoor::audio::LoseAllBuffers;

// The ramp wave's samples as stored (interleaved stereo).
std::vector<std::int16_t> RampSamples() {
  // Skips the 44-byte header and takes two bytes per sample; memcpy avoids reading the char buffer
  // through a pointer of another type.
  const std::vector<char> file = ReadFile(SoundPath("ramp_stereo_44k.wav"));
  std::vector<std::int16_t> s((file.size() - 44) / 2);
  std::memcpy(s.data(), file.data() + 44, s.size() * 2);
  return s;
}

LONG DeviceVolume(SoundObject &sound) {
  // Valid levels run from -10000 to 0, so a 1 that comes back shows that GetVolume wrote nothing.
  LONG v = 1;
  sound.GetBuffer()->GetVolume(&v);
  return v;
}

using SoundObjects = DirectSoundTest;

TEST_F(SoundObjects, SetUpLogsTheDeviceAndKeepsTheListener) {
  EXPECT_TRUE(Logged(" Sound device: Primary Sound Driver\n"));
  EXPECT_TRUE(Logged(" Sound device parameters:\n"));
  EXPECT_TRUE(Logged("  supports sample rates from 100 Hz to 200000 Hz\n"));
  EXPECT_TRUE(Logged("The audio is played through stereo speakers.\n"));
  EXPECT_TRUE(Logged("The speakers are directed over an arc of 20 degrees.\n"));
  ASSERT_NE(g_pDSListener, nullptr);
  EXPECT_EQ(g_dsListenerParams.dwSize, sizeof(DS3DLISTENER));
  EXPECT_EQ(g_dsListenerParams.vOrientFront.z, 1.0f);
  WAVEFORMATEX primary{};
  g_pDSBPrimary->GetFormat(&primary, sizeof primary, nullptr);
  EXPECT_EQ(primary.nSamplesPerSec, 44100u);
  EXPECT_EQ(primary.wBitsPerSample, 16);
}

TEST_F(SoundObjects, SpeakerConfigurationTexts) {
  // The combined values carry the speaker layout in the low byte and the stereo angle in a higher
  // one. An angle without a text of its own, such as 33, yields just the first sentence and its
  // line break.
  struct Case {
    DWORD config;
    const char *text;
  };
  const Case cases[] = {
      {DSSPEAKER_DIRECTOUT, "The audio is passed through directly, without being configured for speakers."},
      {DSSPEAKER_HEADPHONE, "The audio is played through headphones."},
      {DSSPEAKER_MONO, "The audio is played through a single speaker."},
      {DSSPEAKER_QUAD, "The audio is played through quadraphonic speakers."},
      {DSSPEAKER_COMBINED(DSSPEAKER_STEREO, 5), "The audio is played through stereo speakers.\nThe speakers are directed over an arc of 5 degrees."},
      {DSSPEAKER_COMBINED(DSSPEAKER_STEREO, 180), "The audio is played through stereo speakers.\nThe speakers are directed over an arc of 180 degrees."},
      {DSSPEAKER_COMBINED(DSSPEAKER_STEREO, 33), "The audio is played through stereo speakers.\n"},
      {DSSPEAKER_SURROUND, "The audio is played through surround speakers."},
      {DSSPEAKER_5POINT1, "The audio is played through a speaker arrangement of five surround speakers with a subwoofer."},
      {DSSPEAKER_7POINT1, "The audio is played through a speaker arrangement of seven surround speakers with a subwoofer."},
      {9, "unknown speaker config"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.config);
    fernmoor::audio::SetSpeakerConfig(c.config);
    EXPECT_EQ(GetSoundDeviceSpeakerConfig(), c.text);
  }
}

TEST_F(SoundObjects, WaveSoundPlaysItsExactSamples) {
  SoundObject sound;
  ASSERT_EQ(sound.Create("RAMP.WAV", SoundObject::READER_WAVE, false), S_OK);
  const auto samples = RampSamples();
  EXPECT_NEAR(sound.GetDuration(), 0.1f, 1e-4f);
  ASSERT_EQ(sound.PlayBuffer(false), S_OK);
  EXPECT_TRUE(sound.IsPlaying());
  // Runs 100 frames past the end so that the buffer stops, then cuts that tail off before the
  // exact comparison.
  auto heard = Render(samples.size() / 2 + 100);
  heard.resize(samples.size());
  EXPECT_EQ(heard, samples);
  EXPECT_FALSE(sound.IsBufferPlaying());
}

TEST_F(SoundObjects, OggSoundFromTheResourcesPlaysAsDecoded) {
  SoundObject sound;
  ASSERT_EQ(sound.Create("TONE.OGG", SoundObject::READER_OGG, false), S_OK);
  const auto reference = DecodeOgg(SoundPath("tone_mono_44k.ogg"));
  ASSERT_EQ(sound.PlayBuffer(false), S_OK);
  const auto heard = Render(reference.size());
  ASSERT_EQ(heard.size(), reference.size() * 2);
  // A mono sound must reach both channels unchanged, so output frame i holds reference[i] twice;
  // every 997th frame is compared.
  for (std::size_t i = 0; i < reference.size(); i += 997) {
    EXPECT_EQ(heard[2 * i], reference[i]);
    EXPECT_EQ(heard[2 * i + 1], reference[i]);
  }
}

TEST_F(SoundObjects, CreateFailuresAreReported) {
  SoundObject missing;
  EXPECT_EQ(missing.Create("no-such-sound.ogg", SoundObject::READER_OGG, false), E_FAIL);
  EXPECT_EQ(missing.GetBuffer(), nullptr);
  EXPECT_EQ(missing.PlayBuffer(false), E_FAIL);
  EXPECT_EQ(missing.Stop(), E_FAIL);
  // Without a buffer the call fails, yet the percentage is stored, as GetVolume shows.
  EXPECT_EQ(missing.SetVolumePercent(50), E_FAIL);
  EXPECT_EQ(missing.GetVolume(), 50);
  SoundObject badKind;
  EXPECT_EQ(badKind.Create("TONE.OGG", 7, false), E_FAIL);
  SoundObject stereo3D;  // a 3D buffer must be mono
  EXPECT_EQ(stereo3D.Create("MUSIC.OGG", SoundObject::READER_OGG, true), DSERR_INVALIDPARAM);
  EXPECT_TRUE(Logged("SoundObject::CreateStaticBuffer error: g_pDS->CreateSoundBuffer for MUSIC.OGG returned "
                     "E_INVALIDARG"))
      << LogText();
  SoundObject unnamed;
  unnamed.Create("", SoundObject::READER_OGG, false);
  EXPECT_EQ(unnamed.GetName(), "Sound id 0");
}

TEST_F(SoundObjects, WithoutDirectSoundNothingIsCreated) {
  // The pointer is global and the fixture's device lies behind it. Only EXPECTs stand before the
  // line that puts it back, so a failed check cannot skip the restore.
  IDirectSound8 *saved = g_pDS;
  g_pDS = nullptr;
  SoundObject sound;
  EXPECT_EQ(sound.Create("TONE.OGG", SoundObject::READER_OGG, false), E_FAIL);
  EXPECT_TRUE(Logged("  SoundObject error: No DirectSound interface\n"));
  EXPECT_EQ(GetSoundDeviceSpeakerConfig(), "unknown speaker config");
  g_pDS = saved;
}

TEST_F(SoundObjects, PlayRepeatedPlaysPassAfterPass) {
  for (int count : {1, 3}) {
    SCOPED_TRACE(count);
    SoundObject sound;
    ASSERT_EQ(sound.Create("RAMP.WAV", SoundObject::READER_WAVE, false), S_OK);
    ASSERT_EQ(sound.PlayRepeated(count), S_OK);
    const std::size_t pass = RampSamples().size() / 2;
    int passes = 0;
    // Ten rounds are more than either count needs, so a surplus pass would be counted too. With 3,
    // the buffer plays at the start of rounds 0, 1 and 2 and is silent from round 3 on. UpdateAll
    // has to follow Render, because it starts the next pass once the buffer has stopped.
    for (int frame = 0; frame < 10; ++frame) {
      if (sound.IsBufferPlaying()) ++passes;
      Render(pass + 1);  // one whole pass and the moment it ends
      SoundObject::UpdateAll();
    }
    EXPECT_EQ(passes, count);
    EXPECT_EQ(sound.GetPlayCount(), 0);
  }
}

TEST_F(SoundObjects, PlayingAgainRestartsOnlyA3DSound) {
  SoundObject flat, positioned;
  ASSERT_EQ(flat.Create("RAMP.WAV", SoundObject::READER_WAVE, false), S_OK);
  ASSERT_EQ(positioned.Create("TONE.OGG", SoundObject::READER_OGG, true), S_OK);
  for (SoundObject *s : {&flat, &positioned}) ASSERT_EQ(s->PlayBuffer(true), S_OK);
  Render(1000);
  for (SoundObject *s : {&flat, &positioned}) ASSERT_EQ(s->PlayBuffer(true), S_OK);
  DWORD flatAt = 0, positionedAt = 0;
  // The cursor counts bytes: 1000 frames of 16-bit stereo are 1000 * 4 = 4000.
  flat.GetBuffer()->GetCurrentPosition(&flatAt, nullptr);
  positioned.GetBuffer()->GetCurrentPosition(&positionedAt, nullptr);
  EXPECT_EQ(flatAt, 4000u);  // left where it was
  EXPECT_EQ(positionedAt, 0u);
  // Position 0 lies within any duration, so this refusal is about the flat sound and not about the
  // range.
  EXPECT_EQ(flat.SetPlayPosition(0.0f), E_FAIL);
  EXPECT_EQ(positioned.SetPlayPosition(5.0f), E_FAIL);  // past its duration
}

TEST_F(SoundObjects, VolumeRangeAndMuteRememberThePercentage) {
  SoundObject a, b;
  ASSERT_EQ(a.Create("RAMP.WAV", SoundObject::READER_WAVE, false), S_OK);
  ASSERT_EQ(b.Create("TONE.OGG", SoundObject::READER_OGG, false), S_OK);
  ASSERT_EQ(a.SetVolumePercent(50), S_OK);
  // Both this value and the -500 for 75 below fit 4000 * log10(percent / 100), rounded: log10(0.5)
  // is about -0.30103, which gives -1204.
  EXPECT_EQ(DeviceVolume(a), -1204);
  b.SetVolumeRange(20, 60);
  ASSERT_EQ(b.SetVolumePercent(50), S_OK);  // 20 + 40 * 0.5 = 40
  EXPECT_EQ(DeviceVolume(b), VolumeToDirectSound(40));

  // The return value is the number of sounds in the list, not just the two made here.
  EXPECT_EQ(SoundObject::ToggleMuteAll(), static_cast<int>(SoundObject::GetAll().size()));
  EXPECT_EQ(DeviceVolume(a), -10000);
  EXPECT_EQ(DeviceVolume(b), -10000);
  EXPECT_EQ(a.SetVolumePercent(75), E_FAIL);  // remembered, not applied while muted
  EXPECT_EQ(DeviceVolume(a), -10000);
  SoundObject::ToggleMuteAll();
  EXPECT_EQ(DeviceVolume(a), -500);
  EXPECT_EQ(DeviceVolume(b), VolumeToDirectSound(40));
  // Four toggles are two full mute cycles, so the sound ends unmuted. The level must not go
  // through the range again on the way: 40 mapped a second time would be 20 + 40 * 0.4 = 36.
  for (int i = 0; i < 4; ++i) SoundObject::ToggleMuteAll();
  EXPECT_EQ(DeviceVolume(b), VolumeToDirectSound(40));
}

TEST_F(SoundObjects, MinimumDistanceIsKeptPositive) {
  SoundObject sound;
  ASSERT_EQ(sound.Create("TONE.OGG", SoundObject::READER_OGG, true), S_OK);
  // Zero is raised to the smallest step above 1 that a float can show, about 1.19e-07, because
  // DirectSound wants a minimum distance above 0.
  ASSERT_EQ(sound.SetObjectProperties(0.0f), S_OK);
  DS3DBUFFER p{};
  p.dwSize = sizeof p;
  sound.Get3DBuffer()->GetAllParameters(&p);
  EXPECT_EQ(p.flMinDistance, 1.1920929e-07f);
  EXPECT_EQ(p.flMaxDistance, 1000000.0f);
  ASSERT_EQ(sound.SetObjectProperties(4.0f), S_OK);
  sound.Get3DBuffer()->GetAllParameters(&p);
  EXPECT_EQ(p.flMinDistance, 4.0f);
  SoundObject flat;
  ASSERT_EQ(flat.Create("TONE.OGG", SoundObject::READER_OGG, false), S_OK);
  EXPECT_EQ(flat.SetObjectProperties(1.0f), E_FAIL);
}

TEST_F(SoundObjects, ALostBufferIsRefilledFromItsReaderBeforeItPlays) {
  SoundObject sound;
  ASSERT_EQ(sound.Create("RAMP.WAV", SoundObject::READER_WAVE, false), S_OK);
  // Restoring a lost buffer gives back its memory but not its contents, so the exact match below
  // needs the samples to be read again.
  LoseAllBuffers();
  ASSERT_EQ(sound.PlayBuffer(false), S_OK);
  const auto samples = RampSamples();
  auto heard = Render(samples.size() / 2);
  EXPECT_EQ(heard, samples);
}

TEST_F(SoundObjects, RestoreGivesUpWhileTheDeviceIsHeld) {
  SoundObject sound;
  ASSERT_EQ(sound.Create("RAMP.WAV", SoundObject::READER_WAVE, false), S_OK);
  LoseAllBuffers();
  // While the device is held, Restore keeps answering DSERR_BUFFERLOST; the limit of 100 tries is
  // what lets PlayBuffer return at all.
  HoldDevice(true);
  EXPECT_EQ(sound.PlayBuffer(false), DSERR_BUFFERLOST);
  EXPECT_TRUE(Logged("  SoundObject::RestoreBuffers error: Restore for RAMP.WAV still returned DSERR_BUFFERLOST after "
                     "100 tries\n"))
      << LogText();
  HoldDevice(false);
  // Giving up is not final: the same sound plays as soon as the device is free.
  EXPECT_EQ(sound.PlayBuffer(false), S_OK);
}

// A sound follows its scene object, and the listener follows the camera: the pan comes from both.
TEST_F(SoundObjects, PositionedSoundFollowsItsObjectAndTheListener) {
  SoundObject sound;
  ASSERT_EQ(sound.Create("TONE.OGG", SoundObject::READER_OGG, true), S_OK);
  ASSERT_EQ(sound.SetObjectProperties(1.0f), S_OK);
  Object source("Owl");
  D3DXMATRIX world;
  D3DXMatrixTranslation(&world, 3.0f, 0.0f, 0.0f);
  source.UpdateTransform(world);
  sound.SetPositionSource(&source);
  // Takes the source's translation over into the sound; the position checked next comes from the
  // world matrix, x = 3.
  SoundObject::UpdateAll();
  EXPECT_EQ(sound.GetPosition().x, 3.0f);
  ASSERT_EQ(UpdateSoundListener({0, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, 1, 0}), S_OK);
  sound.PlayBuffer(true);
  // These 64 frames are rendered but not measured, so the sums below start after the change of
  // position.
  Render(64);
  double left = 0, right = 0;
  auto heard = Render(4410);
  // Adds up the absolute sample values per channel, since the signed values of a tone would
  // largely cancel out.
  for (std::size_t i = 0; i < heard.size(); i += 2) {
    left += std::abs(heard[i]);
    right += std::abs(heard[i + 1]);
  }
  EXPECT_GT(right, 10 * left);  // on the right of a listener facing +z
  // Facing -z with +y still up puts +x on the left, so the same source must now be louder there.
  ASSERT_EQ(UpdateSoundListener({0, 0, 0}, {0, 0, 0}, {0, 0, -1}, {0, 1, 0}), S_OK);  // turned around
  Render(64);
  heard = Render(4410);
  left = right = 0;
  for (std::size_t i = 0; i < heard.size(); i += 2) {
    left += std::abs(heard[i]);
    right += std::abs(heard[i + 1]);
  }
  EXPECT_GT(left, 10 * right);
  EXPECT_EQ(g_dsListenerParams.flDopplerFactor, 0.0f);
  // DirectSound accepts rolloff factors from 0 to 10, so 11 is refused and 2 is taken.
  EXPECT_EQ(SetSoundListenerRolloff(11.0f), DSERR_INVALIDPARAM);
  EXPECT_TRUE(Logged("  SetRolloffFactor error: SetRolloffFactor returned "));
  EXPECT_EQ(SetSoundListenerRolloff(2.0f), S_OK);
  EXPECT_EQ(g_dsListenerParams.flRolloffFactor, 2.0f);
}

}  // namespace
}  // namespace sound_test
