/*
 * Plays an Ogg sound by feeding a DirectSound stream in pieces of CHUNK_SIZE bytes. Init prepares
 * the chunk buffer and the lock, Open makes the reader and the output, Play queues the first
 * chunks and wakes the thread, and Run keeps the ring topped up until the reader has no samples
 * left. m_State tells the thread what to do, and m_Lock guards changes to it. Until Init has
 * succeeded, the public calls return early because m_LockReady is false.
 */
#include "Engine/Sound/OggStream.h"

#include <cstdlib>

#include "Engine/Utils/Log.h"
#include "SectionLock.h"

COggStream::COggStream() = default;

COggStream::~COggStream() {
  m_State = STATE_CONSTRUCTED;
  Stop();
  m_State = STATE_IDLE;
  EndThread();  // outside the lock: the thread may be waiting for it
  // Run uses the reader and the output partly without the lock, so both are deleted only after the
  // thread has been ended.
  if (m_pOggStream) {
    m_pOggStream->Close();
    delete m_pOggStream;
    m_pOggStream = nullptr;
  }
  delete m_pSoundStream;
  m_pSoundStream = nullptr;
  if (m_hChunk) {
    LocalUnlock(m_hChunk);
    LocalFree(m_hChunk);
  }
  // Only a section that Init really initialized may be deleted.
  if (m_LockReady) DeleteCriticalSection(&m_Lock);
}

bool COggStream::Init() {
  m_hChunk = LocalAlloc(LMEM_FIXED, CHUNK_SIZE);
  if (!m_hChunk) {
    CLog::Print("m_pOggStream->Init FAILED, LocalAlloc returned NULL\n");
    return false;
  }
  m_pChunk = static_cast<BYTE *>(LocalLock(m_hChunk));
  if (!m_pChunk) {
    CLog::Print("m_pOggStream->Init FAILED, LocalLock returned NULL\n");
    return false;
  }
  InitializeCriticalSection(&m_Lock);
  // Set last, so that a failed allocation leaves the other methods returning early instead of
  // entering an uninitialized section.
  m_LockReady = true;
  m_State = STATE_IDLE;
  return true;
}

bool COggStream::Open(const char *name) {
  if (!m_LockReady) return false;
  CSectionLock lock(m_Lock);
  m_pOggStream = new COggSoundRead();
  const HRESULT hr = m_pOggStream->Open(0, name);
  if (FAILED(hr)) {
    CLog::Print("m_pOggStream->Open %u %s FAILED: %x\n", 0u, name ? name : "", static_cast<unsigned>(hr));
    delete m_pOggStream;  // a stream that failed to open is never fed
    m_pOggStream = nullptr;
    return false;
  }
  WAVEFORMATEX format{};
  m_pOggStream->GetFormat(&format);
  m_pSoundStream = new DirectSoundStream();
  return m_pSoundStream->Create(format);
}

void COggStream::Play(bool loop) {
  if (!m_LockReady) return;
  {
    // Stop and Feed enter the same section again, which a critical section allows its owning
    // thread. The scope ends before WakeThread, so the woken thread need not wait for this lock.
    CSectionLock lock(m_Lock);
    if (!m_pOggStream || !m_pSoundStream) return;
    const int state = m_State;
    if (state == STATE_PLAYING || state == STATE_DRAINING || state == STATE_LOOPING) Stop();
    m_pOggStream->Reset();
    Feed();
    Feed();
    // Set after both feeds, because Feed may have moved a very short sound to STATE_DRAINING; a
    // later Feed finds the end again.
    m_State = loop ? STATE_LOOPING : STATE_PLAYING;
    m_pSoundStream->Play();
  }
  WakeThread();
}

bool COggStream::Stop() {
  if (!m_LockReady) return false;
  CSectionLock lock(m_Lock);
  if (m_pSoundStream) m_pSoundStream->Stop();
  if (m_pOggStream) {
    const HRESULT hr = m_pOggStream->Reset();
    if (FAILED(hr)) CLog::Print("m_pOggStream->Reset FAILED: %x\n", static_cast<unsigned>(hr));
  }
  m_State = STATE_IDLE;
  return true;
}

void COggStream::AddSilence() {
  // A tenth of a second: at 176400 bytes per second this is 17640 zero bytes.
  const int n = static_cast<int>(m_pSoundStream->GetFormat().nAvgBytesPerSec * 0.1);
  BYTE *silence = n > 0 ? static_cast<BYTE *>(std::calloc(static_cast<size_t>(n), 1)) : nullptr;
  if (!silence) {
    CLog::Print("AddSilence::malloc FAILED\n");
    return;
  }
  m_pSoundStream->AddSoundData(silence, static_cast<UINT>(n));
  std::free(silence);
}

bool COggStream::Feed() {
  if (!m_LockReady) return false;
  CSectionLock lock(m_Lock);
  if (!m_pOggStream || !m_pSoundStream) return false;
  // Checked before the reader is touched, so no samples are read that the ring could not take.
  if (m_pSoundStream->GetAvailableSize() < CHUNK_SIZE) return false;
  // At the end a looping sound is rewound and read on in this same call. Any other gets its
  // closing silence and drains; that returns true, so Run does not count it as a failure.
  if (m_pOggStream->GetRemainingSamples() == 0) {
    if (m_State == STATE_LOOPING) {
      m_pOggStream->Reset();
    } else {
      AddSilence();
      m_State = STATE_DRAINING;
      return true;
    }
  }
  UINT read = 0;
  const HRESULT hr = m_pOggStream->Read(CHUNK_SIZE, m_pChunk, &read);
  if (FAILED(hr)) {
    CLog::Print("m_pOggStream->Read FAILED: %x\n", static_cast<unsigned>(hr));
    return false;
  }
  // The last chunk may be short, so only the bytes really read are passed on.
  return m_pSoundStream->AddSoundData(m_pChunk, read);
}

DWORD COggStream::Run() {
  if (!m_pOggStream || !m_pSoundStream) return 1;
  // Counts over the whole life of the thread: a successful Feed does not set it back.
  int failures = 0;
  while (!EndRequested()) {
    const int state = m_State;
    if (state == STATE_IDLE || state == STATE_CONSTRUCTED) {
      SleepUntilWoken();
      continue;
    }
    if (state == STATE_DRAINING || m_pSoundStream->GetAvailableSize() <= FEED_THRESHOLD) {
      SleepFor(IDLE_POLL_MS);
    } else {
      while (!EndRequested() && failures < FEED_FAILURE_LIMIT && m_pSoundStream->GetAvailableSize() > FEED_THRESHOLD) {
        // Only a stream that is still being fed takes more: not after its end or a Stop.
        const int now = m_State;
        if (now != STATE_PLAYING && now != STATE_LOOPING) break;
        if (!Feed()) ++failures;
        // An output that ran dry is restarted only once more than FEED_THRESHOLD bytes are queued,
        // ring size less free space, so that it does not run dry again at once.
        if (m_pSoundStream->HasRunDry() && !m_pSoundStream->IsPlaying() &&
            m_pSoundStream->GetRingSize() - m_pSoundStream->GetAvailableSize() > FEED_THRESHOLD)
          m_pSoundStream->Play();
      }
    }
    {
      // The state is read again under the lock, so that a Play or Stop from another thread cannot
      // fall between the test and the change to idle.
      CSectionLock lock(m_Lock);
      const int now = m_State;
      if ((now == STATE_PLAYING || now == STATE_DRAINING || now == STATE_LOOPING) && !m_pSoundStream->IsPlaying()) {
        // Stopped at its end, or by someone else; one that ran dry with samples left is restarted above.
        if (m_pOggStream->GetRemainingSamples() == 0 || !m_pSoundStream->HasRunDry()) m_State = STATE_IDLE;
      }
    }
    if (failures >= FEED_FAILURE_LIMIT) {
      CLog::Print("OggStream::Run NumFails >= 10\n");
      CSectionLock lock(m_Lock);
      m_pSoundStream->Stop();
      const HRESULT hr = m_pOggStream->Reset();
      if (FAILED(hr)) CLog::Print("m_pOggStream->Reset FAILED: %x\n", static_cast<unsigned>(hr));
      m_State = STATE_IDLE;
      return 0;
    }
  }
  return 0;
}

double COggStream::GetTimePosition() {
  if (!m_LockReady) return 0.0;
  CSectionLock lock(m_Lock);
  return m_pOggStream ? m_pOggStream->GetTimePosition() : 0.0;
}

double COggStream::GetTimeTotal() {
  if (!m_LockReady) return 0.0;
  CSectionLock lock(m_Lock);
  return m_pOggStream ? m_pOggStream->GetTimeTotal() : 0.0;
}
