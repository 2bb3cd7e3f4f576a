// The scene player's music: a list of tracks driven by a queue of small commands that Update works off each frame.
#pragma once

#include <windows.h>

#include <utility>
#include <vector>

#include "Engine/Sound/MusicTrack.h"
#include "Engine/Utils/AdjustableLocalTimer.h"

class CMusicPlayer {
public:
  enum Command {
    CMD_STOP = 0,
    CMD_PLAY_ONCE = 1,
    CMD_PLAY_LOOPED = 2,
    CMD_LOW_VOLUME = 4,
    CMD_FULL_VOLUME = 5,
    CMD_FADE_OUT = 6,
    CMD_FADE_IN = 7,
    CMD_NEXT_TRACK = 8,
    CMD_WAIT_END = 9,
    CMD_WAIT_NEAR_END = 10,
    CMD_IDLE = 11,  // also the interrupt marker
  };
  enum { TRACK_OGG_STREAM = 1, TRACK_DIRECTSHOW = 2 };

  // Loads "bass.dll" when it is there; without it every track falls back to its other back ends.
  CMusicPlayer();
  CMusicPlayer(const CMusicPlayer &) = delete;
  CMusicPlayer &operator=(const CMusicPlayer &) = delete;
  ~CMusicPlayer();

  // Kind 1: an Ogg stream; 2: DirectShow; any other value: a sound object with that reader kind.
  bool AddTrack(const char *name, int kind);
  void Play(bool loop, bool fade);
  // Only while a track plays to its end (states 9 and 10).
  void Stop();
  void Update();
  void ToggleMuteAll();

  int GetState() const { return m_State; }
  int GetCurrentTrack() const { return m_Current; }
  void SetCurrentTrack(int index) { m_Current = index; }
  int GetActiveTrack() const { return m_Active; }
  MusicTrack *GetActive() { return m_Active >= 0 ? m_Tracks[static_cast<size_t>(m_Active)] : nullptr; }
  const std::vector<MusicTrack *> &GetTracks() const { return m_Tracks; }
  unsigned GetFullVolume() const { return m_FullVolume; }
  void SetFullVolume(unsigned volume) { m_FullVolume = volume; }
  unsigned GetLowVolume() const { return m_LowVolume; }
  void SetFadeTimes(float fadeIn, float fadeOut) {
    m_FadeInTime = fadeIn;
    m_FadeOutTime = fadeOut;
  }
  bool IsBassUsable() const { return m_bBassUsable; }
  const std::vector<std::pair<int, int>> &GetQueue() const { return m_Commands; }

private:
  void PushCommand(int command, int interrupt);
  void Carry(int command);

  HMODULE m_hBass = nullptr;
  bool m_bBassUsable = false;
  std::vector<std::pair<int, int>> m_Commands;
  bool m_bInterrupt = false;
  int m_State = 0;
  std::vector<MusicTrack *> m_Tracks;
  int m_Current = -1;
  int m_Active = -1;
  bool m_bLoopFlag = false;
  bool m_bFadeFlag = false;
  CAdjustableLocalTimer m_FadeInTimer;
  CAdjustableLocalTimer m_FadeOutTimer;
  float m_FadeInTime = 1.0f;
  float m_FadeOutTime = 2.0f;
  unsigned m_FullVolume = 100;
  unsigned m_LowVolume = 0;
};
