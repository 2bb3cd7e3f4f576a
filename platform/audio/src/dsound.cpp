// DirectSound 8 over our mixer: device object, primary buffer, secondary buffers as rings of real memory, 3D buffers and
// the listener.
#include "dsound.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "com_object.h"
#include "mixer.h"

// Implements the DirectSound interfaces as thin COM objects whose sound state lives in the shared
// Mixer and in BufferCore. DirectSoundCreate8 acquires the mixer and returns a Device, which makes
// one shared primary buffer and any number of secondary ones after a cooperative level is set.
// Play hands a BufferCore to the mixer, whose calls to Mix then add its samples to the output
// until it ends, is stopped or is lost. Playback, 3D and listener state is changed under the
// mixer's lock. Child objects hold references to their parents, so the Device, and with it the
// mixer, is released last.
const IID IID_IDirectSound8 = {0xC50A7E93, 0xF395, 0x4834, {0x9E, 0xF6, 0x7F, 0xA9, 0x9D, 0xE5, 0x09, 0x66}};
const IID IID_IDirectSoundBuffer = {0x279AFA85, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
const IID IID_IDirectSound3DBuffer = {0x279AFA86, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
const IID IID_IDirectSound3DListener = {0x279AFA84, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
const GUID DS3DALG_DEFAULT = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
const GUID DSDEVID_DefaultPlayback = {0xDEF00000, 0x9C6D, 0x47ED, {0xAA, 0xF1, 0x4D, 0xDA, 0x8F, 0x2B, 0x5C, 0x03}};

namespace fernmoor::audio {
namespace {

using MixLock = std::lock_guard<std::recursive_mutex>;

// Accepts only mono or stereo PCM at 8 or 16 bits whose derived fields agree with the basic ones.
// For 16-bit stereo at 44100 Hz, nBlockAlign must be 2 * 16 / 8 = 4 and nAvgBytesPerSec 176400. A
// format that passes has a block size from 1 to 4, so BufferCore can divide by it.
bool ValidPcm(const WAVEFORMATEX &f) {
  if (f.wFormatTag != WAVE_FORMAT_PCM) return false;
  if (f.nChannels != 1 && f.nChannels != 2) return false;
  if (f.wBitsPerSample != 8 && f.wBitsPerSample != 16) return false;
  if (f.nSamplesPerSec < DSBFREQUENCY_MIN || f.nSamplesPerSec > DSBFREQUENCY_MAX) return false;
  if (f.nBlockAlign != f.nChannels * f.wBitsPerSample / 8) return false;
  return f.nAvgBytesPerSec == f.nSamplesPerSec * f.nBlockAlign;
}

// Position and velocity stay zero from the initializer, and the cone points along +Z. Equal inside
// and outside angles leave no transition zone between them.
DS3DBUFFER Default3D() {
  DS3DBUFFER p{};
  p.dwSize = sizeof(DS3DBUFFER);
  p.dwInsideConeAngle = DS3D_DEFAULTCONEANGLE;
  p.dwOutsideConeAngle = DS3D_DEFAULTCONEANGLE;
  p.vConeOrientation = {0, 0, 1};
  p.lConeOutsideVolume = DS3D_DEFAULTCONEOUTSIDEVOLUME;
  p.flMinDistance = DS3D_DEFAULTMINDISTANCE;
  p.flMaxDistance = DS3D_DEFAULTMAXDISTANCE;
  p.dwMode = DS3DMODE_NORMAL;
  return p;
}

// The state of a secondary buffer; the mixer holds it while it plays.
class BufferCore : public Source {
 public:
  // Memory starts as silence: 8-bit PCM is unsigned with its midpoint at 0x80, while 16-bit PCM is
  // signed around 0. Taking the mixer's current loss generation means a buffer made after a loss
  // does not count as lost.
  BufferCore(DWORD flags, const WAVEFORMATEX &format, DWORD bytes)
      : flags(flags), format(format), data(bytes, format.wBitsPerSample == 8 ? 0x80 : 0),
        frames(bytes / format.nBlockAlign), frequency(format.nSamplesPerSec),
        lossGeneration(Mixer::Get().lossGeneration.load()), params3D(Default3D()) {}

  // No buffer needs to be visited to be marked lost: raising the mixer's generation makes every
  // core with an older number compare unequal. Restore ends the state by storing the current
  // number.
  bool Lost() const { return lossGeneration != Mixer::Get().lossGeneration.load(); }

  // The high half of pos is the whole frame and the fraction is dropped, so the cursor falls on a
  // frame boundary. At frame 3.5 with 4-byte frames it reports byte 12.
  DWORD PlayCursor() const { return static_cast<DWORD>(pos >> 32) * format.nBlockAlign; }
  DWORD WriteCursor() const {
    // With nothing being read ahead, both cursors coincide.
    if (!playing) return PlayCursor();
    // A little ahead of the play cursor, as a device's read-ahead.
    const DWORD ahead = std::max<DWORD>(1, frequency / 100) * format.nBlockAlign;
    // The lead is about 10 ms: at 22050 Hz with 4-byte frames, 220 frames or 880 bytes. The
    // minimum of one frame keeps it from rounding to zero below 100 Hz, and the modulo wraps it at
    // the end of the ring.
    return static_cast<DWORD>((PlayCursor() + ahead) % data.size());
  }

  // Returns a sample scaled to the range from -1 up to just under 1. The caller keeps frame below
  // frames and channel below nChannels, as nothing is checked here.
  float SampleAt(std::size_t frame, int channel) const {
    const std::size_t at = frame * format.nBlockAlign + static_cast<std::size_t>(channel) * (format.wBitsPerSample / 8);
    if (format.wBitsPerSample == 16) {
      // Copying through memcpy reads two bytes from a byte array without breaking aliasing or
      // alignment rules.
      std::int16_t s;
      std::memcpy(&s, &data[at], sizeof s);
      return static_cast<float>(s) * (1.0f / 32768.0f);
    }
    return (static_cast<float>(data[at]) - 128.0f) * (1.0f / 128.0f);
  }

  // Adds up to count stereo frames to the interleaved buffer out, without clearing it, so several
  // sources can share it. It resamples from the buffer's rate to outputRate by linear
  // interpolation. A false result means the source has nothing further to play, and playing is
  // then false unless the buffer or the output rate was empty.
  bool Mix(float *out, std::size_t count, DWORD outputRate, const ListenerState &listener, float master) override {
    if (!playing || frames == 0 || outputRate == 0) return false;
    if (Lost()) {
      playing = false;
      return false;
    }
    float targetL = VolumeToGain(volume) * master, targetR = targetL;
    // Position affects only buffers created with 3D control, and it is evaluated once per block,
    // not per frame.
    if (flags & DSBCAPS_CTRL3D) {
      const StereoGain g = Spatialize(listener, params3D, (flags & DSBCAPS_MUTE3DATMAXDISTANCE) != 0);
      targetL *= g.left;
      targetR *= g.right;
    }
    // The first block after a start takes its target gain at once. Ramping from the gain of an
    // earlier playback would fade the opening of the sound.
    if (!gainsSet) {
      gainL = targetL;
      gainR = targetR;
      gainsSet = true;
    }
    // Gain changes are spread over the block, because a jump between blocks would be heard as a
    // click. Going from 1.0 to 0.5 over 256 frames changes the gain by about -0.00195 per frame.
    const float stepL = (targetL - gainL) / static_cast<float>(count);
    const float stepR = (targetR - gainR) / static_cast<float>(count);
    float gl = gainL, gr = gainR;
    // Source frames advanced per output frame, in 32.32 fixed point. 22050 Hz into a 44100 Hz
    // output gives 0x80000000, half a frame. The widening must come before the shift, as a 32-bit
    // value cannot be shifted by 32.
    const std::uint64_t step = (static_cast<std::uint64_t>(frequency) << 32) / outputRate;
    const std::uint64_t end = static_cast<std::uint64_t>(frames) << 32;
    const bool stereo = format.nChannels == 2;
    for (std::size_t i = 0; i < count; ++i) {
      // Tested before sampling, so idx is always a valid frame below.
      if (pos >= end) {
        if (!looping) {
          playing = false;
          pos = 0;  // a buffer that played to its end starts from the beginning next time
          break;
        }
        // The remainder keeps the overshoot, so a loop stays in time: in a 100-frame buffer, 100.5
        // becomes 0.5. A modulo also copes with a step longer than the whole buffer, where one
        // subtraction might not suffice.
        pos %= end;
      }
      const std::size_t idx = static_cast<std::size_t>(pos >> 32);
      const float frac = static_cast<float>(pos & 0xFFFFFFFFu) * (1.0f / 4294967296.0f);
      // The last frame has no successor in memory. A looping buffer blends towards frame 0 so that
      // the seam is smooth, while a one-shot buffer holds its last sample instead of reading past
      // the end.
      const std::size_t next = idx + 1 < frames ? idx + 1 : (looping ? 0 : idx);
      gl += stepL;
      gr += stepR;
      if (stereo) {
        const float l0 = SampleAt(idx, 0), r0 = SampleAt(idx, 1);
        const float l = l0 + (SampleAt(next, 0) - l0) * frac;
        const float r = r0 + (SampleAt(next, 1) - r0) * frac;
        out[2 * i] += l * gl;
        out[2 * i + 1] += r * gr;
      } else {
        const float s0 = SampleAt(idx, 0);
        const float s = s0 + (SampleAt(next, 0) - s0) * frac;
        out[2 * i] += s * gl;
        out[2 * i + 1] += s * gr;
      }
      pos += step;
    }
    // Storing the exact target discards the rounding error gathered by the repeated additions.
    gainL = targetL;
    gainR = targetR;
    return playing;
  }

  const DWORD flags;
  const WAVEFORMATEX format;
  // Never resized after construction, since Restore refills it in place. Pointers given out by
  // Lock therefore stay valid as long as the core lives.
  std::vector<std::uint8_t> data;
  // Whole frames only: 10 bytes of 4-byte frames count as 2, and the remaining 2 bytes are not
  // played.
  const std::size_t frames;
  DWORD frequency;
  unsigned lossGeneration;
  DS3DBUFFER params3D;
  LONG volume = 0;
  bool playing = false;
  bool looping = false;
  std::uint64_t pos = 0;  // play position in frames, 32.32 fixed point
  // False until a first block has set gainL and gainR; Play clears it again when it starts a
  // stopped buffer.
  bool gainsSet = false;
  float gainL = 1.0f, gainR = 1.0f;
  struct Region {
    void *ptr1;
    DWORD bytes1;
    void *ptr2;
    DWORD bytes2;
  };
  // Regions handed out by Lock and not yet returned. Several may be open at once, and each needs
  // its own Unlock.
  std::vector<Region> locks;
};

class Device;

// The COM face of a BufferCore. The core is held by shared_ptr because the mixer takes a share of
// it in Play, while this object's lifetime follows its COM reference count.
class SecondaryBuffer final : public IDirectSoundBuffer {
  FERNMOOR_COM_REFCOUNT
 public:
  SecondaryBuffer(IDirectSound8 *device, std::shared_ptr<BufferCore> core) : m_device(device), m_core(std::move(core)) {
    m_device->AddRef();
  }
  ~SecondaryBuffer() override {
    {
      // The inner block gives up the mixer lock before the device reference is dropped. That
      // Release may destroy the Device, which in turn releases the mixer.
      MixLock lock(Mixer::Get().Lock());
      Mixer::Get().Stop(m_core.get());
    }
    m_device->Release();
  }

  HRESULT QueryInterface(REFIID riid, void **object) override;

  HRESULT GetCaps(LPDSBCAPS caps) override {
    if (!caps || caps->dwSize != sizeof(DSBCAPS)) return DSERR_INVALIDPARAM;
    // flags, format and the data size are fixed at construction, so they are read without the
    // mixer lock.
    caps->dwFlags = m_core->flags | DSBCAPS_LOCSOFTWARE;
    caps->dwBufferBytes = static_cast<DWORD>(m_core->data.size());
    caps->dwUnlockTransferRate = 0;
    caps->dwPlayCpuOverhead = 0;
    return DS_OK;
  }
  // Either pointer may be null. Both cursors are read under one lock, so they describe the same
  // moment.
  HRESULT GetCurrentPosition(LPDWORD playCursor, LPDWORD writeCursor) override {
    MixLock lock(Mixer::Get().Lock());
    if (playCursor) *playCursor = m_core->PlayCursor();
    if (writeCursor) *writeCursor = m_core->WriteCursor();
    return DS_OK;
  }
  HRESULT GetFormat(LPWAVEFORMATEX format, DWORD sizeAllocated, LPDWORD sizeWritten) override {
    // A null format is a size query: the caller learns how many bytes to provide and then calls
    // again.
    if (!format) {
      if (!sizeWritten) return DSERR_INVALIDPARAM;
      *sizeWritten = sizeof(WAVEFORMATEX);
      return DS_OK;
    }
    if (sizeAllocated < sizeof(WAVEFORMATEX)) return DSERR_INVALIDPARAM;
    *format = m_core->format;
    format->cbSize = 0;
    if (sizeWritten) *sizeWritten = sizeof(WAVEFORMATEX);
    return DS_OK;
  }
  HRESULT GetVolume(LPLONG volume) override {
    if (!volume) return DSERR_INVALIDPARAM;
    if (!(m_core->flags & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
    MixLock lock(Mixer::Get().Lock());
    *volume = m_core->volume;
    return DS_OK;
  }
  HRESULT GetFrequency(LPDWORD frequency) override {
    if (!frequency) return DSERR_INVALIDPARAM;
    if (!(m_core->flags & DSBCAPS_CTRLFREQUENCY)) return DSERR_CONTROLUNAVAIL;
    MixLock lock(Mixer::Get().Lock());
    *frequency = m_core->frequency;
    return DS_OK;
  }
  HRESULT GetStatus(LPDWORD status) override {
    if (!status) return DSERR_INVALIDPARAM;
    MixLock lock(Mixer::Get().Lock());
    DWORD s = 0;
    // Loss is noticed lazily, so playing may still be set here if Mix has not run since. Clearing
    // it keeps a lost buffer from also being reported as playing.
    if (m_core->Lost()) {
      m_core->playing = false;
      s |= DSBSTATUS_BUFFERLOST;
    }
    if (m_core->playing) s |= DSBSTATUS_PLAYING | (m_core->looping ? DSBSTATUS_LOOPING : 0);
    *status = s;
    return DS_OK;
  }
  // Gives direct pointers into the ring that Mix reads, so writes can be heard before Unlock is
  // called. A range that passes the end is split in two: in a 1000-byte buffer, offset 900 with
  // 300 bytes yields 100 bytes at 900 and 200 at the start.
  HRESULT Lock(DWORD offset, DWORD bytes, LPVOID *audioPtr1, LPDWORD audioBytes1, LPVOID *audioPtr2,
               LPDWORD audioBytes2, DWORD flags) override {
    if (!audioPtr1 || !audioBytes1) return DSERR_INVALIDPARAM;
    MixLock lock(Mixer::Get().Lock());
    if (m_core->Lost()) return DSERR_BUFFERLOST;
    const DWORD size = static_cast<DWORD>(m_core->data.size());
    // The flags override the arguments, so they are applied before the range check. The write
    // cursor is read under the same lock as the rest of the call.
    if (flags & DSBLOCK_FROMWRITECURSOR) offset = m_core->WriteCursor();
    if (flags & DSBLOCK_ENTIREBUFFER) bytes = size;
    if (offset >= size || bytes == 0 || bytes > size) return DSERR_INVALIDPARAM;
    const DWORD first = std::min(bytes, size - offset);
    const DWORD rest = bytes - first;
    // A wrapping range needs somewhere to report its second part. Failing here, before any output
    // is written, leaves no region recorded.
    if (rest > 0 && (!audioPtr2 || !audioBytes2)) return DSERR_INVALIDPARAM;
    *audioPtr1 = m_core->data.data() + offset;
    *audioBytes1 = first;
    if (audioPtr2) *audioPtr2 = rest ? m_core->data.data() : nullptr;
    if (audioBytes2) *audioBytes2 = rest;
    m_core->locks.push_back({*audioPtr1, first, rest ? m_core->data.data() : nullptr, rest});
    return DS_OK;
  }
  // Starts from the current position, so after Stop it resumes there. On a buffer that is already
  // playing it updates the loop flag and leaves the position and the gain ramp undisturbed.
  HRESULT Play(DWORD reserved1, DWORD priority, DWORD flags) override {
    if (reserved1 != 0 || (priority != 0 && !(m_core->flags & DSBCAPS_LOCDEFER))) return DSERR_INVALIDPARAM;
    MixLock lock(Mixer::Get().Lock());
    if (m_core->Lost()) return DSERR_BUFFERLOST;
    m_core->looping = (flags & DSBPLAY_LOOPING) != 0;
    if (!m_core->playing) m_core->gainsSet = false;
    m_core->playing = true;
    Mixer::Get().Start(m_core);
    return DS_OK;
  }
  HRESULT SetCurrentPosition(DWORD position) override {
    MixLock lock(Mixer::Get().Lock());
    if (position >= m_core->data.size()) return DSERR_INVALIDPARAM;
    // Rounds down to a whole frame, since starting inside one would swap channels or sample bytes.
    // With 4-byte frames, position 10 becomes frame 2; the fraction is cleared too.
    m_core->pos = static_cast<std::uint64_t>(position / m_core->format.nBlockAlign) << 32;
    return DS_OK;
  }
  HRESULT SetFormat(LPCWAVEFORMATEX) override { return DSERR_INVALIDCALL; }
  HRESULT SetVolume(LONG volume) override {
    if (!(m_core->flags & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
    if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
    MixLock lock(Mixer::Get().Lock());
    m_core->volume = volume;
    return DS_OK;
  }
  // The position is kept, unlike when a buffer plays to its end, where Mix rewinds it.
  HRESULT Stop() override {
    MixLock lock(Mixer::Get().Lock());
    m_core->playing = false;
    Mixer::Get().Stop(m_core.get());
    return DS_OK;
  }
  // Only closes the record made by Lock, as the data is already in place. The caller may report
  // fewer bytes than it locked, and may pass null for the second pointer if it did not use that
  // part.
  HRESULT Unlock(LPVOID audioPtr1, DWORD audioBytes1, LPVOID audioPtr2, DWORD audioBytes2) override {
    MixLock lock(Mixer::Get().Lock());
    auto &locks = m_core->locks;
    const auto it = std::find_if(locks.begin(), locks.end(), [&](const BufferCore::Region &r) {
      return r.ptr1 == audioPtr1 && audioBytes1 <= r.bytes1 && (audioPtr2 == nullptr || audioPtr2 == r.ptr2) &&
             audioBytes2 <= r.bytes2;
    });
    if (it == locks.end()) return DSERR_INVALIDPARAM;
    locks.erase(it);
    return DS_OK;
  }
  HRESULT Restore() override {
    MixLock lock(Mixer::Get().Lock());
    if (!m_core->Lost()) return DS_OK;
    // While the mixer reports the device as held elsewhere, the buffer stays lost and the
    // application has to try again later.
    if (Mixer::Get().deviceHeld) return DSERR_BUFFERLOST;
    // The memory of a lost buffer is gone: the application writes it again.
    std::fill(m_core->data.begin(), m_core->data.end(), m_core->format.wBitsPerSample == 8 ? 0x80 : 0);
    // From here on Lost is false. The buffer comes back stopped at its beginning, so the
    // application must call Play again after refilling it.
    m_core->lossGeneration = Mixer::Get().lossGeneration.load();
    m_core->playing = false;
    m_core->pos = 0;
    return DS_OK;
  }

  const std::shared_ptr<BufferCore> &Core() const { return m_core; }

 private:
  IDirectSound8 *m_device;
  std::shared_ptr<BufferCore> m_core;
};

// A view of the owner's 3D parameters with its own reference count. It keeps the owner alive, and
// all views of one buffer share the parameters stored in its core.
class Buffer3D final : public IDirectSound3DBuffer {
  FERNMOOR_COM_REFCOUNT
 public:
  explicit Buffer3D(SecondaryBuffer *owner) : m_owner(owner) { m_owner->AddRef(); }
  ~Buffer3D() override { m_owner->Release(); }

  // Forwarded so that the application can get back from the 3D view to the buffer itself.
  HRESULT QueryInterface(REFIID riid, void **object) override { return m_owner->QueryInterface(riid, object); }

  HRESULT GetAllParameters(LPDS3DBUFFER parameters) override {
    if (!parameters || parameters->dwSize != sizeof(DS3DBUFFER)) return DSERR_INVALIDPARAM;
    MixLock lock(Mixer::Get().Lock());
    *parameters = Params();
    return DS_OK;
  }
  HRESULT GetPosition(LPD3DVECTOR position) override {
    if (!position) return DSERR_INVALIDPARAM;
    MixLock lock(Mixer::Get().Lock());
    *position = Params().vPosition;
    return DS_OK;
  }
  HRESULT GetVelocity(LPD3DVECTOR velocity) override {
    if (!velocity) return DSERR_INVALIDPARAM;
    MixLock lock(Mixer::Get().Lock());
    *velocity = Params().vVelocity;
    return DS_OK;
  }
  HRESULT SetAllParameters(LPCDS3DBUFFER p, DWORD apply) override {
    if (!p || p->dwSize != sizeof(DS3DBUFFER) || apply > DS3D_DEFERRED) return DSERR_INVALIDPARAM;
    // The distances are tested as not greater than zero, which also rejects NaN; a plain test for
    // zero or less would let it through.
    if (p->dwMode > DS3DMODE_DISABLE || !(p->flMinDistance > 0.0f) || !(p->flMaxDistance > 0.0f) ||
        p->dwInsideConeAngle > DS3D_MAXCONEANGLE || p->dwOutsideConeAngle > DS3D_MAXCONEANGLE ||
        p->lConeOutsideVolume < DSBVOLUME_MIN || p->lConeOutsideVolume > DSBVOLUME_MAX)
      return DSERR_INVALIDPARAM;
    MixLock lock(Mixer::Get().Lock());
    // The whole set is replaced under the lock, so a reader that holds the lock cannot see half
    // old and half new values.
    Params() = *p;
    return DS_OK;
  }
  HRESULT SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) override {
    if (apply > DS3D_DEFERRED) return DSERR_INVALIDPARAM;
    MixLock lock(Mixer::Get().Lock());
    Params().vPosition = {x, y, z};
    return DS_OK;
  }

 private:
  DS3DBUFFER &Params() { return m_owner->Core()->params3D; }
  SecondaryBuffer *m_owner;
};

// Defined after Buffer3D because it constructs one. A 3D request succeeds only for buffers created
// with 3D control, and each makes a new view that holds a reference to this buffer.
HRESULT SecondaryBuffer::QueryInterface(REFIID riid, void **object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (riid == IID_IUnknown || riid == IID_IDirectSoundBuffer) {
    AddRef();
    *object = static_cast<IDirectSoundBuffer *>(this);
    return S_OK;
  }
  if (riid == IID_IDirectSound3DBuffer && (m_core->flags & DSBCAPS_CTRL3D)) {
    *object = static_cast<IDirectSound3DBuffer *>(new Buffer3D(this));
    return S_OK;
  }
  return E_NOINTERFACE;
}

class PrimaryBuffer;

// Holds no listener values of its own: they live in the mixer, so every Listener object reads and
// changes the same state. The reference to the primary buffer also keeps the device alive.
class Listener final : public IDirectSound3DListener {
  FERNMOOR_COM_REFCOUNT
 public:
  explicit Listener(IDirectSoundBuffer *primary) : m_primary(primary) { m_primary->AddRef(); }
  ~Listener() override { m_primary->Release(); }

  HRESULT QueryInterface(REFIID riid, void **object) override { return m_primary->QueryInterface(riid, object); }

  HRESULT GetAllParameters(LPDS3DLISTENER p) override {
    if (!p || p->dwSize != sizeof(DS3DLISTENER)) return DSERR_INVALIDPARAM;
    MixLock lock(Mixer::Get().Lock());
    const ListenerState &l = Mixer::Get().Listener();
    p->vPosition = l.position;
    p->vVelocity = l.velocity;
    p->vOrientFront = l.front;
    p->vOrientTop = l.top;
    p->flDistanceFactor = l.distanceFactor;
    p->flRolloffFactor = l.rolloffFactor;
    p->flDopplerFactor = l.dopplerFactor;
    return DS_OK;
  }
  HRESULT SetAllParameters(LPCDS3DLISTENER p, DWORD apply) override {
    if (!p || p->dwSize != sizeof(DS3DLISTENER) || apply > DS3D_DEFERRED) return DSERR_INVALIDPARAM;
    // All factors are checked before any is stored, so a rejected call leaves the listener
    // unchanged.
    if (!(p->flDistanceFactor > 0.0f) || !ValidFactor(p->flRolloffFactor) || !ValidFactor(p->flDopplerFactor))
      return DSERR_INVALIDPARAM;
    MixLock lock(Mixer::Get().Lock());
    ListenerState &l = Mixer::Get().Listener();
    l.position = p->vPosition;
    l.velocity = p->vVelocity;
    l.front = p->vOrientFront;
    l.top = p->vOrientTop;
    l.distanceFactor = p->flDistanceFactor;
    l.rolloffFactor = p->flRolloffFactor;
    l.dopplerFactor = p->flDopplerFactor;
    return DS_OK;
  }
  HRESULT SetDistanceFactor(D3DVALUE factor, DWORD apply) override {
    if (!(factor > 0.0f) || apply > DS3D_DEFERRED) return DSERR_INVALIDPARAM;
    MixLock lock(Mixer::Get().Lock());
    Mixer::Get().Listener().distanceFactor = factor;
    return DS_OK;
  }
  HRESULT SetRolloffFactor(D3DVALUE factor, DWORD apply) override {
    if (!ValidFactor(factor) || apply > DS3D_DEFERRED) return DSERR_INVALIDPARAM;
    MixLock lock(Mixer::Get().Lock());
    Mixer::Get().Listener().rolloffFactor = factor;
    return DS_OK;
  }

 private:
  // Both limits are allowed, and NaN fails because its comparisons are false.
  static bool ValidFactor(float f) { return f >= 0.0f && f <= 10.0f; }
  IDirectSoundBuffer *m_primary;
};

class Device final : public IDirectSound8 {
  FERNMOOR_COM_REFCOUNT
 public:
  // Runs once no buffer holds a reference any longer. The listener and the master gain are reset
  // first, while this device still has its hold on the mixer, so the next device does not inherit
  // them. Release pairs with Acquire in DirectSoundCreate8.
  ~Device() override {
    ResetListener();
    Mixer::Get().Release();
  }

  HRESULT QueryInterface(REFIID riid, void **object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (riid == IID_IUnknown || riid == IID_IDirectSound8) {
      AddRef();
      *object = static_cast<IDirectSound8 *>(this);
      return S_OK;
    }
    return E_NOINTERFACE;
  }

  HRESULT CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER *buffer, LPUNKNOWN outer) override;

  HRESULT GetCaps(LPDSCAPS caps) override {
    if (!caps || caps->dwSize != sizeof(DSCAPS)) return DSERR_INVALIDPARAM;
    *caps = DSCAPS{};
    // Clearing the structure also wiped dwSize, so it is set again. Fields not assigned here
    // report zero.
    caps->dwSize = sizeof(DSCAPS);
    caps->dwFlags = DSCAPS_PRIMARYMONO | DSCAPS_PRIMARYSTEREO | DSCAPS_PRIMARY8BIT | DSCAPS_PRIMARY16BIT |
                    DSCAPS_CONTINUOUSRATE | DSCAPS_SECONDARYMONO | DSCAPS_SECONDARYSTEREO | DSCAPS_SECONDARY8BIT |
                    DSCAPS_SECONDARY16BIT;
    caps->dwMinSecondarySampleRate = DSBFREQUENCY_MIN;
    caps->dwMaxSecondarySampleRate = DSBFREQUENCY_MAX;
    caps->dwPrimaryBuffers = 1;
    return DS_OK;
  }
  HRESULT SetCooperativeLevel(HWND window, DWORD level) override {
    if (!window || level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY) return DSERR_INVALIDPARAM;
    // Zero means not yet set, and CreateSoundBuffer refuses to work until this has been called.
    // The primary buffer's SetFormat further asks for at least DSSCL_PRIORITY.
    m_level = level;
    return DS_OK;
  }
  HRESULT GetSpeakerConfig(LPDWORD config) override {
    if (!config) return DSERR_INVALIDPARAM;
    *config = Mixer::Get().speakerConfig.load();
    return DS_OK;
  }

  DWORD Level() const { return m_level; }
  // Called from the primary buffer's destructor, so the next request for a primary buffer creates
  // a new one instead of using a dangling pointer.
  void PrimaryGone() { m_primary = nullptr; }

 private:
  static void ResetListener() {
    MixLock lock(Mixer::Get().Lock());
    Mixer::Get().Listener() = ListenerState{};
    Mixer::Get().MasterGain() = 1.0f;
  }
  DWORD m_level = 0;
  IDirectSoundBuffer *m_primary = nullptr;  // not owned: it removes itself when released
};

// Stands for the mixer's output and has no sample memory, which is why Lock, Unlock and
// SetCurrentPosition fail. Its volume acts on everything through the master gain.
class PrimaryBuffer final : public IDirectSoundBuffer {
  FERNMOOR_COM_REFCOUNT
 public:
  PrimaryBuffer(Device *device, DWORD flags) : m_device(device), m_flags(flags) {
    m_device->AddRef();
    // The initial format is 8-bit stereo at 22050 Hz: 2 bytes per frame, so 44100 bytes per
    // second.
    m_format.wFormatTag = WAVE_FORMAT_PCM;
    m_format.nChannels = 2;
    m_format.nSamplesPerSec = 22050;
    m_format.wBitsPerSample = 8;
    m_format.nBlockAlign = 2;
    m_format.nAvgBytesPerSec = 44100;
  }
  ~PrimaryBuffer() override {
    // The device must forget this object before the reference is dropped, because Release may
    // destroy the device.
    m_device->PrimaryGone();
    m_device->Release();
  }

  HRESULT QueryInterface(REFIID riid, void **object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (riid == IID_IUnknown || riid == IID_IDirectSoundBuffer) {
      AddRef();
      *object = static_cast<IDirectSoundBuffer *>(this);
      return S_OK;
    }
    // The listener is reached through the primary buffer, and only if that was created with 3D
    // control.
    if (riid == IID_IDirectSound3DListener && (m_flags & DSBCAPS_CTRL3D)) {
      *object = static_cast<IDirectSound3DListener *>(new Listener(this));
      return S_OK;
    }
    return E_NOINTERFACE;
  }
  HRESULT GetCaps(LPDSBCAPS caps) override {
    if (!caps || caps->dwSize != sizeof(DSBCAPS)) return DSERR_INVALIDPARAM;
    caps->dwFlags = m_flags | DSBCAPS_LOCSOFTWARE;
    // Reports one second of audio in the current format as a nominal size.
    caps->dwBufferBytes = m_format.nAvgBytesPerSec;
    caps->dwUnlockTransferRate = 0;
    caps->dwPlayCpuOverhead = 0;
    return DS_OK;
  }
  HRESULT GetCurrentPosition(LPDWORD playCursor, LPDWORD writeCursor) override {
    if (playCursor) *playCursor = 0;
    if (writeCursor) *writeCursor = 0;
    return DS_OK;
  }
  HRESULT GetFormat(LPWAVEFORMATEX format, DWORD sizeAllocated, LPDWORD sizeWritten) override {
    if (!format) {
      if (!sizeWritten) return DSERR_INVALIDPARAM;
      *sizeWritten = sizeof(WAVEFORMATEX);
      return DS_OK;
    }
    if (sizeAllocated < sizeof(WAVEFORMATEX)) return DSERR_INVALIDPARAM;
    *format = m_format;
    if (sizeWritten) *sizeWritten = sizeof(WAVEFORMATEX);
    return DS_OK;
  }
  HRESULT GetVolume(LPLONG volume) override {
    if (!volume) return DSERR_INVALIDPARAM;
    if (!(m_flags & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
    *volume = m_volume;
    return DS_OK;
  }
  HRESULT GetFrequency(LPDWORD) override { return DSERR_CONTROLUNAVAIL; }
  HRESULT GetStatus(LPDWORD status) override {
    if (!status) return DSERR_INVALIDPARAM;
    *status = DSBSTATUS_PLAYING | DSBSTATUS_LOOPING;  // the primary buffer always runs while secondaries play
    return DS_OK;
  }
  HRESULT Lock(DWORD, DWORD, LPVOID *, LPDWORD, LPVOID *, LPDWORD, DWORD) override { return DSERR_PRIOLEVELNEEDED; }
  HRESULT Play(DWORD reserved1, DWORD, DWORD flags) override {
    // Only looping playback is accepted. Nothing is started, and Stop likewise changes nothing.
    if (reserved1 != 0 || !(flags & DSBPLAY_LOOPING)) return DSERR_INVALIDPARAM;
    return DS_OK;
  }
  HRESULT SetCurrentPosition(DWORD) override { return DSERR_INVALIDCALL; }
  HRESULT SetFormat(LPCWAVEFORMATEX format) override {
    if (m_device->Level() < DSSCL_PRIORITY) return DSERR_PRIOLEVELNEEDED;
    if (!format) return DSERR_INVALIDPARAM;
    if (!ValidPcm(*format)) return DSERR_BADFORMAT;
    // The format is kept for GetFormat and GetCaps; it is not passed to the mixer here.
    m_format = *format;
    m_format.cbSize = 0;
    return DS_OK;
  }
  HRESULT SetVolume(LONG volume) override {
    if (!(m_flags & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
    if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
    // The value is kept in its original units so that GetVolume returns exactly what was set,
    // while the mixer receives it as a linear gain.
    m_volume = volume;
    MixLock lock(Mixer::Get().Lock());
    Mixer::Get().MasterGain() = VolumeToGain(volume);
    return DS_OK;
  }
  HRESULT Stop() override { return DS_OK; }
  HRESULT Unlock(LPVOID, DWORD, LPVOID, DWORD) override { return DSERR_INVALIDCALL; }
  HRESULT Restore() override { return DS_OK; }

 private:
  Device *m_device;
  DWORD m_flags;
  WAVEFORMATEX m_format{};
  LONG m_volume = 0;
};

// Creates a secondary buffer or returns the device's primary one. The output pointer is cleared
// first, so it is null after any failure past the first check. DS_NO_VIRTUALIZATION is a success
// code: the caller still receives a usable buffer, without the 3D algorithm it asked for.
HRESULT Device::CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER *buffer, LPUNKNOWN outer) {
  if (!buffer) return DSERR_INVALIDPARAM;
  *buffer = nullptr;
  if (outer) return DSERR_NOAGGREGATION;
  if (!desc || desc->dwSize != sizeof(DSBUFFERDESC)) return DSERR_INVALIDPARAM;
  if (m_level == 0) return DSERR_PRIOLEVELNEEDED;
  if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) {
    if (desc->dwBufferBytes != 0 || desc->lpwfxFormat) return DSERR_INVALIDPARAM;
    // An existing primary buffer is shared by adding a reference, and it keeps the flags it was
    // created with.
    if (m_primary) {
      m_primary->AddRef();
      *buffer = m_primary;
      return DS_OK;
    }
    m_primary = new PrimaryBuffer(this, desc->dwFlags);
    *buffer = m_primary;
    return DS_OK;
  }
  if (!desc->lpwfxFormat) return DSERR_INVALIDPARAM;
  const WAVEFORMATEX &format = *desc->lpwfxFormat;
  if (!ValidPcm(format)) return DSERR_BADFORMAT;
  // Requiring at least one whole frame guarantees that frames is not zero, so the modulo in Mix
  // has a valid divisor.
  if (desc->dwBufferBytes < DSBSIZE_MIN || desc->dwBufferBytes > DSBSIZE_MAX ||
      desc->dwBufferBytes < format.nBlockAlign)
    return DSERR_INVALIDPARAM;
  if (desc->dwFlags & DSBCAPS_CTRL3D) {
    // A 3D buffer is mono and has no pan control.
    if (format.nChannels != 1 || (desc->dwFlags & DSBCAPS_CTRLPAN)) return DSERR_INVALIDPARAM;
  }
  auto core = std::make_shared<BufferCore>(desc->dwFlags, format, desc->dwBufferBytes);
  *buffer = new SecondaryBuffer(this, std::move(core));
  // Only the default 3D algorithm exists here.
  if ((desc->dwFlags & DSBCAPS_CTRL3D) && desc->guid3DAlgorithm != DS3DALG_DEFAULT) return DS_NO_VIRTUALIZATION;
  return DS_OK;
}

}  // namespace
}  // namespace fernmoor::audio

// Lists the default device with a null GUID first, then each SDL output device. The callback stops
// the listing by returning false, which still counts as success.
HRESULT DirectSoundEnumerateA(LPDSENUMCALLBACKA callback, LPVOID context) {
  if (!callback) return DSERR_INVALIDPARAM;
  if (!callback(nullptr, "Primary Sound Driver", "", context)) return DS_OK;
  // The audio subsystem is shut down again only if it was started here, so audio the application
  // already uses keeps running. If it cannot start, the default entry alone is reported.
  const bool started = SDL_WasInit(SDL_INIT_AUDIO) != 0;
  if (!started && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return DS_OK;
  // SDL may return -1 when it cannot list devices; the loop then does not run.
  const int count = SDL_GetNumAudioDevices(0);
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    const char *name = SDL_GetAudioDeviceName(i, 0);
    // Names are copied because SDL's strings do not outlive the subsystem, which may be closed
    // before the callbacks run.
    names.emplace_back(name ? name : "");
  }
  const std::string module = std::string("SDL ") + (SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "");
  if (!started) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Each device gets the default GUID with Data1 replaced by its index plus one, so the first
    // has Data1 = 1. DirectSoundCreate8 recognizes these by their unchanged Data2.
    GUID guid = DSDEVID_DefaultPlayback;
    guid.Data1 = static_cast<DWORD>(i + 1);
    if (!callback(&guid, names[i].c_str(), module.c_str(), context)) break;
  }
  return DS_OK;
}

// Accepts a null GUID, the default one or one from the enumeration, and each leads to the same
// mixer.
HRESULT DirectSoundCreate8(LPCGUID device, LPDIRECTSOUND8 *directSound, LPUNKNOWN outer) {
  using fernmoor::audio::Mixer;
  if (!directSound) return DSERR_INVALIDPARAM;
  *directSound = nullptr;
  if (outer) return DSERR_NOAGGREGATION;
  // Every device listed by DirectSoundEnumerateA plays through the one mixer.
  if (device && *device != DSDEVID_DefaultPlayback && (device->Data2 != DSDEVID_DefaultPlayback.Data2))
    return DSERR_NODRIVER;
  // The hold taken here is given back by the Device destructor. On failure no Device exists, so
  // there is nothing to give back and the output stays null.
  const HRESULT hr = Mixer::Get().Acquire();
  if (FAILED(hr)) return hr;
  *directSound = new fernmoor::audio::Device();
  return DS_OK;
}
