// A sound that lives whole in a static DirectSound buffer, optionally positioned in 3D and following a scene object.
// Every SoundObject is kept in a registry, in construction order, for the per-frame update and the group mute.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "Engine/Sound/SoundRead.h"
#include "dsound.h"

class Object;

class SoundObject {
public:
  // The application's loading screen: called after every step of reading a sound.
  class CLoadingProgressHandler {
  public:
    virtual void OnLoadingProgress(int step, int total) = 0;

  protected:
    virtual ~CLoadingProgressHandler() = default;
  };

  enum { READER_WAVE = 0, READER_OGG = 1 };
  // Bytes a single read delivers while a buffer is filled.
  static constexpr UINT FILL_STEP = 100000;
  // How often a lost buffer's Restore is tried, 10 ms apart, before the play gives up.
  static constexpr int RESTORE_TRIES = 100;

  SoundObject();
  SoundObject(const SoundObject &) = delete;
  SoundObject &operator=(const SoundObject &) = delete;
  virtual ~SoundObject();

  HRESULT Create(const char *name, int readerKind, bool is3D);
  HRESULT CreateStaticBuffer(const char *name, int readerKind, bool is3D);
  HRESULT FillBuffer();
  HRESULT RestoreBuffers();
  HRESULT PlayBuffer(bool loop);
  HRESULT PlayRepeated(int count);
  HRESULT Stop();
  HRESULT SetPlayPosition(float seconds);
  HRESULT SetVolumePercent(UINT percentage);
  HRESULT SetObjectProperties(float minDistance);
  // Mutes, or unmutes and re-applies the last percentage.
  void ToggleMute();
  void Update();

  static void UpdateAll();
  // Returns the number of objects visited.
  static int ToggleMuteAll();
  static const std::vector<SoundObject *> &GetAll();
  static void SetLoadingProgressHandler(CLoadingProgressHandler *handler);

  // The range into which percentages are mapped (0..100 maps nothing).
  void SetVolumeRange(int minVolume, int maxVolume) {
    m_MinVolume = minVolume;
    m_MaxVolume = maxVolume;
  }
  // The scene object whose position the sound follows (not owned).
  void SetPositionSource(Object *source) { m_pPositionSource = source; }
  IDirectSoundBuffer *GetBuffer() const { return m_pDSBuffer; }
  IDirectSound3DBuffer *Get3DBuffer() const { return m_pDS3DBuffer; }
  bool IsPlaying() const { return m_bPlaying != 0; }
  bool IsMuted() const { return m_bMuted != 0; }
  // Whether the buffer plays right now (a sound with no buffer does not).
  bool IsBufferPlaying();
  int GetVolume() const { return m_Volume; }
  int GetPlayCount() const { return m_PlayCount; }
  float GetDuration() const { return m_fDuration; }
  DWORD GetFrequency() const { return m_Frequency; }
  const std::string &GetName() const { return m_strName; }
  const D3DVECTOR &GetPosition() const { return m_vPosition; }
  const DS3DBUFFER &Get3DParameters() const { return m_Params3D; }

private:
  HRESULT OpenReader();

  IDirectSoundBuffer *m_pDSBuffer = nullptr;
  IDirectSound3DBuffer *m_pDS3DBuffer = nullptr;
  DS3DBUFFER m_Params3D{};
  UINT m_BufferBytes = 0;
  float m_fDuration = 0.0f;
  CSoundRead *m_pReader = nullptr;
  int m_bPlaying = 0;
  std::string m_strName;
  int m_MinVolume = 0;
  int m_MaxVolume = 100;
  int m_Volume = 100;
  int m_bMuted = 0;
  int m_PlayCount = 0;
  D3DVECTOR m_vPosition{0, 0, 0};
  Object *m_pPositionSource = nullptr;
  DWORD m_Frequency = 0;
  int m_bLooping = 0;
  // What a refill after a lost buffer needs to open the reader again.
  int m_ReaderKind = READER_OGG;
  bool m_bReaderOpen = false;
};
