/*
 * Plays one media file through a DirectShow filter graph, with a worker thread that waits for its
 * end. Open builds the graph and moves the state from 0 to 1 (stopped); Play runs it, sets 2 and
 * wakes the thread. When playback completes, Run rewinds and either lets the graph go on or calls
 * Stop, which returns to 1. Open, Play and Stop change the state under m_Lock; a critical section
 * can be entered again by its owner, so Play and Run may call Stop while holding it.
 */
#include "Engine/Sound/DirectShowObject.h"

#include "Engine/Sound/Volume.h"
#include "Engine/Utils/Log.h"
#include "SectionLock.h"

namespace {

template <class T>
void ReleaseInterface(T *&p) {
  if (p) p->Release();
  p = nullptr;
}

}  // namespace

DirectShowObject::DirectShowObject() { InitializeCriticalSection(&m_Lock); }

DirectShowObject::~DirectShowObject() {
  if (m_State == 2) Stop();
  // The thread uses the interfaces and the lock, so it is ended before they go.
  EndThread();
  ReleaseInterface(m_pBasicAudio);
  ReleaseInterface(m_pMediaPosition);
  ReleaseInterface(m_pMediaEvent);
  ReleaseInterface(m_pMediaControl);
  ReleaseInterface(m_pGraphBuilder);
  m_State = 0;
  DeleteCriticalSection(&m_Lock);
}

// COM must be initialised on the calling thread. State 1 is set before the file is rendered, so
// one object takes one file only, even when rendering fails.
bool DirectShowObject::Open(const char *fileName) {
  CSectionLock lock(m_Lock);
  if (m_State != 0) return false;
  HRESULT hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                reinterpret_cast<void **>(&m_pGraphBuilder));
  if (FAILED(hr)) {
    CLog::Print("CoCreateInstance(CLSID_FilterGraph) FAILED: %x\n", static_cast<unsigned>(hr));
    m_pGraphBuilder = nullptr;
    return false;
  }
  struct Query {
    const IID &iid;
    void **out;
    const char *message;
  };
  const Query queries[] = {
      {IID_IMediaControl, reinterpret_cast<void **>(&m_pMediaControl),
       "m_pGraphBuilder->QueryInterface(IID_IMediaControl) FAILED: %x\n"},
      {IID_IMediaEvent, reinterpret_cast<void **>(&m_pMediaEvent),
       "m_pGraphBuilder->QueryInterface(IID_IMediaEvent) FAILED: %x\n"},
      {IID_IMediaPosition, reinterpret_cast<void **>(&m_pMediaPosition),
       "m_pGraphBuilder->QueryInterface(IID_IMediaPosition) FAILED: %x\n"},
      {IID_IBasicAudio, reinterpret_cast<void **>(&m_pBasicAudio),
       "m_pGraphBuilder->QueryInterface(IID_IBasicAudio) FAILED: %x\n"},
  };
  // A missing interface does not end Open: its pointer stays null, and the methods needing it test
  // for that.
  for (const Query &q : queries) {
    hr = m_pGraphBuilder->QueryInterface(q.iid, q.out);
    if (FAILED(hr)) {
      CLog::Print(q.message, static_cast<unsigned>(hr));
      *q.out = nullptr;
    }
  }
  m_State = 1;
  WCHAR wide[MAX_PATH + 1] = {};
  // An over-long name can leave the buffer filled without a terminator, so a failed conversion
  // empties it.
  if (fileName && MultiByteToWideChar(CP_ACP, 0, fileName, -1, wide, MAX_PATH + 1) == 0) wide[0] = 0;
  hr = m_pGraphBuilder->RenderFile(wide, nullptr);
  if (FAILED(hr)) {
    CLog::Print("m_pGraphBuilder->RenderFile FAILED: %x\n", static_cast<unsigned>(hr));
    return false;
  }
  IVideoWindow *video = nullptr;
  if (SUCCEEDED(m_pGraphBuilder->QueryInterface(IID_IVideoWindow, reinterpret_cast<void **>(&video))) && video) {
    // Otherwise a file with video would open a window of its own when the graph runs.
    video->put_AutoShow(OAFALSE);
    video->Release();
  }
  return true;
}

void DirectShowObject::Play(bool loop) {
  {
    CSectionLock lock(m_Lock);
    if (!m_pMediaControl) return;
    // Stop rewinds, so Play on a running file starts it from the beginning.
    if (m_State == 2) Stop();
    const HRESULT hr = m_pMediaControl->Run();
    if (FAILED(hr)) {
      CLog::Print("m_pMediaControl->Run FAILED: %x\n", static_cast<unsigned>(hr));
      return;
    }
    m_bLoop = loop;
    m_State = 2;
  }
  // Woken outside the block, so that the thread does not meet a lock still held here.
  WakeThread();
}

bool DirectShowObject::Stop() {
  CSectionLock lock(m_Lock);
  if (!m_pMediaControl) return false;
  if (m_State == 1) return true;
  const HRESULT hr = m_pMediaControl->Stop();
  if (FAILED(hr)) {
    CLog::Print("m_pMediaControl->Stop FAILED: %x\n", static_cast<unsigned>(hr));
    return false;
  }
  Rewind();
  m_State = 1;  // the completion thread goes to sleep until the next Play
  return true;
}

// Takes no lock itself; Stop calls it with the lock held. A failed seek is logged and still gives
// true.
bool DirectShowObject::Rewind() {
  if (!m_pMediaPosition) return false;
  const HRESULT hr = m_pMediaPosition->put_CurrentPosition(0.0);
  if (FAILED(hr)) CLog::Print("m_pMediaPosition->put_CurrentPosition FAILED: %x\n", static_cast<unsigned>(hr));
  return true;
}

bool DirectShowObject::SetVolume(int percentage) {
  CSectionLock lock(m_Lock);
  if (!m_pBasicAudio) return false;
  m_Volume = percentage;
  // While muted the value is only remembered, and ToggleMute applies it later.
  if (m_bMuted) {
    m_SavedVolume = percentage;
    return true;
  }
  const HRESULT hr = m_pBasicAudio->put_Volume(VolumeToDirectSound(percentage));
  if (FAILED(hr)) {
    CLog::Print("m_pBasicAudio->put_Volume FAILED: %x\n", static_cast<unsigned>(hr));
    return false;
  }
  return true;
}

void DirectShowObject::ToggleMute() {
  CSectionLock lock(m_Lock);
  if (m_bMuted) {
    m_bMuted = false;
    if (!m_pBasicAudio) return;
    const HRESULT hr = m_pBasicAudio->put_Volume(VolumeToDirectSound(m_SavedVolume));
    if (FAILED(hr)) CLog::Print("m_pBasicAudio->put_Volume FAILED: %x\n", static_cast<unsigned>(hr));
    return;
  }
  // The percentage last set, not the device volume read back: that conversion would raise it each time.
  m_SavedVolume = m_Volume;
  if (m_pBasicAudio) {
    // The scale is hundredths of a decibel, and -10000 is silence.
    const HRESULT hr = m_pBasicAudio->put_Volume(-10000);
    if (FAILED(hr)) CLog::Print("m_pBasicAudio->put_Volume FAILED: %x\n", static_cast<unsigned>(hr));
  }
  m_bMuted = true;
}

DWORD DirectShowObject::Run() {
  if (!m_pMediaEvent) return 1;
  while (!EndRequested()) {
    if (m_State != 2) {
      SleepUntilWoken();
      continue;
    }
    LONG code = 0;
    // The wait is limited, so the state and the end request are looked at between polls; it runs
    // without the lock, so callers are not held up.
    const HRESULT hr = m_pMediaEvent->WaitForCompletion(COMPLETION_POLL_MS, &code);
    if (hr == E_ABORT) continue;                              // nothing yet: look at the state again
    if (hr == VFW_E_WRONG_STATE && m_State != 2) continue;    // stopped meanwhile
    if (FAILED(hr)) {
      CLog::Print("m_pMediaEvent->WaitForCompletion FAILED: %x\n", static_cast<unsigned>(hr));
      return 1;
    }
    if (code != EC_COMPLETE) return 0;
    CSectionLock lock(m_Lock);
    // The graph is still running after completion, so seeking to 0 is enough to loop.
    if (m_pMediaPosition) {
      const HRESULT seek = m_pMediaPosition->put_CurrentPosition(0.0);
      if (FAILED(seek)) CLog::Print("m_pMediaPosition->put_CurrentPosition FAILED: %x\n", static_cast<unsigned>(seek));
    }
    if (!m_bLoop) Stop();
  }
  return 0;
}
