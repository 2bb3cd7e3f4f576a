// A DirectShow filter graph that plays one audio file, with a completion thread that rewinds it at the end and,
// unless it loops, stops it.
#pragma once

#include <windows.h>

#include <atomic>

#include "Engine/Sound/Thread.h"
#include "dshow.h"

class DirectShowObject : public CThreadImpl<DirectShowObject, CThreadT<1>> {
public:
  // The completion thread waits this long at a time, so that it notices a stop or its end.
  static constexpr LONG COMPLETION_POLL_MS = 100;

  DirectShowObject();
  ~DirectShowObject() override;

  bool Open(const char *fileName);
  void Play(bool loop);
  bool Stop();
  bool Rewind();
  bool SetVolume(int percentage);
  void ToggleMute();
  int GetState() const { return m_State; }
  bool IsMuted() const { return m_bMuted; }

  // The completion loop (the thread's routine).
  DWORD Run();

  IGraphBuilder *m_pGraphBuilder = nullptr;
  IMediaControl *m_pMediaControl = nullptr;
  IMediaPosition *m_pMediaPosition = nullptr;
  IMediaEvent *m_pMediaEvent = nullptr;
  IBasicAudio *m_pBasicAudio = nullptr;

private:
  // Play, Stop and the volume are called by the application and by the completion thread.
  CRITICAL_SECTION m_Lock;
  int m_SavedVolume = 0;
  int m_Volume = 100;  // the last percentage set, restored on unmute
  bool m_bMuted = false;
  std::atomic<bool> m_bLoop{false};
  std::atomic<int> m_State{0};  // 0 created, 1 ready or stopped, 2 playing
};
