// Music streamed from an Ogg Vorbis sound: a feeding thread decodes it chunk by chunk into a DirectSoundStream ring.
#pragma once

#include <windows.h>

#include <atomic>

#include "Engine/Sound/DirectSoundStream.h"
#include "Engine/Sound/OggSoundRead.h"
#include "Engine/Sound/Thread.h"

class COggStream : public CThreadImpl<COggStream, CThreadT<1>> {
public:
  static constexpr UINT CHUNK_SIZE = 40960;
  static constexpr UINT FEED_THRESHOLD = 81920;
  static constexpr int FEED_FAILURE_LIMIT = 10;
  static constexpr DWORD IDLE_POLL_MS = 10;

  // States: 0 constructed, 1 idle, 2 playing once, 3 draining (end reached, silence appended), 4 playing looped.
  enum { STATE_CONSTRUCTED = 0, STATE_IDLE = 1, STATE_PLAYING = 2, STATE_DRAINING = 3, STATE_LOOPING = 4 };

  COggStream();
  ~COggStream() override;

  bool Init();
  bool Open(const char *name);
  void Play(bool loop);
  bool Stop();
  bool Feed();
  int GetState() const { return m_State; }
  // Seconds decoded so far and of the whole sound (0 without a decoder).
  double GetTimePosition();
  double GetTimeTotal();

  // The feeding loop (the thread's routine).
  DWORD Run();

  COggSoundRead *m_pOggStream = nullptr;
  DirectSoundStream *m_pSoundStream = nullptr;

private:
  void AddSilence();

  BYTE *m_pChunk = nullptr;
  HLOCAL m_hChunk = nullptr;
  CRITICAL_SECTION m_Lock;
  bool m_LockReady = false;
  std::atomic<int> m_State{0};
};
