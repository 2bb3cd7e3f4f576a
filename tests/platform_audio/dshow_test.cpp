/*
 * Plays sound files through a filter graph into a capturing output and compares what is heard with
 * samples decoded or read apart from the graph. The fixture selects manual output before it
 * creates the graph, and then fetches the graph's control, event, position and volume interfaces.
 * A test renders a file, runs the graph and pulls blocks with RenderCapture, which is what moves
 * the playing position; TakeRecording then hands over the captured stereo samples. Both sides are
 * trimmed to their first sound before they are compared. The remaining tests cover volume,
 * stopping, seeking and the error codes for bad files.
 */
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "audio_device.h"
#include "dshow.h"
#include "windows.h"

namespace fernmoor::audio::test {
namespace {

std::string Sound(const char *name) { return std::string(FERNMOOR_SOUNDS_DIR) + "/" + name; }

// Widens byte by byte, which keeps ASCII paths intact; a multi-byte character would come out as
// several wide ones.
std::wstring Wide(const std::string &s) { return std::wstring(s.begin(), s.end()); }

// The reference: the file decoded by libvorbisfile on its own, as interleaved stereo.
std::vector<std::int16_t> DecodeOggAsStereo(const std::string &path) {
  // ov_read may return less than the buffer holds, so the loop goes by n, a count of bytes. The
  // arguments ask for little-endian signed 16-bit samples. Zero at the end and a negative error
  // both stop the loop.
  OggVorbis_File vf;
  EXPECT_EQ(ov_fopen(path.c_str(), &vf), 0);
  const int channels = ov_info(&vf, -1)->channels;
  std::vector<std::int16_t> pcm;
  char buffer[4096];
  int section = 0;
  long n;
  while ((n = ov_read(&vf, buffer, sizeof buffer, 0, 2, 1, &section)) > 0) {
    const auto *s = reinterpret_cast<const std::int16_t *>(buffer);
    for (long i = 0; i < n / 2; i += channels) {
      pcm.push_back(s[i]);
      // For a mono file channels - 1 is 0, so the same sample goes to both sides; for stereo it is
      // the right one.
      pcm.push_back(s[i + channels - 1]);
    }
  }
  ov_clear(&vf);
  return pcm;
}

// Captured output from its first sound on, to line up with a reference that starts with its first sound.
std::vector<std::int16_t> FromFirstSound(const std::vector<std::int16_t> &v) {
  // The index moves by whole stereo frames, so left and right cannot change places: 0 0 0 5 is cut
  // to 0 5, because its second frame already has sound on one side. Pure silence gives an empty
  // result.
  std::size_t i = 0;
  while (i + 1 < v.size() && v[i] == 0 && v[i + 1] == 0) i += 2;
  return std::vector<std::int16_t>(v.begin() + static_cast<long>(i), v.end());
}

// The manual sink: the test mixes every block itself, and a block is mixed only once the graph's decoding thread
// has provided its samples, so what is heard is the same on every run, however busy the machine is.
class Graph : public ::testing::Test {
 protected:
  void SetUp() override {
    // The output mode is chosen before the graph exists, so no sound goes to another sink.
    SetOutputMode(OutputMode::ManualCapture, 44100);
    CoInitialize(nullptr);
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                               reinterpret_cast<void **>(&graph)),
              S_OK);
    // Each query adds a reference to the same graph, and TearDown has to give back every one of
    // them.
    ASSERT_EQ(graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void **>(&control)), S_OK);
    ASSERT_EQ(graph->QueryInterface(IID_IMediaEvent, reinterpret_cast<void **>(&events)), S_OK);
    ASSERT_EQ(graph->QueryInterface(IID_IMediaPosition, reinterpret_cast<void **>(&position)), S_OK);
    ASSERT_EQ(graph->QueryInterface(IID_IBasicAudio, reinterpret_cast<void **>(&audio)), S_OK);
  }
  void TearDown() override {
    // When an ASSERT ends SetUp early, the remaining pointers are still null, hence the test in
    // the loop. All releases come before CoUninitialize.
    for (IUnknown *u : std::initializer_list<IUnknown *>{audio, position, events, control, graph})
      if (u) u->Release();
    CoUninitialize();
  }
  void PlayToTheEnd() {
    ASSERT_EQ(control->Run(), S_OK);
    MixToTheEnd();
  }
  // Mixes blocks of a hundredth of a second until the graph reports its end (within twice the file's length).
  void MixToTheEnd() {
    REFTIME duration = 0;
    ASSERT_EQ(position->get_Duration(&duration), S_OK);
    // The limit keeps a graph that does not finish from looping for ever. For a file of half a
    // second it is 2 * 0.5 * 44100 + 4410 = 48510 frames; the extra tenth of a second gives very
    // short files some room.
    const auto limit = static_cast<std::size_t>(2 * duration * 44100) + 4410;
    LONG code = 0;
    std::size_t mixed = 0;
    while (events->WaitForCompletion(0, &code) == E_ABORT && mixed < limit) mixed += RenderCapture(441);
    // If the limit ends the loop, code has not become EC_COMPLETE and this fails. The ASSERT
    // leaves this helper alone, so the calling test still goes on.
    ASSERT_EQ(code, EC_COMPLETE) << "no end after " << mixed << " frames";
  }

  IGraphBuilder *graph = nullptr;
  IMediaControl *control = nullptr;
  IMediaEvent *events = nullptr;
  IMediaPosition *position = nullptr;
  IBasicAudio *audio = nullptr;
};

TEST_F(Graph, PlaysAnOggFileToTheCaptureSinkSampleForSample) {
  const std::string path = Sound("tone_stereo_44k.ogg");
  ASSERT_EQ(graph->RenderFile(Wide(path).c_str(), nullptr), S_OK);
  REFTIME duration = 0;
  ASSERT_EQ(position->get_Duration(&duration), S_OK);
  EXPECT_NEAR(duration, 0.5, 1e-3);
  PlayToTheEnd();
  REFTIME at = 0;
  position->get_CurrentPosition(&at);
  EXPECT_NEAR(at, duration, 1e-3);
  const auto reference = FromFirstSound(DecodeOggAsStereo(path));
  auto heard = FromFirstSound(TakeRecording());
  // The capture may run on past the file's end, since it is taken in whole blocks, so the surplus
  // is cut off. The length is checked first, because resize would fill a short capture with zeros.
  ASSERT_GE(heard.size(), reference.size());
  heard.resize(reference.size());
  EXPECT_EQ(heard, reference);
}

TEST_F(Graph, PlaysAWaveFileAndRewinds) {
  const std::string path = Sound("tone_mono_44k.wav");
  ASSERT_EQ(graph->RenderFile(Wide(path).c_str(), nullptr), S_OK);
  PlayToTheEnd();
  std::ifstream file(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // The samples are expected straight after a plain 44-byte header, so the sound file must have no
  // further chunks before its data.
  const auto *samples = reinterpret_cast<const std::int16_t *>(bytes.data() + 44);
  std::vector<std::int16_t> reference;
  // Every mono sample goes in twice, to match the stereo output.
  for (std::size_t i = 0; i < (bytes.size() - 44) / 2; ++i) reference.insert(reference.end(), 2, samples[i]);
  reference = FromFirstSound(reference);
  auto heard = FromFirstSound(TakeRecording());
  ASSERT_GE(heard.size(), reference.size());
  heard.resize(reference.size());
  EXPECT_EQ(heard, reference);
  // The graph stays running at the end; a seek to the start plays it again, sample for sample.
  EXPECT_EQ(position->put_CurrentPosition(0.0), S_OK);
  // Run is not called again. The seek must also have cleared the earlier completion, or the loop
  // would stop before it mixed a block.
  MixToTheEnd();
  heard = FromFirstSound(TakeRecording());
  ASSERT_GE(heard.size(), reference.size());
  heard.resize(reference.size());
  EXPECT_EQ(heard, reference);
}

TEST_F(Graph, VolumeIsHundredthsOfADecibel) {
  ASSERT_EQ(graph->RenderFile(Wide(Sound("tone_mono_44k.wav")).c_str(), nullptr), S_OK);
  ASSERT_EQ(audio->put_Volume(-2000), S_OK);
  LONG volume = 0;
  audio->get_Volume(&volume);
  EXPECT_EQ(volume, -2000);
  // The range goes from -10000 to 0. A refused value must leave the -2000 in force, which the peak
  // below confirms.
  EXPECT_EQ(audio->put_Volume(1), E_INVALIDARG);
  EXPECT_EQ(audio->put_Volume(-10001), E_INVALIDARG);
  PlayToTheEnd();
  const auto heard = TakeRecording();
  int peak = 0;
  for (std::int16_t s : heard) peak = std::max(peak, std::abs(static_cast<int>(s)));
  // -2000 is -20 dB, a factor of 10^(-20/20) = 0.1. The tone's peak is half of full scale, so
  // about 1638 is expected, give or take 40.
  EXPECT_NEAR(peak, 0.5 * 32767 * 0.1, 40);
}

TEST_F(Graph, StopKeepsThePositionAndWaitsNeedARunningGraph) {
  // The test mixes every frame itself: the position moves only when it does, however busy the machine is.
  SetOutputMode(OutputMode::ManualCapture, 44100);
  ASSERT_EQ(graph->RenderFile(Wide(Sound("music_stereo_44k.ogg")).c_str(), nullptr), S_OK);
  LONG code = 0;
  EXPECT_EQ(events->WaitForCompletion(0, &code), VFW_E_WRONG_STATE);
  ASSERT_EQ(control->Run(), S_OK);
  // A fifth of a second, mixed as the decoding thread provides it (the mix is silent while it falls behind).
  REFTIME at = 0;
  // Silent blocks do not move the position, so the number of blocks needed is not known in
  // advance. The clock stops the test from hanging if the decoder delivers nothing.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (at < 0.2 && std::chrono::steady_clock::now() < until) {
    if (RenderCapture(441) != 441u) break;
    position->get_CurrentPosition(&at);
    if (at < 0.2) std::this_thread::yield();
  }
  ASSERT_GE(at, 0.2);
  // A block is 441 / 44100 = 0.01 seconds, so the loop can pass 0.2 by at most one block.
  EXPECT_LE(at, 0.21);
  EXPECT_EQ(events->WaitForCompletion(0, &code), E_ABORT);
  ASSERT_EQ(control->Stop(), S_OK);
  REFTIME stopped = 0;
  position->get_CurrentPosition(&stopped);
  EXPECT_EQ(stopped, at);
  // A stopped graph is no longer mixed.
  EXPECT_EQ(RenderCapture(4410), 4410u);
  REFTIME later = 0;
  position->get_CurrentPosition(&later);
  // The sink still delivered the 4410 frames asked for, a tenth of a second, yet the stopped
  // graph's position must not move with them.
  EXPECT_EQ(later, at);
  EXPECT_EQ(events->WaitForCompletion(0, &code), VFW_E_WRONG_STATE);
  // A stopped graph can still be moved. Times before the start or past the end are refused.
  EXPECT_EQ(position->put_CurrentPosition(0.0), S_OK);
  position->get_CurrentPosition(&at);
  EXPECT_EQ(at, 0.0);
  EXPECT_EQ(position->put_CurrentPosition(-1.0), E_INVALIDARG);
  EXPECT_EQ(position->put_CurrentPosition(100.0), E_INVALIDARG);
  IVideoWindow *video = nullptr;
  // The graph hands out a video window even for a sound file, but its methods answer that there is
  // none. The pointer holds a reference all the same and has to be released.
  ASSERT_EQ(graph->QueryInterface(IID_IVideoWindow, reinterpret_cast<void **>(&video)), S_OK);
  EXPECT_EQ(video->put_AutoShow(OAFALSE), E_NOINTERFACE);
  video->Release();
}

TEST_F(Graph, OtherFilesFailToRender) {
  // The process number in the name keeps test runs at the same time out of each other's files.
  const auto dir = std::filesystem::temp_directory_path() /
                   ("fernmoor-dshow-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  struct Case {
    const char *name;
    std::string bytes;
    HRESULT expected;
  };
  // The length is given because the text contains zero bytes, and a plain C string would end at
  // the first. The 16 bytes stop right after the "fmt " tag, before any format data.
  std::string truncatedWave("RIFF\x40\0\0\0WAVEfmt ", 16);
  // The content decides, not the file's extension: the empty .ogg counts as an unsupported stream,
  // while a file that starts with a known tag and then breaks off or holds rubbish counts as an
  // invalid format.
  const Case cases[] = {
      {"text.mp3", "ID3 this is not audio", VFW_E_UNSUPPORTED_STREAM},
      {"empty.ogg", "", VFW_E_UNSUPPORTED_STREAM},
      {"broken.ogg", std::string("OggS\0\x02garbage-garbage-garbage", 30), VFW_E_INVALID_FILE_FORMAT},
      {"broken.wav", truncatedWave, VFW_E_INVALID_FILE_FORMAT},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = dir / c.name;
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before RenderFile opens it.
    std::ofstream(path, std::ios::binary) << c.bytes;
    // Every case gets a graph of its own, so one failure cannot affect the next and the fixture's
    // graph stays empty for the checks after the loop.
    IGraphBuilder *g = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                               reinterpret_cast<void **>(&g)),
              S_OK);
    EXPECT_EQ(g->RenderFile(Wide(path.string()).c_str(), nullptr), c.expected);
    g->Release();
  }
  EXPECT_EQ(graph->RenderFile(Wide((dir / "missing.ogg").string()).c_str(), nullptr),
            HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  // The missing file left this graph with nothing to play, so it refuses to run.
  EXPECT_EQ(control->Run(), VFW_E_NOT_CONNECTED);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace fernmoor::audio::test
