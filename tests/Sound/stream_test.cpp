#include <algorithm>

#include "Engine/Sound/DirectSoundStream.h"
#include "Engine/Sound/OggStream.h"
#include "Engine/Sound/Volume.h"
#include "SoundTestSupport.h"

namespace sound_test {
namespace {

WAVEFORMATEX Stereo44k() {
  WAVEFORMATEX f{};
  f.wFormatTag = WAVE_FORMAT_PCM;
  f.nChannels = 2;
  f.nSamplesPerSec = 44100;
  f.wBitsPerSample = 16;
  f.nBlockAlign = 4;
  f.nAvgBytesPerSec = 176400;
  return f;
}

using Rings = DirectSoundTest;  // the manual sink: the play cursor moves only when the test mixes

TEST_F(Rings, FreeSpaceFollowsThePlayCursor) {
  DirectSoundStream ring;
  ASSERT_TRUE(ring.Create(Stereo44k()));
  const UINT size = ring.GetRingSize();
  EXPECT_EQ(size, 3u * 176400u);
  EXPECT_EQ(ring.GetAvailableSize(), size);  // play cursor equal to the write position: all free
  std::vector<BYTE> data(40000, 1);
  ASSERT_TRUE(ring.AddSoundData(data.data(), 40000));
  EXPECT_EQ(ring.GetAvailableSize(), size - 40000);  // P < W
  ASSERT_TRUE(ring.Play());
  Render(2500);  // 10000 bytes played
  EXPECT_EQ(ring.GetAvailableSize(), size - 30000);
  // Fill up to the play cursor: W wraps behind P.
  std::vector<BYTE> rest(size - 30000 - 4);
  ASSERT_TRUE(ring.AddSoundData(rest.data(), static_cast<UINT>(rest.size())));
  EXPECT_EQ(ring.GetAvailableSize(), 4u);  // W < P
  EXPECT_FALSE(ring.AddSoundData(rest.data(), 8));
  EXPECT_TRUE(Logged("DirectSoundStream::AddSoundData: GetAvailableSize() < dwSize\n"));
  EXPECT_FALSE(ring.AddSoundData(nullptr, 4));
  EXPECT_FALSE(ring.AddSoundData(rest.data(), 0));
  ASSERT_TRUE(ring.Stop());
  EXPECT_EQ(ring.GetAvailableSize(), size);
  EXPECT_FALSE(ring.Stop());  // only a playing ring stops
}

TEST_F(Rings, WithoutABufferEverythingReportsNothing) {
  IDirectSound8 *saved = g_pDS;
  g_pDS = nullptr;
  DirectSoundStream ring;
  EXPECT_FALSE(ring.Create(Stereo44k()));
  g_pDS = saved;
  BYTE b[4] = {};
  EXPECT_EQ(ring.GetAvailableSize(), 0u);
  EXPECT_FALSE(ring.AddSoundData(b, 4));
  EXPECT_FALSE(ring.Play());
  EXPECT_TRUE(Logged("DirectSoundStream == Can't play!\n"));
  EXPECT_EQ(ring.GetVolume(), 0);
}

TEST_F(Rings, MuteAndUnmuteRestoreTheSameVolume) {
  DirectSoundStream ring;
  ASSERT_TRUE(ring.Create(Stereo44k()));
  ring.SetVolume(50);
  EXPECT_EQ(ring.GetVolume(), 57);  // the read-back conversion, as shown
  for (int cycle = 0; cycle < 3; ++cycle) {
    ring.ToggleMute();
    LONG v = 0;
    ring.m_pSoundBuffer->GetVolume(&v);
    EXPECT_EQ(v, -10000);
    ring.SetVolume(50);  // while muted: remembered only
    ring.m_pSoundBuffer->GetVolume(&v);
    EXPECT_EQ(v, -10000);
    ring.ToggleMute();
    ring.m_pSoundBuffer->GetVolume(&v);
    EXPECT_EQ(v, VolumeToDirectSound(50));
  }
}

TEST_F(Rings, ALostRingIsRestoredAndWrittenFromItsWriteCursor) {
  DirectSoundStream ring;
  ASSERT_TRUE(ring.Create(Stereo44k()));
  std::vector<BYTE> data(1000, 7);
  ASSERT_TRUE(ring.AddSoundData(data.data(), 1000));
  fernmoor::audio::LoseAllBuffers();
  ASSERT_TRUE(ring.AddSoundData(data.data(), 1000));
  EXPECT_EQ(ring.GetAvailableSize(), ring.GetRingSize() - 1000);  // written at the restored buffer's cursor, 0
  fernmoor::audio::LoseAllBuffers();
  fernmoor::audio::HoldDevice(true);
  EXPECT_FALSE(ring.AddSoundData(data.data(), 1000));
  EXPECT_TRUE(Logged("m_pSoundBuffer->Lock FAILED: 88780096\n")) << LogText();
  fernmoor::audio::HoldDevice(false);
}

// With the manual sink nothing plays the ring, so the feeding thread falls behind the watch thread's clock: the ring
// runs dry, is stopped, refilled from the start and played again, and the stream stays in its playing state.
TEST_F(Rings, ARingThatRanDryIsRestartedOnceRefilled) {
  COggStream stream;
  ASSERT_TRUE(stream.Init());
  ASSERT_TRUE(stream.Open(SoundPath("music_stereo_44k.ogg").c_str()));
  stream.Play(false);
  // Without a restart the feeder could decode no more than the ring holds (3 s less 81920 bytes).
  ASSERT_TRUE(WaitFor([&] { return stream.GetTimePosition() > 3.0; }, std::chrono::seconds(20)));
  ASSERT_TRUE(WaitFor([&] { return stream.m_pSoundStream->IsPlaying(); }));
  EXPECT_EQ(stream.GetState(), COggStream::STATE_PLAYING);
}

using Streams = PacedDirectSoundTest;  // real time: the threads see the ring play

TEST_F(Streams, WatchThreadStopsARingThatRanDry) {
  DirectSoundStream ring;
  ASSERT_TRUE(ring.Create(Stereo44k()));
  std::vector<BYTE> data(17640);  // 0.1 s
  ASSERT_TRUE(ring.AddSoundData(data.data(), static_cast<UINT>(data.size())));
  ASSERT_TRUE(ring.Play());
  EXPECT_TRUE(ring.IsPlaying());
  ASSERT_TRUE(WaitFor([&] { return ring.HasRunDry(); }));
  EXPECT_FALSE(ring.IsPlaying());
  EXPECT_EQ(ring.GetAvailableSize(), ring.GetRingSize());  // stopped as Stop does: back to the start
  ASSERT_TRUE(ring.AddSoundData(data.data(), static_cast<UINT>(data.size())));
  ASSERT_TRUE(ring.Play());
  EXPECT_FALSE(ring.HasRunDry());
  ASSERT_TRUE(WaitFor([&] { return ring.HasRunDry(); }));
}

using SinkClockStreams = SinkClockDirectSoundTest;  // the ring plays only as far as the test mixes, on its clock

TEST_F(SinkClockStreams, PlayOnceDecodesDrainsAndGoesIdle) {
  COggStream stream;
  ASSERT_TRUE(stream.Init());
  EXPECT_EQ(stream.GetState(), COggStream::STATE_IDLE);
  ASSERT_TRUE(stream.Open(SoundPath("tone_stereo_44k.ogg").c_str()));
  stream.Play(false);
  // Nothing is mixed yet, so no time passes: the feeding thread decodes the rest and appends the silence.
  ASSERT_TRUE(WaitFor([&] { return stream.GetState() == COggStream::STATE_DRAINING; }));
  EXPECT_FALSE(stream.m_pSoundStream->HasRunDry());
  const UINT queued = stream.m_pSoundStream->GetRingSize() - stream.m_pSoundStream->GetAvailableSize();
  // All of it and a hundredth of a second more: the watch thread's clock is then past what was written.
  const std::size_t frames = queued / 4 + 441;
  fernmoor::audio::TakeRecording();
  ASSERT_EQ(fernmoor::audio::RenderCapture(frames), frames);
  ASSERT_TRUE(WaitFor([&] { return stream.GetState() == COggStream::STATE_IDLE; }));
  EXPECT_TRUE(stream.m_pSoundStream->HasRunDry());
  EXPECT_FALSE(stream.m_pSoundStream->IsPlaying());
  // What was heard is the whole sound, then silence.
  const auto reference = DecodeOgg(SoundPath("tone_stereo_44k.ogg"));
  const auto heard = fernmoor::audio::TakeRecording();
  ASSERT_EQ(heard.size(), 2 * frames);
  std::size_t first = 0;
  while (first < heard.size() && heard[first] == 0) ++first;
  std::size_t ref = 0;
  while (ref < reference.size() && reference[ref] == 0) ++ref;
  ASSERT_GE(heard.size() - first, reference.size() - ref);
  EXPECT_TRUE(std::equal(reference.begin() + static_cast<long>(ref), reference.end(),
                         heard.begin() + static_cast<long>(first)));
  EXPECT_TRUE(std::all_of(heard.begin() + static_cast<long>(first + reference.size() - ref), heard.end(),
                          [](std::int16_t s) { return s == 0; }));
}

TEST_F(Streams, LoopingNeverDrainsAndPlayAgainStartsOver) {
  COggStream stream;
  ASSERT_TRUE(stream.Init());
  ASSERT_TRUE(stream.Open(SoundPath("tone_mono_22k.ogg").c_str()));  // 0.5 s
  stream.Play(true);
  // More of the tone than one play holds (22050 frames at the sink's rate) means the feeder went back to the start.
  ASSERT_TRUE(WaitForHeardFrames(33075));
  EXPECT_EQ(stream.GetState(), COggStream::STATE_LOOPING);
  EXPECT_TRUE(stream.m_pSoundStream->IsPlaying());
  stream.Play(false);  // stops first, starts at the first sample
  const int state = stream.GetState();  // the short sound may already be draining
  EXPECT_TRUE(state == COggStream::STATE_PLAYING || state == COggStream::STATE_DRAINING) << state;
  EXPECT_LT(stream.GetTimePosition(), 1.0);
  EXPECT_NEAR(stream.GetTimeTotal(), 0.5, 0.01);
  ASSERT_TRUE(WaitFor([&] { return stream.GetState() == COggStream::STATE_IDLE; }));
  EXPECT_TRUE(stream.Stop());
}

TEST_F(Streams, SilenceAtTheEndIsATenthOfASecond) {
  COggStream stream;
  ASSERT_TRUE(stream.Init());
  ASSERT_TRUE(stream.Open(SoundPath("tone_stereo_44k.ogg").c_str()));
  // Decode the whole sound into the ring by hand: then the next feed appends the silence.
  stream.m_pOggStream->Reset();
  while (stream.m_pOggStream->GetRemainingSamples() > 0) ASSERT_TRUE(stream.Feed());
  const UINT before = stream.m_pSoundStream->GetAvailableSize();
  ASSERT_TRUE(stream.Feed());
  EXPECT_EQ(before - stream.m_pSoundStream->GetAvailableSize(), 17640u);
  EXPECT_EQ(stream.GetState(), COggStream::STATE_DRAINING);
}

TEST_F(Streams, TenFailedFeedsEndTheFeedingThread) {
  COggStream stream;
  ASSERT_TRUE(stream.Init());
  ASSERT_TRUE(stream.Open(SoundPath("music_stereo_44k.ogg").c_str()));
  stream.Play(false);
  // The device takes the buffer away and keeps it: every feed now fails.
  fernmoor::audio::LoseAllBuffers();
  fernmoor::audio::HoldDevice(true);
  ASSERT_TRUE(WaitFor([this] { return Logged("OggStream::Run NumFails >= 10\n"); }));
  ASSERT_EQ(WaitForSingleObject(stream.GetHandle(), 10000), static_cast<DWORD>(WAIT_OBJECT_0));
  DWORD code = 1;
  GetExitCodeThread(stream.GetHandle(), &code);
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(stream.GetState(), COggStream::STATE_IDLE);
  fernmoor::audio::HoldDevice(false);
  // A later Play still pre-fills and starts the ring, which runs dry with no thread to feed it.
  stream.Play(false);
  EXPECT_EQ(stream.GetState(), COggStream::STATE_PLAYING);
  ASSERT_TRUE(WaitFor([&] { return stream.m_pSoundStream->HasRunDry(); }));
}

TEST_F(Streams, OpenFailuresLeaveAStreamThatDoesNothing) {
  COggStream stream;
  ASSERT_TRUE(stream.Init());
  EXPECT_FALSE(stream.Open("no-such-music.ogg"));
  EXPECT_TRUE(Logged("m_pOggStream->Open 0 no-such-music.ogg FAILED: 80004005\n")) << LogText();
  stream.Play(true);
  EXPECT_EQ(stream.GetState(), COggStream::STATE_IDLE);
  EXPECT_FALSE(stream.Feed());
}

}  // namespace
}  // namespace sound_test
