// The filter graph of audio files: a decoding thread keeps a queue of samples ahead of the mixer, which plays it.
#include "dshow.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "com_object.h"
#include "file_decoder.h"
#include "mixer.h"

// A namespace-scope const is private to its source file by default. The extern declarations in
// dshow.h are what make these identifiers visible to other files, so that include has to stay.
const CLSID CLSID_FilterGraph = {0xE436EBB3, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
const IID IID_IGraphBuilder = {0x56A868A9, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
const IID IID_IMediaControl = {0x56A868B1, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
const IID IID_IMediaEvent = {0x56A868B6, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
const IID IID_IMediaPosition = {0x56A868B2, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
const IID IID_IBasicAudio = {0x56A868B3, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
const IID IID_IVideoWindow = {0x56A868B4, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};

namespace fernmoor::audio {
namespace {

using MixLock = std::lock_guard<std::recursive_mutex>;

// File names arrive as wide text (UTF-32 here); the file system takes UTF-8.
std::string Utf8(LPCWSTR text) {
  // The text must not be null and ends at its first zero; RenderFile checks the pointer before
  // calling.
  std::string out;
  for (; *text; ++text) {
    const auto c = static_cast<std::uint32_t>(*text);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      // Three bytes carry 4 + 6 + 6 bits: U+20AC becomes E2 82 AC.
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// The samples decoded ahead of playback, played by the mixer (all members under the mixer lock).
class StreamSource final : public Source {
 public:
  StreamSource(WORD channels, DWORD rate) : channels(channels), rate(rate) {}

  // Adds `count` stereo frames to `out`, resampling with linear interpolation. The result is false
  // only when the decoder is done and the queue cannot supply another frame; a mere shortage
  // returns true, so the source stays in play. The listener is ignored, as a stream has no place
  // in space.
  bool Mix(float *out, std::size_t count, DWORD outputRate, const ListenerState &, float master) override {
    if (outputRate == 0) return true;
    const float gain = VolumeToGain(volume) * master;
    // Source frames per output frame in 32.32 fixed point: 22050 Hz into 44100 Hz gives
    // 0x80000000, half a frame per step.
    const std::uint64_t step = (static_cast<std::uint64_t>(rate) << 32) / outputRate;
    for (std::size_t i = 0; i < count; ++i) {
      // Drops the frames already stepped over. When the queue runs short, the whole steps still
      // owed stay in `frac` and are taken once samples arrive, so no source frame is counted twice
      // or lost.
      while (frac >= (1ull << 32)) {
        if (queue.size() < channels) break;
        for (WORD c = 0; c < channels; ++c) queue.pop_front();
        ++consumed;
        frac -= 1ull << 32;
      }
      if (queue.size() < channels || frac >= (1ull << 32)) {
        if (decoderDone) {
          finished = true;
          return false;
        }
        return true;  // the decoder fell behind: silence until it catches up
      }
      // The last queued frame has no successor to interpolate towards, so its value is held.
      const bool haveNext = queue.size() >= 2u * channels;
      // `frac` is below one frame here; dividing by 2^32 turns 0x40000000 into 0.25.
      const float t = static_cast<float>(frac & 0xFFFFFFFFu) * (1.0f / 4294967296.0f);
      for (WORD c = 0; c < 2; ++c) {
        // Stereo keeps its sides; any other channel count plays its first channel on both.
        const WORD ch = channels == 2 ? c : 0;
        const float s0 = static_cast<float>(queue[ch]) * (1.0f / 32768.0f);
        const float s1 = haveNext ? static_cast<float>(queue[channels + ch]) * (1.0f / 32768.0f) : s0;
        out[2 * i + c] += (s0 + (s1 - s0) * t) * gain;
      }
      frac += step;
    }
    return true;
  }

  // Tells whether the next `frames` output frames can be mixed without a gap. It also answers true
  // when no more samples will come, so that a caller waiting for it does not wait for ever.
  bool Fed(std::size_t frames, DWORD outputRate) const override {
    if (decoderDone || finished || outputRate == 0) return true;
    // The frames those output frames step over, the one they end on and the next to interpolate towards; never
    // more than the second the feeder keeps ahead.
    const std::uint64_t step = (static_cast<std::uint64_t>(rate) << 32) / outputRate;
    // From `frac` 0, 441 output frames at half a source frame each cover 220 whole frames, so 222
    // are needed.
    const std::uint64_t needed = ((frac + step * frames) >> 32) + 2;
    // The feeder stops queueing at `rate` frames; without this cap a larger request could never be
    // met.
    return queue.size() / channels >= std::min<std::uint64_t>(needed, rate);
  }

  void Finished() override {
    // Held while the notice runs and not recursive, so the notice must not call SetOnFinished.
    std::lock_guard<std::mutex> guard(finishLock);
    if (onFinished) onFinished();
  }
  // The graph lets go of the notice through this, so that a notice under way ends before the graph does.
  void SetOnFinished(std::function<void()> notice) {
    std::lock_guard<std::mutex> guard(finishLock);
    onFinished = std::move(notice);
  }

  // Restarts the stream at `frame`, keeping the volume. The caller holds the mixer lock and has
  // already moved the decoder there; clearing decoderDone sets the feeder to work again.
  void Clear(std::uint64_t frame) {
    queue.clear();
    frac = 0;
    consumed = frame;
    decoderDone = false;
    finished = false;
  }

  const WORD channels;
  const DWORD rate;
  // Interleaved samples. Whole frames go in and come out, so the size stays a multiple of
  // `channels`.
  std::deque<std::int16_t> queue;
  // Position after the queue's front frame, in 32.32 fixed point.
  std::uint64_t frac = 0;
  std::uint64_t consumed = 0;  // frames played
  bool decoderDone = false;
  bool finished = false;
  LONG volume = 0;

 private:
  std::mutex finishLock;
  std::function<void()> onFinished;
};

class FilterGraph final : public IGraphBuilder,
                          public IMediaControl,
                          public IMediaEvent,
                          public IMediaPosition,
                          public IBasicAudio,
                          public IVideoWindow {
  // Each of the six interfaces brings its own IUnknown; this one pair of overrides serves them
  // all, so they share a single count.
  FERNMOOR_COM_REFCOUNT
 public:
  ~FilterGraph() override {
    {
      // The feeder tests m_quit under this lock, so the wake-up cannot fall between its test and
      // its sleep.
      std::lock_guard<std::mutex> guard(m_feedLock);
      m_quit = true;
    }
    m_feedWake.notify_all();
    // The thread uses the decoder and the source, so it has to end before either goes. Without a
    // rendered file there is no thread to join.
    if (m_feeder.joinable()) m_feeder.join();
    if (m_source) {
      {
        MixLock lock(Mixer::Get().Lock());
        Mixer::Get().Stop(m_source.get());
      }
      // The notice captures this graph, and the source may outlive it through another shared
      // pointer. Clearing the notice waits for a running one and prevents later ones.
      m_source->SetOnFinished(nullptr);
      // Balances the Acquire in RenderFile; m_source is set only after that succeeded.
      Mixer::Get().Release();
    }
  }

  HRESULT QueryInterface(REFIID riid, void **object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    // IUnknown is reached through one fixed base, since COM identity needs the same pointer each
    // time and a direct cast would be ambiguous.
    if (riid == IID_IUnknown || riid == IID_IGraphBuilder) *object = static_cast<IGraphBuilder *>(this);
    else if (riid == IID_IMediaControl) *object = static_cast<IMediaControl *>(this);
    else if (riid == IID_IMediaEvent) *object = static_cast<IMediaEvent *>(this);
    else if (riid == IID_IMediaPosition) *object = static_cast<IMediaPosition *>(this);
    else if (riid == IID_IBasicAudio) *object = static_cast<IBasicAudio *>(this);
    else if (riid == IID_IVideoWindow) *object = static_cast<IVideoWindow *>(this);
    else return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }

  // IGraphBuilder
  HRESULT RenderFile(LPCWSTR file, LPCWSTR playList) override {
    if (!file || playList) return E_INVALIDARG;
    // A graph renders one file in its life. A failed attempt sets no member, so another file may
    // be tried.
    if (m_source) return VFW_E_WRONG_STATE;
    std::string path = Utf8(file);
    if (path.empty()) return E_INVALIDARG;
    std::replace(path.begin(), path.end(), '\\', '/');
    std::unique_ptr<FileDecoder> decoder;
    const HRESULT hr = OpenFileDecoder(path, decoder);
    if (FAILED(hr)) return hr;
    // Comes after the decoder has opened, so a bad file leaves no mixer use to give back.
    if (FAILED(Mixer::Get().Acquire())) return VFW_E_NO_AUDIO_HARDWARE;
    m_decoder = std::move(decoder);
    m_source = std::make_shared<StreamSource>(m_decoder->Channels(), m_decoder->Rate());
    m_source->SetOnFinished([this] {
      {
        std::lock_guard<std::mutex> guard(m_eventLock);
        m_complete = true;
      }
      m_eventWake.notify_all();
    });
    // Started last because FeedLoop uses the decoder and the source without checking them.
    // Decoding begins now, ahead of Run.
    m_feeder = std::thread([this] { FeedLoop(); });
    return S_OK;
  }

  // IMediaControl
  HRESULT Run() override {
    if (!m_source) return VFW_E_NOT_CONNECTED;
    {
      MixLock lock(Mixer::Get().Lock());
      m_running = true;
      // A stream that has played to its end needs put_CurrentPosition before it can sound again.
      if (!m_source->finished) Mixer::Get().Start(m_source);
    }
    m_feedWake.notify_all();
    return S_OK;
  }
  HRESULT Stop() override {
    if (!m_source) return S_OK;
    // The queue and position stay as they are, so a later Run goes on from the same place.
    MixLock lock(Mixer::Get().Lock());
    m_running = false;
    Mixer::Get().Stop(m_source.get());
    std::lock_guard<std::mutex> guard(m_eventLock);
    m_complete = false;
    return S_OK;
  }

  // IMediaEvent
  HRESULT WaitForCompletion(LONG msTimeout, LONG *eventCode) override {
    if (!eventCode) return E_POINTER;
    *eventCode = 0;
    // Reaching the end does not clear m_running; only Stop does.
    if (!m_running) return VFW_E_WRONG_STATE;
    std::unique_lock<std::mutex> guard(m_eventLock);
    auto done = [this] { return m_complete; };
    // INFINITE corresponds to a time-out of -1; a time-out of 0 only polls.
    if (static_cast<DWORD>(msTimeout) == INFINITE) m_eventWake.wait(guard, done);
    else if (!m_eventWake.wait_for(guard, std::chrono::milliseconds(msTimeout), done)) return E_ABORT;
    // Each completion is reported once; the next wait needs another end of the stream.
    m_complete = false;
    *eventCode = EC_COMPLETE;
    return S_OK;
  }

  // IMediaPosition
  HRESULT get_Duration(REFTIME *length) override {
    if (!length) return E_POINTER;
    if (!m_decoder) return VFW_E_NOT_CONNECTED;
    *length = static_cast<double>(m_decoder->TotalFrames()) / m_decoder->Rate();
    return S_OK;
  }
  HRESULT get_CurrentPosition(REFTIME *time) override {
    if (!time) return E_POINTER;
    if (!m_source) return VFW_E_NOT_CONNECTED;
    // Counts source frames taken by the mix, so 66150 frames at 44100 Hz read as 1.5 seconds.
    MixLock lock(Mixer::Get().Lock());
    *time = static_cast<double>(m_source->consumed) / m_source->rate;
    return S_OK;
  }
  HRESULT put_CurrentPosition(REFTIME time) override {
    if (!m_source) return VFW_E_NOT_CONNECTED;
    REFTIME duration = 0;
    get_Duration(&duration);
    // Written as a negation so that NaN is refused as well. The exact end is allowed.
    if (!(time >= 0.0) || time > duration) return E_INVALIDARG;
    const auto frame = static_cast<std::uint64_t>(time * m_decoder->Rate());
    {
      // Keeps the feeder from appending a block from the old position after Clear. The locks are
      // taken in the order feed, mixer, event; FeedLoop takes the first two in the same order,
      // which prevents a deadlock.
      std::lock_guard<std::mutex> feed(m_feedLock);
      if (!m_decoder->Seek(frame)) return E_FAIL;
      MixLock lock(Mixer::Get().Lock());
      m_source->Clear(frame);
      {
        std::lock_guard<std::mutex> guard(m_eventLock);
        m_complete = false;
      }
      // A stream that had ended while the graph was running plays again without another Run.
      if (m_running) Mixer::Get().Start(m_source);
    }
    m_feedWake.notify_all();
    return S_OK;
  }

  // IBasicAudio
  HRESULT put_Volume(LONG volume) override {
    if (volume < -10000 || volume > 0) return E_INVALIDARG;
    if (!m_source) return VFW_E_NOT_CONNECTED;
    MixLock lock(Mixer::Get().Lock());
    // Mix reads the volume once per call, so the change is heard from the next mixed block.
    m_source->volume = volume;
    return S_OK;
  }
  HRESULT get_Volume(LONG *volume) override {
    if (!volume) return E_POINTER;
    if (!m_source) return VFW_E_NOT_CONNECTED;
    MixLock lock(Mixer::Get().Lock());
    *volume = m_source->volume;
    return S_OK;
  }

  // IVideoWindow
  HRESULT put_AutoShow(LONG) override { return E_NOINTERFACE; }

 private:
  // Keeps about a second decoded ahead of playback, so that a busy machine does not starve the mix.
  void FeedLoop() {
    std::vector<std::int16_t> block;
    const std::size_t chunk = 4096;
    // Given up only while sleeping and at the end of the loop, so a seek waits until the feeder
    // pauses.
    std::unique_lock<std::mutex> feed(m_feedLock);
    while (!m_quit) {
      std::size_t queued = 0;
      bool done = false;
      {
        MixLock lock(Mixer::Get().Lock());
        queued = m_source->queue.size() / m_source->channels;
        done = m_source->decoderDone;
      }
      // A finished decoder does not end the thread, as a seek may give it more to do. The limit is
      // tested before a block is read: at 44100 Hz the queue can reach 44099 + 4096 = 48195
      // frames.
      if (done || queued >= m_source->rate) {
        // Mix does not signal when it drains the queue, so this time-out is what keeps it filled
        // during playback.
        m_feedWake.wait_for(feed, std::chrono::milliseconds(20));
        continue;
      }
      block.resize(chunk * m_source->channels);
      // Decodes without the mixer lock, so slow decoding does not hold up the mix. The result
      // counts frames, not samples.
      const long got = m_decoder->Read(block.data(), static_cast<long>(chunk));
      MixLock lock(Mixer::Get().Lock());
      if (got > 0) m_source->queue.insert(m_source->queue.end(), block.begin(), block.begin() + got * m_source->channels);
      if (got <= 0) m_source->decoderDone = true;  // the end, or data that cannot be decoded
    }
  }

  std::unique_ptr<FileDecoder> m_decoder;
  std::shared_ptr<StreamSource> m_source;
  // Atomic because WaitForCompletion reads it without the mixer lock.
  std::atomic<bool> m_running{false};

  std::thread m_feeder;
  std::mutex m_feedLock;  // the decoder and the feeder's sleep
  std::condition_variable m_feedWake;
  bool m_quit = false;

  std::mutex m_eventLock;
  std::condition_variable m_eventWake;
  // Guarded by m_eventLock; set by the notice, cleared by Stop, by a seek and by the wait that
  // reports it.
  bool m_complete = false;
};

HRESULT CreateFilterGraph(REFIID iid, LPVOID *object) {
  auto *graph = new FilterGraph();
  const HRESULT hr = graph->QueryInterface(iid, object);
  // Gives up the reference the object was born with. After a successful query the caller's
  // reference remains; after a failed one this deletes the graph.
  graph->Release();
  return hr;
}

struct Registration {
  // Runs during static initialisation, so the class is registered before main without an explicit
  // call.
  Registration() { FernmoorRegisterClass(CLSID_FilterGraph, &CreateFilterGraph); }
} g_registration;

}  // namespace
}  // namespace fernmoor::audio
