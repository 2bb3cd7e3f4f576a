// A looping DirectSound buffer used as a ring for streamed PCM, with a watch thread that stops the ring when playback
// has run past the last byte written.
#pragma once

#include <windows.h>

#include "Engine/Sound/Thread.h"
#include "dsound.h"

class DirectSoundStream : public CThreadImpl<DirectSoundStream, CThreadT<1>> {
public:
  static constexpr DWORD WATCH_POLL_MS = 50;

  DirectSoundStream();
  ~DirectSoundStream() override;

  // Creates the ring (3 seconds of the format) on the program's DirectSound device.
  bool Create(const WAVEFORMATEX &format);

  // Free ring bytes: the whole ring when the play cursor meets the write position.
  UINT GetAvailableSize();
  bool AddSoundData(const BYTE *data, UINT size);
  bool Play();
  bool Stop();
  int GetVolume();
  void SetVolume(int percentage);
  void ToggleMute();

  bool IsPlaying();
  bool HasRunDry();
  UINT GetRingSize() const { return m_Caps.dwBufferBytes; }
  const WAVEFORMATEX &GetFormat() const { return m_Format; }
  int GetState();

  // The watch loop (the thread's routine).
  DWORD Run();

  IDirectSoundBuffer *m_pSoundBuffer = nullptr;

private:
  bool StopLocked();
  UINT AvailableLocked();

  // Guards everything below against the watch thread.
  CRITICAL_SECTION m_Lock;
  DSBCAPS m_Caps{};
  DSBUFFERDESC m_Desc{};
  WAVEFORMATEX m_Format{};
  UINT m_WritePos = 0;
  int m_PendingVolume = 0;
  int m_Volume = 100;  // the last percentage set, restored on unmute
  bool m_Muted = false;
  bool m_RanDry = false;
  UINT m_BytesWritten = 0;
  DWORD m_PlayStart = 0;
  int m_State = 0;  // 0 created, 1 stopped, 2 playing
};
