// Shared helpers of the sound tests: the generated sounds, log checks, a private temp dir, reference decoding and a
// DirectSound set-up over the capture sink.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>
#include <vorbis/vorbisfile.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Engine/Sound/DirectSoundSetup.h"
#include "../Support/LogMark.h"
#include "audio_device.h"
#include "platform_clock.h"

namespace sound_test {

inline std::string SoundPath(const char *name) { return std::string(FERNMOOR_SOUNDS_DIR) + "/" + name; }

// A sound test: its log checks read what was logged since its SetUp.
class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override { m_Log.Reset(); }
  std::string LogText() const { return m_Log.Text(); }
  bool Logged(const std::string &text) const { return m_Log.Has(text); }

  LogMark m_Log;
};

// Polls a condition of the sound threads until it holds or the limit passes.
template <class F>
bool WaitFor(F condition, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Waits until the capture sink has recorded at least this many frames that are not silent (what it recorded is taken
// along the way): a count of what was heard, however slowly a loaded machine plays it.
inline bool WaitForHeardFrames(std::size_t frames, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  std::size_t heard = 0;
  return WaitFor(
      [&] {
        const auto recorded = fernmoor::audio::TakeRecording();
        for (std::size_t i = 0; i + 1 < recorded.size(); i += 2)
          if (recorded[i] != 0 || recorded[i + 1] != 0) ++heard;
        return heard >= frames;
      },
      limit);
}

inline std::vector<char> ReadFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::filesystem::path &path, const std::vector<char> &bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A directory of this test alone.
inline std::filesystem::path TempDir() {
  const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
  auto dir = std::filesystem::temp_directory_path() /
             ("fernmoor-sound-" + std::string(info->test_suite_name()) + "-" + info->name() + "-" +
              std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return dir;
}

// The file decoded by libvorbisfile on its own: interleaved 16-bit samples as stored.
inline std::vector<std::int16_t> DecodeOgg(const std::string &path) {
  OggVorbis_File vf;
  std::vector<std::int16_t> pcm;
  if (ov_fopen(path.c_str(), &vf) != 0) return pcm;
  char buffer[4096];
  int section = 0;
  long n;
  while ((n = ov_read(&vf, buffer, sizeof buffer, 0, 2, 1, &section)) > 0) {
    const auto *s = reinterpret_cast<const std::int16_t *>(buffer);
    pcm.insert(pcm.end(), s, s + n / 2);
  }
  ov_clear(&vf);
  return pcm;
}

// The program's DirectSound set-up over the capture sink; released again at the end of the test.
class DirectSoundTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    fernmoor::audio::SetOutputMode(Mode(), 44100);
    ASSERT_EQ(InitDirectSound(reinterpret_cast<HWND>(1)), S_OK);
  }
  void TearDown() override {
    if (g_pDSListener) g_pDSListener->Release();
    if (g_pDSBPrimary) g_pDSBPrimary->Release();
    if (g_pDS) g_pDS->Release();
    g_pDSListener = nullptr;
    g_pDSBPrimary = nullptr;
    g_pDS = nullptr;
    CoUninitialize();
  }
  virtual fernmoor::audio::OutputMode Mode() { return fernmoor::audio::OutputMode::ManualCapture; }

  static std::vector<std::int16_t> Render(std::size_t frames) {
    fernmoor::audio::TakeRecording();
    fernmoor::audio::RenderCapture(frames);
    return fernmoor::audio::TakeRecording();
  }
};

class PacedDirectSoundTest : public DirectSoundTest {
 protected:
  fernmoor::audio::OutputMode Mode() override { return fernmoor::audio::OutputMode::PacedCapture; }
};

// The manual sink with the multimedia clock following the frames it has mixed: the sound threads see exactly as
// much time pass as the test has mixed, and none while it mixes nothing.
class SinkClockDirectSoundTest : public DirectSoundTest {
 protected:
  void SetUp() override {
    DirectSoundTest::SetUp();
    fernmoor::platform::SetMultimediaClock(&SinkClock);
  }
  void TearDown() override {
    fernmoor::platform::SetMultimediaClock(nullptr);
    DirectSoundTest::TearDown();
  }
  static DWORD SinkClock() { return static_cast<DWORD>(fernmoor::audio::MixedFrames() * 1000 / 44100); }
};

}  // namespace sound_test
