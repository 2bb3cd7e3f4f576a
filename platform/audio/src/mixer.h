// The software mixer behind DirectSound and DirectShow (internal).
#pragma once

#include <SDL.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "audio_device.h"
#include "dsound.h"

namespace fernmoor::audio {

struct ListenerState {
  D3DVECTOR position{0, 0, 0};
  D3DVECTOR velocity{0, 0, 0};
  D3DVECTOR front{0, 0, 1};
  D3DVECTOR top{0, 1, 0};
  float distanceFactor = DS3D_DEFAULTDISTANCEFACTOR;
  float rolloffFactor = DS3D_DEFAULTROLLOFFFACTOR;
  float dopplerFactor = DS3D_DEFAULTDOPPLERFACTOR;
};

// Left and right gains of a positioned mono source heard by the listener (distance attenuation and pan).
struct StereoGain {
  float left = 1.0f;
  float right = 1.0f;
};
StereoGain Spatialize(const ListenerState &listener, const DS3DBUFFER &source, bool muteAtMaxDistance);

// Hundredths of a decibel to a linear gain; DSBVOLUME_MIN is silence.
float VolumeToGain(LONG volume);

// Something that plays into the mix. Mix runs with the mixer lock held and adds stereo float frames into out;
// it returns false when the source has finished and leaves the mix.
class Source {
 public:
  virtual ~Source() = default;
  virtual bool Mix(float *out, std::size_t frames, DWORD outputRate, const ListenerState &listener,
                   float masterGain) = 0;
  // Called once the block in which the source finished has been handed out (and recorded), without the lock.
  virtual void Finished() {}
  // With the lock held: whether the next `frames` output frames can be mixed without running out of samples a
  // decoding thread still has to provide (true at the source's end). The manual sink waits for it.
  virtual bool Fed(std::size_t /*frames*/, DWORD /*outputRate*/) const { return true; }
};

class Mixer {
 public:
  static Mixer &Get();

  // Opens the output at the first user and closes it after the last one.
  HRESULT Acquire();
  void Release();

  std::recursive_mutex &Lock() { return m_lock; }
  // Both with the lock held.
  void Start(const std::shared_ptr<Source> &source);
  void Stop(const Source *source);
  bool IsActive(const Source *source) const;

  DWORD Rate() const { return m_rate.load(); }
  std::size_t ActiveCount();

  ListenerState &Listener() { return m_listener; }  // with the lock held
  float &MasterGain() { return m_masterGain; }      // with the lock held

  // Mixes frames of interleaved stereo 16-bit output (and records them when recording).
  void MixOutput(std::int16_t *out, std::size_t frames);

  // Control (audio_device.h).
  void SetMode(OutputMode mode, DWORD captureRate);
  std::size_t RenderCapture(std::size_t frames);
  std::vector<std::int16_t> TakeRecording();
  std::size_t RecordedFrames();
  std::uint64_t MixedFrames() const { return m_mixedFrames.load(); }
  void RecordOutput(bool on);

  // Device events.
  std::atomic<bool> deviceHeld{false};
  std::atomic<DWORD> speakerConfig{DSSPEAKER_COMBINED(DSSPEAKER_STEREO, DSSPEAKER_GEOMETRY_WIDE)};
  std::atomic<unsigned> lossGeneration{0};

 private:
  Mixer() = default;
  static void SdlCallback(void *self, Uint8 *stream, int len);
  void PacedLoop();
  bool AllFed(std::size_t frames);

  std::recursive_mutex m_lock;
  std::vector<std::shared_ptr<Source>> m_sources;
  std::vector<float> m_accum;
  ListenerState m_listener;
  float m_masterGain = 1.0f;

  std::mutex m_deviceLock;  // open/close and mode
  int m_users = 0;
  OutputMode m_mode = OutputMode::Sdl;
  OutputMode m_openMode = OutputMode::Sdl;
  DWORD m_captureRate = 44100;
  std::atomic<DWORD> m_rate{0};
  SDL_AudioDeviceID m_sdlDevice = 0;
  std::thread m_paced;
  std::atomic<bool> m_pacedRun{false};

  std::atomic<std::uint64_t> m_mixedFrames{0};  // since the output opened

  std::mutex m_recordLock;
  bool m_recording = false;
  std::vector<std::int16_t> m_recorded;
};

}  // namespace fernmoor::audio
