// One entry of the music player, playing through one back end: a sound object, a DirectShow graph, an Ogg stream or a
// BASS stream. Every operation acts on the first back end that is set, in that order.
#pragma once

#include <windows.h>

class SoundObject;
class DirectShowObject;
class COggStream;

class MusicTrack {
public:
  MusicTrack() = default;
  MusicTrack(const MusicTrack &) = delete;
  MusicTrack &operator=(const MusicTrack &) = delete;
  ~MusicTrack();

  void Play(bool loop);
  void Stop();
  // Maps the percentage into the track's range, remembers it and hands it to the back end.
  void SetVolume(int percentage);
  bool IsPlaying();
  float GetPosition();
  float GetDuration();
  void ToggleMute();

  SoundObject *soundObject = nullptr;
  DirectShowObject *directShow = nullptr;
  COggStream *m_pOggStream = nullptr;
  DWORD bassStream = 0;
  DWORD bassSavedVolume = 0;
  bool bassMuted = false;
  int minVolume = 0;
  int maxVolume = 100;
  int lastVolume = 100;
};
