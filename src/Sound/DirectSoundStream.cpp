/*
 * Plays PCM data through a looping DirectSound buffer used as a ring. Create makes the buffer,
 * callers fill it with AddSoundData as far as GetAvailableSize allows, and Play starts it and
 * wakes the watch thread. On that thread, Run compares the elapsed time with the bytes written and
 * stops the stream when the data is used up. Positions, counters and state are shared under
 * m_Lock, and methods ending in Locked expect it to be held already. m_State is 1 when ready or
 * stopped and 2 while playing.
 */
#include "Engine/Sound/DirectSoundStream.h"

#include <cstring>

#include "Engine/Sound/DirectSoundSetup.h"
#include "Engine/Sound/Volume.h"
#include "Engine/Utils/Log.h"
#include "SectionLock.h"

DirectSoundStream::DirectSoundStream() { InitializeCriticalSection(&m_Lock); }

DirectSoundStream::~DirectSoundStream() {
  // The thread uses both the buffer and the lock, so it has to end before either is destroyed.
  EndThread();
  if (m_pSoundBuffer) m_pSoundBuffer->Release();
  m_pSoundBuffer = nullptr;
  DeleteCriticalSection(&m_Lock);
}

bool DirectSoundStream::Create(const WAVEFORMATEX &format) {
  if (!g_pDS) return false;
  CSectionLock lock(m_Lock);
  m_Format = format;
  // Only the plain WAVEFORMATEX is copied, so extra format bytes announced by cbSize would not be
  // there.
  m_Format.cbSize = 0;
  m_Desc = DSBUFFERDESC{};
  m_Desc.dwSize = sizeof(DSBUFFERDESC);
  m_Desc.dwFlags = DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_CTRLPOSITIONNOTIFY | DSBCAPS_CTRLVOLUME | DSBCAPS_STATIC;
  // Three seconds of sound: 16-bit stereo at 44100 Hz has 176400 bytes per second, which gives
  // 529200 bytes.
  m_Desc.dwBufferBytes = 3 * format.nAvgBytesPerSec;
  m_Desc.lpwfxFormat = &m_Format;
  m_Desc.guid3DAlgorithm = GUID{};
  HRESULT hr = g_pDS->CreateSoundBuffer(&m_Desc, &m_pSoundBuffer, nullptr);
  if (FAILED(hr)) {
    CLog::Print("pDirectSound->CreateSoundBuffer FAILED: %x\n", static_cast<unsigned>(hr));
    m_pSoundBuffer = nullptr;
    return false;
  }
  m_Caps = DSBCAPS{};
  m_Caps.dwSize = sizeof(DSBCAPS);
  // The ring arithmetic uses the size reported here, not the one requested.
  hr = m_pSoundBuffer->GetCaps(&m_Caps);
  if (FAILED(hr)) {
    CLog::Print("m_pSoundBuffer->GetCaps FAILED: %x\n", static_cast<unsigned>(hr));
    return false;
  }
  m_State = 1;
  return true;
}

UINT DirectSoundStream::AvailableLocked() {
  if (!m_pSoundBuffer) return 0;
  DWORD play = 0;
  const HRESULT hr = m_pSoundBuffer->GetCurrentPosition(&play, nullptr);
  if (FAILED(hr)) {
    CLog::Print("m_pSoundBuffer->GetCurrentPosition FAILED: %x\n", static_cast<unsigned>(hr));
    return 0;
  }
  const UINT size = m_Caps.dwBufferBytes;
  // Free space runs from the write position forward to the play cursor, around the end if need be.
  // In a ring of 1000 bytes, play 100 and write 300 leave 1000 + 100 - 300 = 800, while play 300
  // and write 100 leave 200. Equal positions count as an empty ring.
  if (play < m_WritePos) return size + play - m_WritePos;
  if (m_WritePos < play) return play - m_WritePos;
  return size;
}

UINT DirectSoundStream::GetAvailableSize() {
  CSectionLock lock(m_Lock);
  return AvailableLocked();
}

bool DirectSoundStream::AddSoundData(const BYTE *data, UINT size) {
  CSectionLock lock(m_Lock);
  if (!m_pSoundBuffer || !data || !size) return false;
  // A block that does not fit is refused whole, since writing past the play cursor would overwrite
  // sound not yet heard.
  if (AvailableLocked() < size) {
    CLog::Print("DirectSoundStream::AddSoundData: GetAvailableSize() < dwSize\n");
    return false;
  }
  void *p1 = nullptr, *p2 = nullptr;
  DWORD b1 = 0, b2 = 0;
  DWORD at = m_WritePos;
  HRESULT hr = m_pSoundBuffer->Lock(at, size, &p1, &b1, &p2, &b2, 0);
  if (hr == DSERR_BUFFERLOST) {
    m_pSoundBuffer->Restore();
    hr = m_pSoundBuffer->Lock(0, size, &p1, &b1, &p2, &b2, DSBLOCK_FROMWRITECURSOR);
    // The data now lies at the buffer's own write cursor; the ring goes on from there.
    DWORD writeCursor = 0;
    if (SUCCEEDED(hr) && SUCCEEDED(m_pSoundBuffer->GetCurrentPosition(nullptr, &writeCursor))) at = writeCursor;
  }
  if (FAILED(hr)) {
    CLog::Print("m_pSoundBuffer->Lock FAILED: %x\n", static_cast<unsigned>(hr));
    return false;
  }
  // Lock splits a range that passes the end of the buffer. With 1000 bytes, position 900 and size
  // 300, b1 is 100 and b2 is 200, and m_WritePos becomes 1200 % 1000 = 200.
  std::memcpy(p1, data, b1);
  if (p2 && b2) std::memcpy(p2, data + b1, b2);
  hr = m_pSoundBuffer->Unlock(p1, b1, p2, b2);
  if (FAILED(hr)) {
    CLog::Print("m_pSoundBuffer->Unlock FAILED: %x\n", static_cast<unsigned>(hr));
    return false;
  }
  // Not reduced to the buffer size, as Run needs the total since the last stop and not a ring
  // position.
  m_BytesWritten += size;
  m_WritePos = (at + size) % m_Caps.dwBufferBytes;
  return true;
}

bool DirectSoundStream::Play() {
  {
    CSectionLock lock(m_Lock);
    if (!m_pSoundBuffer) {
      CLog::Print("DirectSoundStream == Can't play!\n");
      return false;
    }
    const HRESULT hr = m_pSoundBuffer->Play(0, 0, DSBPLAY_LOOPING);
    if (FAILED(hr)) {
      CLog::Print("m_pSoundBuffer->Play FAILED: %x\n", static_cast<unsigned>(hr));
      return false;
    }
    m_RanDry = false;
    m_PlayStart = timeGetTime();
    m_State = 2;
  }
  // Called after the lock is released, so the woken thread can take it at once, and after m_State
  // is 2, or the thread would go back to sleep.
  WakeThread();
  return true;
}

bool DirectSoundStream::StopLocked() {
  if (!m_pSoundBuffer || m_State != 2) return false;
  HRESULT hr = m_pSoundBuffer->Stop();
  if (FAILED(hr)) {
    CLog::Print("m_pSoundBuffer->Stop FAILED: %x\n", static_cast<unsigned>(hr));
    return false;
  }
  // The play cursor, m_WritePos and m_BytesWritten go back to zero together, so the next data
  // starts an empty ring at offset 0. Resetting only some of them would falsify AvailableLocked
  // and the test in Run.
  hr = m_pSoundBuffer->SetCurrentPosition(0);
  if (FAILED(hr)) {
    CLog::Print("m_pSoundBuffer->SetCurrentPosition FAILED: %x\n", static_cast<unsigned>(hr));
    return false;
  }
  m_State = 1;
  m_WritePos = 0;
  m_BytesWritten = 0;
  return true;
}

bool DirectSoundStream::Stop() {
  CSectionLock lock(m_Lock);
  return StopLocked();
}

int DirectSoundStream::GetVolume() {
  CSectionLock lock(m_Lock);
  if (!m_pSoundBuffer) return 0;
  LONG volume = 0;
  const HRESULT hr = m_pSoundBuffer->GetVolume(&volume);
  if (FAILED(hr)) {
    CLog::Print("m_pSoundBuffer->GetVolume FAILED: %x\n", static_cast<unsigned>(hr));
    return 0;
  }
  // -10000 is DirectSound's silence, so a muted stream reports 0 whatever percentage is
  // remembered.
  if (volume == -10000) return 0;
  return VolumeFromDirectSound(volume);
}

void DirectSoundStream::SetVolume(int percentage) {
  CSectionLock lock(m_Lock);
  if (!m_pSoundBuffer) return;
  m_Volume = percentage;
  // While muted, a new percentage is only kept: after SetVolume(40) the stream stays silent until
  // ToggleMute applies the 40.
  if (m_Muted) {
    m_PendingVolume = percentage;
    return;
  }
  const HRESULT hr = m_pSoundBuffer->SetVolume(VolumeToDirectSound(percentage));
  if (FAILED(hr)) CLog::Print("m_pSoundBuffer->SetVolume FAILED: %x\n", static_cast<unsigned>(hr));
}

void DirectSoundStream::ToggleMute() {
  CSectionLock lock(m_Lock);
  if (!m_pSoundBuffer) return;
  HRESULT hr;
  if (m_Muted) {
    m_Muted = false;
    hr = m_pSoundBuffer->SetVolume(VolumeToDirectSound(m_PendingVolume));
  } else {
    // The percentage last set, not the device volume read back: that conversion would raise it each time.
    m_PendingVolume = m_Volume;
    hr = m_pSoundBuffer->SetVolume(-10000);
    m_Muted = true;
  }
  if (FAILED(hr)) CLog::Print("m_pSoundBuffer->SetVolume FAILED: %x\n", static_cast<unsigned>(hr));
}

bool DirectSoundStream::IsPlaying() {
  CSectionLock lock(m_Lock);
  return m_State == 2;
}

bool DirectSoundStream::HasRunDry() {
  CSectionLock lock(m_Lock);
  // Stays true after the stop until the next Play, so a caller can tell data that ran out from a
  // call to Stop.
  return m_RanDry;
}

int DirectSoundStream::GetState() {
  CSectionLock lock(m_Lock);
  return m_State;
}

DWORD DirectSoundStream::Run() {
  if (!m_pSoundBuffer) return 1;
  while (!EndRequested() && m_pSoundBuffer) {
    bool sleeping = false;
    {
      CSectionLock lock(m_Lock);
      if (m_State == 2) {
        if (!m_RanDry) {
          // A looping buffer does not end by itself and would repeat old sound, so the end is
          // worked out from time. At 176400 bytes per second, 2000 ms give 352800 bytes; if no
          // more than that was written, the data is used up. The unsigned subtraction stays right
          // when timeGetTime wraps once.
          const int played =
              static_cast<int>(m_Format.nAvgBytesPerSec * static_cast<double>(timeGetTime() - m_PlayStart) * 0.001);
          if (played >= 0 && static_cast<UINT>(played) >= m_BytesWritten) {
            m_RanDry = true;
            StopLocked();
          }
        }
      } else {
        sleeping = true;
      }
    }
    // Both waits happen outside the lock, or callers of the other methods would be held up for as
    // long.
    if (sleeping) SleepUntilWoken();
    else SleepFor(WATCH_POLL_MS);
  }
  return 0;
}
