/*
 * Loads a whole wave or Ogg sound into one DirectSound buffer and plays it, optionally in 3D.
 * Create makes the buffer, fills it through a reader and closes the reader; PlayBuffer first
 * restores a lost buffer, which reopens the reader by the stored name and kind. Living objects sit
 * in a shared registry, through which UpdateAll and ToggleMuteAll reach them. Update has to be
 * called regularly, since it moves the 3D position and starts the next round of a repeated sound.
 */
#include "Engine/Sound/SoundObject.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "Engine/Scene/Object.h"
#include "Engine/Sound/DirectSoundSetup.h"
#include "Engine/Sound/OggSoundRead.h"
#include "Engine/Sound/Volume.h"
#include "Engine/Sound/WaveSoundRead.h"
#include "Engine/Utils/Log.h"
#include "dxerr.h"

namespace {

// Made on first use, so sounds constructed during static initialization can register in any order,
// and never deleted, so sounds destroyed at process end still find it.
std::vector<SoundObject *> &Registry() {
  static auto *registry = new std::vector<SoundObject *>();  // freed with the process
  return *registry;
}

SoundObject::CLoadingProgressHandler *g_pLoadingProgressHandler = nullptr;

const char *Name(const std::string &name) { return name.c_str(); }

}  // namespace

SoundObject::SoundObject() { Registry().push_back(this); }

SoundObject::~SoundObject() {
  delete m_pReader;
  m_pReader = nullptr;
  if (m_pDS3DBuffer) m_pDS3DBuffer->Release();
  m_pDS3DBuffer = nullptr;
  if (m_pDSBuffer) m_pDSBuffer->Release();
  m_pDSBuffer = nullptr;
  auto &registry = Registry();
  // Without this, UpdateAll and ToggleMuteAll would call through a dangling pointer.
  registry.erase(std::remove(registry.begin(), registry.end(), this), registry.end());
}

const std::vector<SoundObject *> &SoundObject::GetAll() { return Registry(); }

// One handler serves all sounds and is not owned here: it must outlive any loading or be replaced
// with null first. FillBuffer calls it after each read.
void SoundObject::SetLoadingProgressHandler(CLoadingProgressHandler *handler) { g_pLoadingProgressHandler = handler; }

HRESULT SoundObject::Create(const char *name, int readerKind, bool is3D) {
  if (!g_pDS) {
    CLog::Print("  SoundObject error: No DirectSound interface\n");
    return E_FAIL;
  }
  // Kept beyond loading, because OpenReader uses this name to read the sound again after a buffer
  // loss.
  m_strName = (name && *name) ? name : "Sound id 0";
  HRESULT hr = CreateStaticBuffer(name, readerKind, is3D);
  // A buffer that cannot be made or filled is reported, not taken for a sound.
  if (SUCCEEDED(hr)) hr = FillBuffer();
  if (m_pReader) m_pReader->Close();
  m_bReaderOpen = false;
  return FAILED(hr) ? hr : S_OK;
}

// Replaces the reader with a fresh one of the kind and name remembered from creation; an unknown
// kind fails and leaves no reader.
HRESULT SoundObject::OpenReader() {
  delete m_pReader;
  m_pReader = nullptr;
  m_bReaderOpen = false;
  if (m_ReaderKind == READER_WAVE) m_pReader = new CWaveSoundRead();
  else if (m_ReaderKind == READER_OGG) m_pReader = new COggSoundRead();
  else return E_FAIL;
  const HRESULT hr = m_pReader->Open(0, m_strName.c_str());
  if (SUCCEEDED(hr)) m_bReaderOpen = true;
  return hr;
}

// Drops earlier buffers and reader, so it can be called again. On success the reader stays open,
// and FillBuffer reads from it without opening the sound a second time.
HRESULT SoundObject::CreateStaticBuffer(const char *name, int readerKind, bool is3D) {
  if (!g_pDS || !g_pDSListener) {
    CLog::Print("  SoundObject::CreateStaticBuffer error: No DirectSoundListener interface\n");
    return E_FAIL;
  }
  if (m_pDS3DBuffer) m_pDS3DBuffer->Release();
  m_pDS3DBuffer = nullptr;
  if (m_pDSBuffer) m_pDSBuffer->Release();
  m_pDSBuffer = nullptr;
  if (m_strName.empty()) m_strName = (name && *name) ? name : "Sound id 0";
  m_ReaderKind = readerKind;
  delete m_pReader;
  m_pReader = nullptr;
  if (readerKind != READER_WAVE && readerKind != READER_OGG) return E_FAIL;
  m_pReader = readerKind == READER_WAVE ? static_cast<CSoundRead *>(new CWaveSoundRead())
                                        : static_cast<CSoundRead *>(new COggSoundRead());
  HRESULT hr = m_pReader->Open(0, name);
  if (FAILED(hr)) return hr;
  m_bReaderOpen = true;

  WAVEFORMATEX format{};
  m_pReader->GetFormat(&format);
  DSBUFFERDESC desc{};
  desc.dwSize = sizeof(DSBUFFERDESC);
  desc.dwFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_GLOBALFOCUS | (is3D ? DSBCAPS_CTRL3D : 0);
  desc.dwBufferBytes = m_pReader->GetSize();
  desc.lpwfxFormat = &format;
  desc.guid3DAlgorithm = DS3DALG_DEFAULT;
  hr = g_pDS->CreateSoundBuffer(&desc, &m_pDSBuffer, nullptr);
  if (FAILED(hr)) {
    CLog::Print("  SoundObject::CreateStaticBuffer error: g_pDS->CreateSoundBuffer for %s returned %s\n",
                Name(m_strName), DXGetErrorString(hr));
    m_pDSBuffer = nullptr;
    return hr;
  }
  m_BufferBytes = desc.dwBufferBytes;
  // For example, 352800 bytes at 176400 bytes per second last 2 seconds. A zero byte rate gives 0,
  // and SetPlayPosition then refuses every position from zero up.
  m_fDuration = format.nAvgBytesPerSec ? static_cast<float>(m_BufferBytes) / format.nAvgBytesPerSec : 0.0f;
  m_pDSBuffer->GetFrequency(&m_Frequency);
  if (!is3D) return S_OK;

  // This is a success code, so it passed the FAILED test above; hr still holds the result of
  // CreateSoundBuffer.
  if (hr == DS_NO_VIRTUALIZATION)
    CLog::Print("  SoundObject::CreateStaticBuffer warning: CreateSoundBuffer returned DS_NO_VIRTUALIZATION\n");
  hr = m_pDSBuffer->QueryInterface(IID_IDirectSound3DBuffer, reinterpret_cast<void **>(&m_pDS3DBuffer));
  if (FAILED(hr)) {
    CLog::Print("  SoundObject::CreateStaticBuffer error: QueryInterface for %s returned %s\n", Name(m_strName),
                DXGetErrorString(hr));
    m_pDS3DBuffer = nullptr;
    return hr;
  }
  m_Params3D = DS3DBUFFER{};
  m_Params3D.dwSize = sizeof(DS3DBUFFER);
  // The current values are fetched first because SetAllParameters writes the whole structure,
  // while only the mode is meant to change. Failures from here on are logged but do not fail the
  // creation.
  hr = m_pDS3DBuffer->GetAllParameters(&m_Params3D);
  if (FAILED(hr))
    CLog::Print("  SoundObject::CreateStaticBuffer error: GetAllParameters for %s returned %s\n", Name(m_strName),
                DXGetErrorString(hr));
  m_Params3D.dwMode = DS3DMODE_NORMAL;
  hr = m_pDS3DBuffer->SetAllParameters(&m_Params3D, DS3D_IMMEDIATE);
  if (FAILED(hr))
    CLog::Print("  SoundObject::CreateStaticBuffer error: SetAllParameters for %s returned %s\n", Name(m_strName),
                DXGetErrorString(hr));
  return S_OK;
}

// Collects the sound in memory first and locks the DirectSound buffer only for the final copy, so
// a failed read leaves the buffer's contents untouched.
HRESULT SoundObject::FillBuffer() {
  if (!m_pDSBuffer) return E_FAIL;
  // A refill after a lost buffer reads the sound again: Create closed the reader.
  if (!m_bReaderOpen) {
    const HRESULT hr = OpenReader();
    if (FAILED(hr)) return hr;
  }
  const UINT size = m_pReader->GetSize();
  // A sound of size zero still gets one byte, so the block pointer is valid.
  std::unique_ptr<BYTE[]> block(new BYTE[size ? size : 1]);
  UINT have = 0;
  while (have < size) {
    UINT read = 0;
    const UINT step = std::min(FILL_STEP, size - have);
    const HRESULT hr = m_pReader->Read(step, block.get() + have, &read);
    if (g_pLoadingProgressHandler) g_pLoadingProgressHandler->OnLoadingProgress(0, 0);
    if (FAILED(hr)) return hr;
    // A reader that ends early would otherwise keep this loop running forever.
    if (read == 0) break;
    // Limited to the step, so that have never passes size and the subtraction above cannot wrap
    // around.
    have += std::min(read, step);
  }
  m_pReader->Reset();
  void *p1 = nullptr;
  DWORD b1 = 0;
  // The lock starts at offset 0 and spans the whole buffer, so it cannot wrap and needs no second
  // region.
  const HRESULT hr = m_pDSBuffer->Lock(0, m_BufferBytes, &p1, &b1, nullptr, nullptr, 0);
  if (FAILED(hr)) {
    CLog::Print("  SoundObject::FillBuffer error: m_pDSBuffer->Lock for %s returned %s\n", Name(m_strName),
                DXGetErrorString(hr));
    return hr;
  }
  // Never more than was read: what is missing stays silent.
  const DWORD copy = std::min<DWORD>(b1, have);
  std::memcpy(p1, block.get(), copy);
  WAVEFORMATEX format{};
  m_pReader->GetFormat(&format);
  // Silence is 0x80 for unsigned 8-bit samples and 0 for wider signed ones. With 1000 bytes locked
  // and 900 read, the last 100 are set here.
  std::memset(static_cast<BYTE *>(p1) + copy, format.wBitsPerSample == 8 ? 0x80 : 0, b1 - copy);
  m_pDSBuffer->Unlock(p1, b1, nullptr, 0);
  return S_OK;
}

HRESULT SoundObject::RestoreBuffers() {
  if (!m_pDSBuffer) return S_OK;
  DWORD status = 0;
  HRESULT hr = m_pDSBuffer->GetStatus(&status);
  if (FAILED(hr)) {
    CLog::Print("  SoundObject::RestoreBuffers error: m_pDSBuffer->GetStatus for %s returned %s\n", Name(m_strName),
                DXGetErrorString(hr));
    return hr;
  }
  // The common case: an intact buffer needs neither Restore nor a new read.
  if (!(status & DSBSTATUS_BUFFERLOST)) return S_OK;
  // Tries at most RESTORE_TRIES times with 10 ms between tries; any result other than a lost
  // buffer ends the loop and is judged below.
  for (int tries = 0;; ++tries) {
    hr = m_pDSBuffer->Restore();
    if (hr != DSERR_BUFFERLOST) break;
    if (tries + 1 >= RESTORE_TRIES) {
      CLog::Print("  SoundObject::RestoreBuffers error: Restore for %s still returned %s after %d tries\n",
                  Name(m_strName), DXGetErrorString(hr), RESTORE_TRIES);
      return hr;
    }
    Sleep(10);
  }
  if (FAILED(hr)) return hr;
  // Restore brings back the memory but not the samples, so they are read again.
  hr = FillBuffer();
  if (m_pReader) m_pReader->Close();
  m_bReaderOpen = false;
  return hr;
}

// Restores a lost buffer before playing. A sound already playing is not started a second time but
// sent to position 0.
HRESULT SoundObject::PlayBuffer(bool loop) {
  if (!m_pDSBuffer) return E_FAIL;
  HRESULT hr = RestoreBuffers();
  if (FAILED(hr)) return hr;
  DWORD status = 0;
  hr = m_pDSBuffer->GetStatus(&status);
  if (FAILED(hr)) {
    CLog::Print("  SoundObject::PlayBuffer error: m_pDSBuffer->GetStatus for %s returned %s\n", Name(m_strName),
                DXGetErrorString(hr));
    return hr;
  }
  if (status & DSBSTATUS_PLAYING) {
    SetPlayPosition(0.0f);
  } else {
    hr = m_pDSBuffer->Play(0, 0, loop ? DSBPLAY_LOOPING : 0);
    if (FAILED(hr)) return hr;
  }
  m_PlayCount = 1;
  m_bLooping = loop ? 1 : 0;
  m_bPlaying = 1;
  return S_OK;
}

// The count is written after PlayBuffer, which sets it to 1. Update starts the remaining rounds.
HRESULT SoundObject::PlayRepeated(int count) {
  const HRESULT hr = PlayBuffer(false);
  if (FAILED(hr)) return hr;
  m_PlayCount = count;
  m_bLooping = 0;
  return S_OK;
}

HRESULT SoundObject::Stop() {
  if (!m_pDSBuffer) return E_FAIL;
  const HRESULT hr = m_pDSBuffer->Stop();
  if (FAILED(hr)) return hr;
  m_bPlaying = 0;
  // DirectSound keeps the play position on Stop, so it is set back for the next Play to begin at
  // the start.
  return m_pDSBuffer->SetCurrentPosition(0);
}

HRESULT SoundObject::SetPlayPosition(float seconds) {
  // Written as a negated comparison so that NaN is refused as well.
  if (!m_pDSBuffer || !m_pDS3DBuffer || !(seconds < m_fDuration)) return E_FAIL;
  // For example, 0.5 seconds of a 2 second sound with 352800 bytes gives offset 88200.
  const auto offset = static_cast<long long>(seconds / m_fDuration * m_BufferBytes);
  return m_pDSBuffer->SetCurrentPosition(static_cast<DWORD>(offset));
}

HRESULT SoundObject::SetVolumePercent(UINT percentage) {
  // Stored before any check, so a volume set while muted or without a buffer is remembered;
  // ToggleMute applies it on unmuting.
  m_Volume = static_cast<int>(percentage);
  if (!m_pDSBuffer) return E_FAIL;
  int mapped = static_cast<int>(percentage);
  // Scales the percentage into the range of this sound: with limits 20 and 60, 0 becomes 20 and 50
  // becomes 40.
  if (m_MinVolume != 0 || m_MaxVolume != 100)
    mapped = static_cast<int>(static_cast<long long>(
        static_cast<float>(m_MaxVolume - m_MinVolume) * (static_cast<float>(percentage) * 0.01f) + m_MinVolume));
  if (m_bMuted) return E_FAIL;
  return m_pDSBuffer->SetVolume(VolumeToDirectSound(mapped));
}

HRESULT SoundObject::SetObjectProperties(float minDistance) {
  // Update moves the buffer without touching m_Params3D, so position and velocity are fetched
  // first; writing the stale values back would make the sound jump.
  if (m_pDS3DBuffer) {
    m_pDS3DBuffer->GetPosition(&m_Params3D.vPosition);
    m_pDS3DBuffer->GetVelocity(&m_Params3D.vVelocity);
  }
  m_Params3D.dwSize = sizeof(DS3DBUFFER);
  m_Params3D.flMaxDistance = 1000000.0f;
  // Keeps the distance above zero, whatever the caller passes.
  m_Params3D.flMinDistance = std::max(minDistance, 1.1920929e-07f);
  if (!m_pDS3DBuffer) return E_FAIL;
  const HRESULT hr = m_pDS3DBuffer->SetAllParameters(&m_Params3D, DS3D_IMMEDIATE);
  if (FAILED(hr))
    CLog::Print("  SoundObject::SetObjectProperties error: SetAllParameters for %s returned %s\n", Name(m_strName),
                DXGetErrorString(hr));
  return hr;
}

bool SoundObject::IsBufferPlaying() {
  if (!m_pDSBuffer) return false;
  DWORD status = 0;
  return SUCCEEDED(m_pDSBuffer->GetStatus(&status)) && (status & DSBSTATUS_PLAYING);
}

void SoundObject::Update() {
  if (m_pPositionSource) {
    // A source without a position leaves the last known one in force.
    if (const D3DXVECTOR3 *p = m_pPositionSource->GetPosition()) m_vPosition = D3DVECTOR{p->x, p->y, p->z};
    if (m_pDS3DBuffer) m_pDS3DBuffer->SetPosition(m_vPosition.x, m_vPosition.y, m_vPosition.z, DS3D_IMMEDIATE);
  }
  // A finished round lowers the count and starts the next one while any is left: PlayRepeated(3)
  // goes 3, 2, 1, 0 and plays three times. If a restart fails, the lowered count stays and the
  // next Update tries again.
  if (m_PlayCount > 0 && !IsBufferPlaying()) {
    const int was = m_PlayCount--;
    if (was > 1) PlayRepeated(m_PlayCount);
  }
}

void SoundObject::UpdateAll() {
  // No sound may be created or destroyed during this walk, since both change the vector being
  // walked.
  for (SoundObject *sound : Registry()) sound->Update();
}

void SoundObject::ToggleMute() {
  if (m_bMuted) {
    // Cleared first, because SetVolumePercent does not reach the buffer while the sound is muted.
    m_bMuted = 0;
    SetVolumePercent(static_cast<UINT>(m_Volume));
  } else {
    // Set directly at DirectSound's lowest level, so m_Volume keeps the value to return to.
    if (m_pDSBuffer) m_pDSBuffer->SetVolume(-10000);
    m_bMuted = 1;
  }
}

// Flips each sound by its own state, so a mix of muted and audible sounds is swapped, not made
// uniform.
int SoundObject::ToggleMuteAll() {
  int visited = 0;
  for (SoundObject *sound : Registry()) {
    sound->ToggleMute();
    ++visited;
  }
  return visited;
}
