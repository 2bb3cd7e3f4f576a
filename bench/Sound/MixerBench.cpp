// CPU time to mix one second of 44.1 kHz stereo output from 32 looping voices, 8 of them positioned in 3D.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "audio_device.h"
#include "dsound.h"

namespace {

// Returns a looping voice that is already playing one second of a 16-bit sine, or null when the
// buffer cannot be created. The caller owns the reference and must release it.
IDirectSoundBuffer *MakeVoice(IDirectSound8 *ds, WORD channels, DWORD rate, DWORD flags, double frequency) {
  WAVEFORMATEX f{};
  f.wFormatTag = WAVE_FORMAT_PCM;
  f.nChannels = channels;
  f.nSamplesPerSec = rate;
  f.wBitsPerSample = 16;
  f.nBlockAlign = static_cast<WORD>(channels * 2);
  f.nAvgBytesPerSec = rate * f.nBlockAlign;
  DSBUFFERDESC desc{};
  desc.dwSize = sizeof desc;
  desc.dwFlags = flags;
  desc.dwBufferBytes = f.nAvgBytesPerSec;  // one second
  desc.lpwfxFormat = &f;
  IDirectSoundBuffer *b = nullptr;
  if (FAILED(ds->CreateSoundBuffer(&desc, &b, nullptr))) return nullptr;
  void *p = nullptr;
  DWORD bytes = 0;
  // The entire-buffer flag makes the zero byte count irrelevant; `bytes` receives the real size.
  b->Lock(0, 0, &p, &bytes, nullptr, nullptr, DSBLOCK_ENTIREBUFFER);
  auto *s = static_cast<std::int16_t *>(p);
  // The integer division gives all channels of a frame the same value: stereo samples 6 and 7 both
  // belong to frame 3.
  for (DWORD i = 0; i < bytes / 2; ++i)
    s[i] = static_cast<std::int16_t>(3000 * std::sin(2 * M_PI * frequency * (i / channels) / rate));
  b->Unlock(p, bytes, nullptr, 0);
  // In hundredths of a decibel, so this is -6 dB, about half the amplitude. It needs
  // DSBCAPS_CTRLVOLUME, which both callers pass.
  b->SetVolume(-600);
  b->Play(0, 0, DSBPLAY_LOOPING);
  return b;
}

void BM_Mix32Voices(benchmark::State &state) {
  fernmoor::audio::SetOutputMode(fernmoor::audio::OutputMode::ManualCapture, 44100);
  IDirectSound8 *ds = nullptr;
  if (FAILED(DirectSoundCreate8(nullptr, &ds, nullptr))) {
    state.SkipWithError("no device");
    return;
  }
  ds->SetCooperativeLevel(reinterpret_cast<HWND>(1), DSSCL_PRIORITY);
  std::vector<IDirectSoundBuffer *> voices;
  // Odd voices are stereo, and every third one runs at 22,050 Hz: voice 3 is stereo, 22,050 Hz and
  // 311 Hz in pitch.
  for (int i = 0; i < 24; ++i)  // a mix of rates, as the scene's sounds have, so most are resampled
    voices.push_back(MakeVoice(ds, i % 2 ? 2 : 1, i % 3 ? 44100 : 22050, DSBCAPS_CTRLVOLUME, 200.0 + 37 * i));
  for (int i = 0; i < 8; ++i) {
    IDirectSoundBuffer *b = MakeVoice(ds, 1, 44100, DSBCAPS_CTRLVOLUME | DSBCAPS_CTRL3D, 300.0 + 41 * i);
    IDirectSound3DBuffer *b3 = nullptr;
    b->QueryInterface(IID_IDirectSound3DBuffer, reinterpret_cast<void **>(&b3));
    // Spreads the voices over x = -4 to 3 and z = 2 to 9, applied at once without a commit.
    b3->SetPosition(static_cast<float>(i - 4), 0.0f, 2.0f + i, DS3D_IMMEDIATE);
    b3->Release();
    voices.push_back(b);
  }
  for (auto _ : state) {
    fernmoor::audio::RenderCapture(44100);  // one second of output
    benchmark::DoNotOptimize(fernmoor::audio::TakeRecording());
  }
  // Counted before the voices are released.
  state.counters["voices"] = static_cast<double>(fernmoor::audio::ActiveVoices());
  state.SetLabel("per second of audio");
  for (IDirectSoundBuffer *b : voices) b->Release();
  ds->Release();
}
BENCHMARK(BM_Mix32Voices)->Unit(benchmark::kMillisecond);

}  // namespace
