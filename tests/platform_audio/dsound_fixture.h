// A DirectSound device over the manual capture sink, and helpers to make buffers of known samples.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "audio_device.h"
#include "dsound.h"

namespace fernmoor::audio::test {

// Derives the block size and byte rate from the other fields: Pcm(2, 44100) gives 4 bytes a frame
// and 176400 bytes a second.
inline WAVEFORMATEX Pcm(WORD channels, DWORD rate, WORD bits = 16) {
  WAVEFORMATEX f{};
  f.wFormatTag = WAVE_FORMAT_PCM;
  f.nChannels = channels;
  f.nSamplesPerSec = rate;
  f.wBitsPerSample = bits;
  f.nBlockAlign = static_cast<WORD>(channels * bits / 8);
  f.nAvgBytesPerSec = rate * f.nBlockAlign;
  return f;
}

// Owns the device. A derived fixture calls this SetUp before it makes buffers and this TearDown
// after it releases them.
class CaptureDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    // Capture runs at 44100 Hz, so a buffer of that rate yields one output frame per source frame.
    SetOutputMode(OutputMode::ManualCapture, 44100);
    ASSERT_EQ(DirectSoundCreate8(nullptr, &ds, nullptr), DS_OK);
    ASSERT_EQ(ds->SetCooperativeLevel(reinterpret_cast<HWND>(1), DSSCL_PRIORITY), DS_OK);
  }
  void TearDown() override {
    if (ds) ds->Release();
  }

  // The caller releases the returned buffer. On failure the test is marked failed and null is
  // returned, since ASSERT macros only work in void functions.
  IDirectSoundBuffer *MakeBuffer(const WAVEFORMATEX &format, const std::vector<std::int16_t> &samples,
                                 DWORD flags = DSBCAPS_CTRLVOLUME) {
    WAVEFORMATEX f = format;
    DSBUFFERDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = flags;
    desc.dwBufferBytes = static_cast<DWORD>(samples.size() * sizeof(std::int16_t));
    desc.lpwfxFormat = &f;
    IDirectSoundBuffer *buffer = nullptr;
    EXPECT_EQ(ds->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
    if (!buffer) return nullptr;
    Fill(buffer, samples);
    return buffer;
  }

  static void Fill(IDirectSoundBuffer *buffer, const std::vector<std::int16_t> &samples) {
    void *p1 = nullptr, *p2 = nullptr;
    DWORD b1 = 0, b2 = 0;
    // Locking the entire buffer from offset 0 gives one region, so p1 covers all samples.
    ASSERT_EQ(buffer->Lock(0, 0, &p1, &b1, &p2, &b2, DSBLOCK_ENTIREBUFFER), DS_OK);
    ASSERT_EQ(b1, samples.size() * sizeof(std::int16_t));
    std::memcpy(p1, samples.data(), b1);
    ASSERT_EQ(buffer->Unlock(p1, b1, p2, b2), DS_OK);
  }

  // Mixes frames and returns them (interleaved stereo).
  static std::vector<std::int16_t> Render(std::size_t frames) {
    // Drops earlier output, so the result holds just these frames, two samples each.
    TakeRecording();
    EXPECT_EQ(RenderCapture(frames), frames);
    return TakeRecording();
  }

  IDirectSound8 *ds = nullptr;
};

}  // namespace fernmoor::audio::test
