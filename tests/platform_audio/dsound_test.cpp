/*
 * Checks playback, cursors, locking, volume, format checks, buffer loss and device queries. The
 * Buffers tests run on the capture device, where sound advances as frames are rendered, so samples
 * and cursor positions can be compared with exact values. Each test makes its own buffers and
 * releases them before the fixture lets go of the device. The last two tests do without the
 * fixture: one enumerates devices, the other opens an SDL output and waits in real time for the
 * play cursor to move.
 */
#include <chrono>
#include <cmath>
#include <string>
#include <thread>

#include "dsound_fixture.h"

namespace fernmoor::audio::test {
namespace {

using Buffers = CaptureDevice;

// Ramp(8) gives 100, 200, up to 800. Distinct values make a swapped channel or a skipped frame
// visible. With the defaults, 327 values are the most that fit in 16 bits.
std::vector<std::int16_t> Ramp(std::size_t n, int start = 100, int step = 100) {
  std::vector<std::int16_t> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::int16_t>(start + step * static_cast<int>(i));
  return v;
}

TEST_F(Buffers, StaticStereoBufferPlaysItsExactSamplesOnceThenRewinds) {
  const std::vector<std::int16_t> samples = Ramp(8);  // 4 stereo frames
  IDirectSoundBuffer *b = MakeBuffer(Pcm(2, 44100), samples);
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  DWORD status = 0;
  b->GetStatus(&status);
  EXPECT_EQ(status, static_cast<DWORD>(DSBSTATUS_PLAYING));
  // Six frames are asked of a four-frame buffer, so the sound ends inside this render and the last
  // two frames are silence.
  const auto out = Render(6);
  std::vector<std::int16_t> expected = samples;
  expected.resize(12, 0);
  EXPECT_EQ(out, expected);
  b->GetStatus(&status);
  EXPECT_EQ(status, 0u);
  // Starts at a value other than zero, so the zeros checked below must come from the call.
  DWORD play = 99, write = 99;
  b->GetCurrentPosition(&play, &write);
  EXPECT_EQ(play, 0u);
  EXPECT_EQ(write, 0u);
  // A buffer that has run to its end no longer counts as a voice, even though it is not released
  // yet.
  EXPECT_EQ(ActiveVoices(), 0u);
  b->Release();
}

TEST_F(Buffers, LoopingMonoBufferWrapsAndFeedsBothChannels) {
  IDirectSoundBuffer *b = MakeBuffer(Pcm(1, 44100), {10, 20, 30});
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  DWORD status = 0;
  b->GetStatus(&status);
  EXPECT_EQ(status, static_cast<DWORD>(DSBSTATUS_PLAYING | DSBSTATUS_LOOPING));
  // Seven frames go twice round the three-frame ring and one frame further, so the next frame to
  // play is 7 mod 3 = 1. Each mono sample appears in both channels.
  const auto out = Render(7);
  const std::vector<std::int16_t> expected = {10, 10, 20, 20, 30, 30, 10, 10, 20, 20, 30, 30, 10, 10};
  EXPECT_EQ(out, expected);
  DWORD play = 0;
  b->GetCurrentPosition(&play, nullptr);
  EXPECT_EQ(play, 2u);  // frame 1 of the ring, 2 bytes a frame
  b->Release();
}

TEST_F(Buffers, CursorsMoveWithTheMixAndStopKeepsThePosition) {
  // One second of stereo silence, 176400 bytes, long enough that the cursor does not wrap in this
  // test.
  IDirectSoundBuffer *b = MakeBuffer(Pcm(2, 44100), std::vector<std::int16_t>(2 * 44100));
  ASSERT_NE(b, nullptr);
  DWORD play = 1, write = 1;
  b->GetCurrentPosition(&play, &write);
  EXPECT_EQ(play, 0u);
  EXPECT_EQ(write, 0u);
  b->Play(0, 0, DSBPLAY_LOOPING);
  Render(1000);
  b->GetCurrentPosition(&play, &write);
  // 1000 frames of 4 bytes each.
  EXPECT_EQ(play, 4000u);
  EXPECT_GT(write, play);  // the write cursor stays ahead while playing
  b->Stop();
  // Rendering while the buffer is stopped must not move the play cursor, and the write cursor
  // falls back to it.
  Render(1000);
  b->GetCurrentPosition(&play, &write);
  EXPECT_EQ(play, 4000u);
  EXPECT_EQ(write, play);
  EXPECT_EQ(b->SetCurrentPosition(400), DS_OK);
  b->GetCurrentPosition(&play, nullptr);
  EXPECT_EQ(play, 400u);
  // The size of the buffer is itself out of range; the last valid offset lies below it.
  EXPECT_EQ(b->SetCurrentPosition(4 * 44100), DSERR_INVALIDPARAM);
  b->Release();
}

TEST_F(Buffers, LockWrapsAroundTheRingInTwoRegions) {
  IDirectSoundBuffer *b = MakeBuffer(Pcm(1, 44100), std::vector<std::int16_t>(100));
  ASSERT_NE(b, nullptr);
  void *p1 = nullptr, *p2 = nullptr;
  DWORD b1 = 0, b2 = 0;
  // The ring holds 200 bytes. A lock of 100 bytes at offset 150 gets 50 up to the end and 50 more
  // from the start, so the second pointer is the start of the ring and lies 150 bytes below the
  // first.
  ASSERT_EQ(b->Lock(150, 100, &p1, &b1, &p2, &b2, 0), DS_OK);
  EXPECT_EQ(b1, 50u);
  EXPECT_EQ(b2, 50u);
  EXPECT_EQ(static_cast<char *>(p1) - static_cast<char *>(p2), 150);
  EXPECT_EQ(b->Unlock(p1, b1, p2, b2), DS_OK);
  EXPECT_EQ(b->Unlock(p1, b1, p2, b2), DSERR_INVALIDPARAM);  // not locked any more
  // A wrapping lock without room for the second region, or outside the ring, is refused.
  EXPECT_EQ(b->Lock(150, 100, &p1, &b1, nullptr, nullptr, 0), DSERR_INVALIDPARAM);
  // Offset 200 is one past the last byte, 201 bytes are more than the ring holds, and a lock of
  // zero bytes is refused as well.
  EXPECT_EQ(b->Lock(200, 10, &p1, &b1, &p2, &b2, 0), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->Lock(0, 201, &p1, &b1, &p2, &b2, 0), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->Lock(0, 0, &p1, &b1, &p2, &b2, 0), DSERR_INVALIDPARAM);
  b->Release();
}

TEST_F(Buffers, VolumeIsHundredthsOfADecibel) {
  IDirectSoundBuffer *b = MakeBuffer(Pcm(1, 44100), std::vector<std::int16_t>(64, 16000));
  ASSERT_NE(b, nullptr);
  struct Case {
    LONG volume;
    double gain;
  };
  // The gain is 10^(volume / 2000), so -600 gives 10^-0.3 = 0.501187 and -2000 gives 0.1. For
  // -10000 the formula leaves 16000 * 0.00001 = 0.16, which the tolerance of 2 accepts as silence.
  for (const Case c : {Case{0, 1.0}, Case{-600, 0.501187}, Case{-2000, 0.1}, Case{-10000, 0.0}}) {
    SCOPED_TRACE(c.volume);
    ASSERT_EQ(b->SetVolume(c.volume), DS_OK);
    // 1 is not a valid volume, so a GetVolume that writes nothing cannot pass.
    LONG back = 1;
    b->GetVolume(&back);
    EXPECT_EQ(back, c.volume);
    b->SetCurrentPosition(0);
    b->Play(0, 0, DSBPLAY_LOOPING);
    Render(8);  // lets the gain settle
    const auto out = Render(8);
    // Index 10 is the left sample of frame 5.
    EXPECT_NEAR(out[10], 16000 * c.gain, 2.0);
    b->Stop();
  }
  // The range is -10000 to 0: a buffer can be made quieter but not amplified.
  EXPECT_EQ(b->SetVolume(1), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->SetVolume(-10001), DSERR_INVALIDPARAM);
  b->Release();

  // No control flags are given, so volume and frequency calls are refused, reads as well as
  // writes.
  IDirectSoundBuffer *plain = MakeBuffer(Pcm(1, 44100), std::vector<std::int16_t>(4), 0);
  ASSERT_NE(plain, nullptr);
  LONG v = 0;
  DWORD freq = 0;
  EXPECT_EQ(plain->SetVolume(-100), DSERR_CONTROLUNAVAIL);
  EXPECT_EQ(plain->GetVolume(&v), DSERR_CONTROLUNAVAIL);
  EXPECT_EQ(plain->GetFrequency(&freq), DSERR_CONTROLUNAVAIL);
  plain->Release();
}

TEST_F(Buffers, PrimaryVolumeScalesTheWholeMix) {
  DSBUFFERDESC desc{};
  desc.dwSize = sizeof desc;
  desc.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRLVOLUME;
  IDirectSoundBuffer *primary = nullptr;
  ASSERT_EQ(ds->CreateSoundBuffer(&desc, &primary, nullptr), DS_OK);
  // -2000 is a gain of 0.1, so 10000 comes out as 1000. It is set before Play, and the very first
  // frame already has to show it.
  ASSERT_EQ(primary->SetVolume(-2000), DS_OK);
  IDirectSoundBuffer *b = MakeBuffer(Pcm(1, 44100), std::vector<std::int16_t>(64, 10000));
  b->Play(0, 0, DSBPLAY_LOOPING);
  const auto out = Render(4);
  EXPECT_NEAR(out[0], 1000, 1);
  b->Release();
  primary->Release();
}

TEST_F(Buffers, LowerRateIsResampledWithInterpolation) {
  IDirectSoundBuffer *b = MakeBuffer(Pcm(1, 22050), {0, 1000, 2000, 3000});
  ASSERT_NE(b, nullptr);
  b->Play(0, 0, 0);
  // The source moves half a frame per output frame, so every second value is the mean of two
  // neighbours, such as 500 between 0 and 1000. After the last sample there is no neighbour in a
  // buffer played once, so 3000 is held.
  const auto out = Render(10);
  const std::vector<std::int16_t> left = {out[0], out[2], out[4], out[6], out[8], out[10], out[12], out[14]};
  EXPECT_EQ(left, (std::vector<std::int16_t>{0, 500, 1000, 1500, 2000, 2500, 3000, 3000}));
  // Index 16 is the left sample of output frame 8, and eight output frames use up the four source
  // frames.
  EXPECT_EQ(out[16], 0);  // finished after 4 source frames
  b->Release();
}

TEST_F(Buffers, EightBitSamplesAreUnsigned) {
  // MakeBuffer writes 16-bit samples, so this buffer is made and filled by hand.
  WAVEFORMATEX f = Pcm(1, 44100, 8);
  DSBUFFERDESC desc{};
  desc.dwSize = sizeof desc;
  desc.dwBufferBytes = 4;
  desc.lpwfxFormat = &f;
  IDirectSoundBuffer *b = nullptr;
  ASSERT_EQ(ds->CreateSoundBuffer(&desc, &b, nullptr), DS_OK);
  void *p1 = nullptr;
  DWORD b1 = 0;
  // The lock starts at 0 and does not wrap, so the second region may be null.
  ASSERT_EQ(b->Lock(0, 4, &p1, &b1, nullptr, nullptr, 0), DS_OK);
  const unsigned char bytes[4] = {128, 192, 64, 255};
  std::memcpy(p1, bytes, 4);
  b->Unlock(p1, b1, nullptr, 0);
  b->Play(0, 0, 0);
  const auto out = Render(4);
  // A byte becomes (value - 128) * 256: 128 is silence, 192 gives 64 * 256 = 16384, and 255 gives
  // 127 * 256 = 32512.
  EXPECT_EQ(out, (std::vector<std::int16_t>{0, 0, 16384, 16384, -16384, -16384, 32512, 32512}));
  b->Release();
}

TEST_F(Buffers, BadDescriptionsAreRefused) {
  struct Case {
    const char *what;
    WAVEFORMATEX format;
    DWORD flags;
    DWORD bytes;
    HRESULT expected;
  };
  // The format tag is still PCM here; it is the sample size that is refused.
  WAVEFORMATEX float32 = Pcm(1, 44100, 32);
  WAVEFORMATEX badAlign = Pcm(2, 44100);
  // 16-bit stereo needs a block of 4 bytes.
  badAlign.nBlockAlign = 2;
  // Above 200000, the highest rate that the device reports in its caps.
  WAVEFORMATEX tooFast = Pcm(1, 400000);
  WAVEFORMATEX adpcm = Pcm(1, 44100);
  adpcm.wFormatTag = 2;
  // Errors in the wave format give DSERR_BADFORMAT, while a valid format with unsuitable flags or
  // size gives DSERR_INVALIDPARAM. A 3D buffer takes its pan from its position, so it cannot have
  // pan control too.
  const Case cases[] = {
      {"32-bit samples", float32, 0, 64, DSERR_BADFORMAT},
      {"block align", badAlign, 0, 64, DSERR_BADFORMAT},
      {"rate", tooFast, 0, 64, DSERR_BADFORMAT},
      {"not PCM", adpcm, 0, 64, DSERR_BADFORMAT},
      {"stereo 3D", Pcm(2, 44100), DSBCAPS_CTRL3D, 64, DSERR_INVALIDPARAM},
      {"3D with pan", Pcm(1, 44100), DSBCAPS_CTRL3D | DSBCAPS_CTRLPAN, 64, DSERR_INVALIDPARAM},
      {"too small", Pcm(1, 44100), 0, 2, DSERR_INVALIDPARAM},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    WAVEFORMATEX f = c.format;
    DSBUFFERDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = c.flags;
    desc.dwBufferBytes = c.bytes;
    desc.lpwfxFormat = &f;
    // Starts as a non-null pointer, so the check below proves that a failed call clears it.
    IDirectSoundBuffer *b = reinterpret_cast<IDirectSoundBuffer *>(1);
    EXPECT_EQ(ds->CreateSoundBuffer(&desc, &b, nullptr), c.expected);
    EXPECT_EQ(b, nullptr);
  }
  DSBUFFERDESC desc{};
  desc.dwSize = 20;
  IDirectSoundBuffer *b = nullptr;
  EXPECT_EQ(ds->CreateSoundBuffer(&desc, &b, nullptr), DSERR_INVALIDPARAM);
}

TEST_F(Buffers, LostBufferRefusesUntilRestoredAndLosesItsMemory) {
  IDirectSoundBuffer *b = MakeBuffer(Pcm(1, 44100), {500, 500, 500, 500});
  ASSERT_NE(b, nullptr);
  b->Play(0, 0, DSBPLAY_LOOPING);
  LoseAllBuffers();
  DWORD status = 0;
  b->GetStatus(&status);
  // Losing the buffer also ends playback: neither the playing nor the looping flag remains.
  EXPECT_EQ(status, static_cast<DWORD>(DSBSTATUS_BUFFERLOST));
  void *p1 = nullptr;
  DWORD b1 = 0;
  EXPECT_EQ(b->Lock(0, 4, &p1, &b1, nullptr, nullptr, 0), DSERR_BUFFERLOST);
  EXPECT_EQ(b->Play(0, 0, 0), DSERR_BUFFERLOST);
  // While the device is held, Restore keeps failing. A caller has to try again later.
  HoldDevice(true);
  EXPECT_EQ(b->Restore(), DSERR_BUFFERLOST);
  HoldDevice(false);
  EXPECT_EQ(b->Restore(), DS_OK);
  b->GetStatus(&status);
  // A restored buffer is stopped and has to be started again.
  EXPECT_EQ(status, 0u);
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  // Zeros and not 500: Restore brings back the memory but not its contents, so the samples must be
  // written again.
  EXPECT_EQ(Render(2), (std::vector<std::int16_t>{0, 0, 0, 0}));
  b->Release();
}

TEST_F(Buffers, PrimaryFormatNeedsPriorityLevel) {
  DSBUFFERDESC desc{};
  desc.dwSize = sizeof desc;
  desc.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D;
  IDirectSoundBuffer *primary = nullptr;
  ASSERT_EQ(ds->CreateSoundBuffer(&desc, &primary, nullptr), DS_OK);
  WAVEFORMATEX f = Pcm(2, 44100);
  // Works because the fixture has set the priority level.
  EXPECT_EQ(primary->SetFormat(&f), DS_OK);
  // Lowering the level also affects a primary buffer that already exists.
  ds->SetCooperativeLevel(reinterpret_cast<HWND>(1), DSSCL_NORMAL);
  EXPECT_EQ(primary->SetFormat(&f), DSERR_PRIOLEVELNEEDED);
  LONG v = 0;
  EXPECT_EQ(primary->GetVolume(&v), DSERR_CONTROLUNAVAIL);  // created without volume control
  IDirectSound3DListener8 *listener = nullptr;
  // The listener depends on the 3D flag given at creation, not on the cooperative level, so it is
  // available at the normal level too.
  ASSERT_EQ(primary->QueryInterface(IID_IDirectSound3DListener8, reinterpret_cast<void **>(&listener)), S_OK);
  listener->Release();
  primary->Release();
}

TEST_F(Buffers, DeviceReportsCapsAndSpeakers) {
  DSCAPS caps{};
  caps.dwSize = sizeof caps;
  ASSERT_EQ(ds->GetCaps(&caps), DS_OK);
  EXPECT_TRUE(caps.dwFlags & DSCAPS_SECONDARY16BIT);
  EXPECT_FALSE(caps.dwFlags & DSCAPS_EMULDRIVER);
  EXPECT_EQ(caps.dwMinSecondarySampleRate, 100u);
  EXPECT_EQ(caps.dwMaxSecondarySampleRate, 200000u);
  // A size that does not match the structure is refused.
  caps.dwSize = 12;
  EXPECT_EQ(ds->GetCaps(&caps), DSERR_INVALIDPARAM);
  DWORD config = 0;
  ASSERT_EQ(ds->GetSpeakerConfig(&config), DS_OK);
  // The value packs the speaker layout and the geometry together, and the macros take them apart.
  EXPECT_EQ(DSSPEAKER_CONFIG(config), DSSPEAKER_STEREO);
  EXPECT_EQ(DSSPEAKER_GEOMETRY(config), DSSPEAKER_GEOMETRY_WIDE);
  SetSpeakerConfig(DSSPEAKER_5POINT1);
  ds->GetSpeakerConfig(&config);
  // The value is compared whole, so no geometry bits may be added to what was set.
  EXPECT_EQ(config, static_cast<DWORD>(DSSPEAKER_5POINT1));
  EXPECT_EQ(ds->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DSERR_INVALIDPARAM);
}

// The default device is reported with a null GUID, which the prefix records. Returning TRUE
// continues the enumeration; context is the vector the caller passed in.
BOOL CALLBACK Collect(LPGUID guid, LPCSTR description, LPCSTR, LPVOID context) {
  auto *names = static_cast<std::vector<std::string> *>(context);
  names->push_back(std::string(guid ? "device:" : "default:") + description);
  return TRUE;
}

TEST(DirectSoundEnumerate, ListsTheDefaultDeviceFirst) {
  std::vector<std::string> names;
  ASSERT_EQ(DirectSoundEnumerate(&Collect, &names), DS_OK);
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names[0], "default:Primary Sound Driver");
}

TEST(DirectSoundCreate, SdlDeviceMixesInRealTime) {
  // The output mode is chosen before the device is created, as in the fixture.
  SetOutputMode(OutputMode::Sdl);
  IDirectSound8 *ds = nullptr;
  ASSERT_EQ(DirectSoundCreate8(nullptr, &ds, nullptr), DS_OK);
  EXPECT_GT(OutputRate(), 0u);
  ds->SetCooperativeLevel(reinterpret_cast<HWND>(1), DSSCL_PRIORITY);
  WAVEFORMATEX f = Pcm(2, 44100);
  DSBUFFERDESC desc{};
  desc.dwSize = sizeof desc;
  // One second of sound. Its contents do not matter, since only the cursor is checked.
  desc.dwBufferBytes = f.nAvgBytesPerSec;
  desc.lpwfxFormat = &f;
  IDirectSoundBuffer *b = nullptr;
  ASSERT_EQ(ds->CreateSoundBuffer(&desc, &b, nullptr), DS_OK);
  b->Play(0, 0, DSBPLAY_LOOPING);
  DWORD play = 0;
  // The wait ends as soon as the cursor moves; ten seconds is just the limit. A steady clock keeps
  // it independent of changes to the system time.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (play == 0 && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    b->GetCurrentPosition(&play, nullptr);
  }
  EXPECT_GT(play, 0u);
  b->Release();
  ds->Release();
  IDirectSound8 *second = nullptr;
  // A non-null outer object asks for COM aggregation, which is refused.
  EXPECT_EQ(DirectSoundCreate8(nullptr, &second, reinterpret_cast<LPUNKNOWN>(1)), DSERR_NOAGGREGATION);
}

}  // namespace
}  // namespace fernmoor::audio::test
