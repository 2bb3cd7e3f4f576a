// The software mixer: sums every playing source into a float block and hands 16-bit stereo to SDL2 or the capture sink.
#include "mixer.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace fernmoor::audio {

namespace {

float Dot(const D3DVECTOR &a, const D3DVECTOR &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
D3DVECTOR Sub(const D3DVECTOR &a, const D3DVECTOR &b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
D3DVECTOR Scale(const D3DVECTOR &a, float s) { return {a.x * s, a.y * s, a.z * s}; }
D3DVECTOR Cross(const D3DVECTOR &a, const D3DVECTOR &b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
D3DVECTOR Normalize(const D3DVECTOR &a, const D3DVECTOR &fallback) {
  const float len = std::sqrt(Dot(a, a));
  return len > 1e-20f ? Scale(a, 1.0f / len) : fallback;
}

std::int16_t ToSample(float f) {
  const float scaled = std::nearbyint(f * 32768.0f);
  return static_cast<std::int16_t>(std::clamp(scaled, -32768.0f, 32767.0f));
}

}  // namespace

float VolumeToGain(LONG volume) {
  if (volume <= DSBVOLUME_MIN) return 0.0f;
  if (volume >= 0) return 1.0f;
  return std::pow(10.0f, static_cast<float>(volume) / 2000.0f);
}

StereoGain Spatialize(const ListenerState &listener, const DS3DBUFFER &source, bool muteAtMaxDistance) {
  if (source.dwMode == DS3DMODE_DISABLE) return {};
  // The listener's frame (left-handed, as Direct3D): front, top made orthogonal to it, right = top x front.
  const D3DVECTOR front = Normalize(listener.front, D3DVECTOR{0, 0, 1});
  D3DVECTOR top = Sub(listener.top, Scale(front, Dot(listener.top, front)));
  top = Normalize(top, std::fabs(front.y) < 0.9f ? D3DVECTOR{0, 1, 0} : D3DVECTOR{0, 0, 1});
  const D3DVECTOR right = Cross(top, front);

  D3DVECTOR rel = source.vPosition;
  float x = 0.0f, distance = 0.0f;
  if (source.dwMode == DS3DMODE_HEADRELATIVE) {
    x = rel.x;
    distance = std::sqrt(Dot(rel, rel));
  } else {
    rel = Sub(source.vPosition, listener.position);
    x = Dot(rel, right);
    distance = std::sqrt(Dot(rel, rel));
  }

  // DirectSound's distance model: full volume up to the minimum distance, then the gain falls as
  // min / (min + rolloff * (d - min)) (6 dB per doubling at rolloff 1) and stays constant beyond the maximum distance.
  const float minDistance = std::max(source.flMinDistance, 1.1920929e-07f);
  const float maxDistance = std::max(source.flMaxDistance, minDistance);
  if (muteAtMaxDistance && distance > maxDistance) return {0.0f, 0.0f};
  const float d = std::clamp(distance, minDistance, maxDistance);
  const float rolloff = std::clamp(listener.rolloffFactor, DS3D_MINROLLOFFFACTOR, DS3D_MAXROLLOFFFACTOR);
  const float attenuation = minDistance / (minDistance + rolloff * (d - minDistance));

  // Pan: the sine of the angle off the median plane; constant power, normalised to unity in the centre.
  const float pan = distance > 1e-12f ? std::clamp(x / distance, -1.0f, 1.0f) : 0.0f;
  const float angle = (pan + 1.0f) * 0.78539816f;
  const float left = std::min(1.0f, 1.41421356f * std::cos(angle));
  const float right_ = std::min(1.0f, 1.41421356f * std::sin(angle));
  return {attenuation * left, attenuation * right_};
}

Mixer &Mixer::Get() {
  static Mixer *mixer = new Mixer();  // lives for the whole process: SDL's thread may still call into it at exit
  return *mixer;
}

HRESULT Mixer::Acquire() {
  std::lock_guard<std::mutex> guard(m_deviceLock);
  if (m_users > 0) {
    ++m_users;
    return S_OK;
  }
  m_openMode = m_mode;
  if (m_mode == OutputMode::Sdl) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return DSERR_NODRIVER;
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &Mixer::SdlCallback;
    want.userdata = this;
    SDL_AudioSpec have{};
    m_sdlDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (m_sdlDevice == 0) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return DSERR_NODRIVER;
    }
    m_rate = static_cast<DWORD>(have.freq);
    SDL_PauseAudioDevice(m_sdlDevice, 0);
  } else {
    m_rate = m_captureRate;
    m_mixedFrames = 0;
    {
      std::lock_guard<std::mutex> record(m_recordLock);
      m_recording = true;
      m_recorded.clear();
    }
    if (m_mode == OutputMode::PacedCapture) {
      m_pacedRun = true;
      m_paced = std::thread([this] { PacedLoop(); });
    }
  }
  m_users = 1;
  return S_OK;
}

void Mixer::Release() {
  std::lock_guard<std::mutex> guard(m_deviceLock);
  if (m_users == 0 || --m_users > 0) return;
  if (m_openMode == OutputMode::Sdl) {
    SDL_CloseAudioDevice(m_sdlDevice);  // waits for a callback under way
    m_sdlDevice = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  } else if (m_openMode == OutputMode::PacedCapture) {
    m_pacedRun = false;
    if (m_paced.joinable()) m_paced.join();
  }
  m_rate = 0;
  std::lock_guard<std::recursive_mutex> mix(m_lock);
  m_sources.clear();
}

void Mixer::Start(const std::shared_ptr<Source> &source) {
  if (std::find(m_sources.begin(), m_sources.end(), source) == m_sources.end()) m_sources.push_back(source);
}

void Mixer::Stop(const Source *source) {
  m_sources.erase(std::remove_if(m_sources.begin(), m_sources.end(),
                                 [source](const std::shared_ptr<Source> &s) { return s.get() == source; }),
                  m_sources.end());
}

bool Mixer::IsActive(const Source *source) const {
  return std::any_of(m_sources.begin(), m_sources.end(),
                     [source](const std::shared_ptr<Source> &s) { return s.get() == source; });
}

std::size_t Mixer::ActiveCount() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return m_sources.size();
}

void Mixer::MixOutput(std::int16_t *out, std::size_t frames) {
  std::vector<std::shared_ptr<Source>> finished;
  {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_accum.assign(frames * 2, 0.0f);
    const DWORD rate = m_rate.load();
    // A finished source leaves the mix; hold it until the pass is over so that it can remove itself safely.
    std::vector<std::shared_ptr<Source>> sources = m_sources;
    for (const auto &source : sources) {
      if (!source->Mix(m_accum.data(), frames, rate, m_listener, m_masterGain)) {
        Stop(source.get());
        finished.push_back(source);
      }
    }
    for (std::size_t i = 0; i < frames * 2; ++i) out[i] = ToSample(m_accum[i]);
    m_mixedFrames += frames;
    std::lock_guard<std::mutex> record(m_recordLock);
    if (m_recording) m_recorded.insert(m_recorded.end(), out, out + frames * 2);
  }
  // Only now may anyone waiting for the end look at what was played.
  for (const auto &source : finished) source->Finished();
}

void Mixer::SdlCallback(void *self, Uint8 *stream, int len) {
  static_cast<Mixer *>(self)->MixOutput(reinterpret_cast<std::int16_t *>(stream),
                                        static_cast<std::size_t>(len) / (2 * sizeof(std::int16_t)));
}

void Mixer::PacedLoop() {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  std::uint64_t done = 0;
  std::vector<std::int16_t> block;
  while (m_pacedRun) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    const auto due = static_cast<std::uint64_t>(elapsed * m_rate.load());
    if (due <= done) continue;
    // Like a device that missed its deadline, a late pass drops the lost time instead of mixing it in one burst
    // (which would outrun the decoders that feed the mix).
    const std::uint64_t late = m_rate.load() / 10;
    if (due - done > late) done = due - late;
    const std::size_t frames = static_cast<std::size_t>(due - done);
    block.resize(frames * 2);
    MixOutput(block.data(), frames);
    done = due;
  }
}

void Mixer::SetMode(OutputMode mode, DWORD captureRate) {
  std::lock_guard<std::mutex> guard(m_deviceLock);
  m_mode = mode;
  m_captureRate = captureRate ? captureRate : 44100;
}

std::size_t Mixer::RenderCapture(std::size_t frames) {
  {
    std::lock_guard<std::mutex> guard(m_deviceLock);
    if (m_users == 0 || m_openMode != OutputMode::ManualCapture) return 0;
  }
  // In blocks, each mixed only once every source has been fed for it: what a test mixes does not depend on how
  // fast the decoding threads run (they stay about a second ahead, far more than a block).
  constexpr std::size_t kBlock = 1024;
  std::vector<std::int16_t> block(kBlock * 2);
  for (std::size_t done = 0; done < frames;) {
    const std::size_t n = std::min(kBlock, frames - done);
    while (!AllFed(n)) std::this_thread::yield();
    MixOutput(block.data(), n);
    done += n;
  }
  return frames;
}

bool Mixer::AllFed(std::size_t frames) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  const DWORD rate = m_rate.load();
  return std::all_of(m_sources.begin(), m_sources.end(),
                     [&](const std::shared_ptr<Source> &s) { return s->Fed(frames, rate); });
}

std::vector<std::int16_t> Mixer::TakeRecording() {
  std::lock_guard<std::mutex> record(m_recordLock);
  std::vector<std::int16_t> out;
  out.swap(m_recorded);
  return out;
}

std::size_t Mixer::RecordedFrames() {
  std::lock_guard<std::mutex> record(m_recordLock);
  return m_recorded.size() / 2;
}

void Mixer::RecordOutput(bool on) {
  std::lock_guard<std::mutex> record(m_recordLock);
  m_recording = on;
}

// Control interface.
void SetOutputMode(OutputMode mode, DWORD captureRate) { Mixer::Get().SetMode(mode, captureRate); }
std::size_t RenderCapture(std::size_t frames) { return Mixer::Get().RenderCapture(frames); }
std::vector<std::int16_t> TakeRecording() { return Mixer::Get().TakeRecording(); }
std::size_t RecordedFrames() { return Mixer::Get().RecordedFrames(); }
std::uint64_t MixedFrames() { return Mixer::Get().MixedFrames(); }
void RecordOutput(bool on) { Mixer::Get().RecordOutput(on); }
DWORD OutputRate() { return Mixer::Get().Rate(); }
std::size_t ActiveVoices() { return Mixer::Get().ActiveCount(); }
void LoseAllBuffers() { ++Mixer::Get().lossGeneration; }
void HoldDevice(bool held) { Mixer::Get().deviceHeld = held; }
void SetSpeakerConfig(DWORD config) { Mixer::Get().speakerConfig = config; }

}  // namespace fernmoor::audio
