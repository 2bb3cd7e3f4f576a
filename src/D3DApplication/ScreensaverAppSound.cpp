// The scene's sounds and music: DirectSound's start, volumes from the settings, the wallpaper's sound and music
// choices, loading a sound, the listener and the release at exit.
#include "D3DApplication/ScreensaverApp.h"

#include <cmath>
#include <cstdio>

#include <dxerr.h>

#include "Engine/Scene/Camera.h"
#include "Engine/Scene/Object.h"
#include "Engine/Sound/DirectSoundSetup.h"
#include "Engine/Sound/MusicPlayer.h"
#include "Engine/Sound/MusicTrack.h"
#include "Engine/Utils/Log.h"
#include "Engine/Utils/RegistryHelpers.h"

namespace {

// Starts sound and music from the settings, owns the loaded sounds and the music player, and moves
// the listener with one named camera. Sounds and music share one DirectSound start. Wallpaper
// muting works by toggles, so the two paused flags and the user's stored choices together decide
// when a toggle is due; an extra one would reverse the effect.
const char *const CONTROLLED_CAMERA = "ControlledCamera";

// In these matrices row 3 holds the position, row 2 the forward axis and row 1 the up axis.
D3DVECTOR Row(const D3DXMATRIX &m, int row) { return D3DVECTOR{m.m[row][0], m.m[row][1], m.m[row][2]}; }

}  // namespace

// Stays at 1 until the listener has accepted a factor, so it matches what DirectSound was given.
float g_SoundDistanceFactor = 1.0f;

// Each wanted flag is cleared before the attempt, so a failed start is not retried on the next
// call. Sounds go first because the music part looks at m_bSoundsWorking.
void CScreensaverApp::InitSound() {
  if (m_bSoundWanted) {
    m_bSoundWanted = false;
    if (m_Settings.GetNode("DisableSound").GetInt() == 0) {
      if (SUCCEEDED(InitDirectSound(m_hWnd))) {
        m_bSoundsWorking = true;
        SetSceneDistanceFactor();
      } else {
        CLog::Print("Warning: DirectSound init failed!\n");
        // The setting is changed in memory only; nothing is written to the registry here.
        m_Settings.GetNode("DisableSound") = SettingsNode(1);
      }
    }
  }
  if (m_bMusicWanted) {
    m_bMusicWanted = false;
    // The player is created even when music is disabled, so a non-null pointer does not mean that
    // music works; m_bMusicWorking says that.
    m_pMusicPlayer = new CMusicPlayer;
    if (m_Settings.GetNode("DisableMusic").GetInt() == 0) {
      // DirectSound is started here only if the sounds have not already done it.
      if (!m_bSoundsWorking && FAILED(InitDirectSound(m_hWnd))) {
        CLog::Print("Warning: DirectSound init failed!\n");
        m_Settings.GetNode("DisableMusic") = SettingsNode(1);
      } else {
        m_bMusicWorking = true;
      }
    }
  }
}

// Takes the gap between the two marker objects as one metre and gives DirectSound the metres per
// scene unit: markers 40 units apart give 1 / 40 = 0.025.
void CScreensaverApp::SetSceneDistanceFactor() {
  if (m_pMainScene == nullptr) return;
  Object *first = m_pMainScene->FindObject("Dummy_meter01", Object::TypeObject);
  Object *second = m_pMainScene->FindObject("Dummy_meter02", Object::TypeObject);
  if (first == nullptr || second == nullptr) return;
  const D3DVECTOR a = Row(first->m_WorldMatrix, 3);
  const D3DVECTOR b = Row(second->m_WorldMatrix, 3);
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
  // Written this way, the test rejects NaN as well as zero before the division.
  if (!(distance > 0.0f)) return;
  const float factor = 1.0f / distance;
  if (g_pDSListener == nullptr) {
    CLog::Print("Error in %s, line %u\n", __FILE__, static_cast<unsigned>(__LINE__));
    return;
  }
  const HRESULT hr = g_pDSListener->SetDistanceFactor(factor, DS3D_IMMEDIATE);
  if (FAILED(hr)) {
    CLog::Print("  SetDistanceFactor error: SetDistanceFactor returned %s\n", DXGetErrorStringA(hr));
    CLog::Print("Error in %s, line %u\n", __FILE__, static_cast<unsigned>(__LINE__));
    return;
  }
  g_SoundDistanceFactor = factor;
  CLog::Print(" SetDistanceFactor: %f\n", static_cast<double>(factor));
}

void CScreensaverApp::SetSoundsVolume(int percent, bool only3D) {
  const int configured = m_Settings.GetNode("SoundsVolumePercentage").GetInt();
  // The percentage is taken of the user's own setting: 50 percent of a configured 80 gives 40.
  const auto volume = static_cast<UINT>(static_cast<double>(percent) * 0.01 * configured);
  for (SoundObject *sound : m_Sounds)
    if (sound != nullptr && (!only3D || sound->Get3DBuffer() != nullptr)) sound->SetVolumePercent(volume);
}

void CScreensaverApp::SetMusicVolume(int percent) {
  if (m_pMusicPlayer == nullptr) return;
  // Multiplying before dividing keeps the precision in whole numbers: 50 * 75 / 100 gives 37,
  // whereas 50 / 100 first would give 0.
  const int volume = percent * m_Settings.GetNode("MusicVolumePercentage").GetInt() / 100;
  m_pMusicPlayer->SetFullVolume(static_cast<unsigned>(volume));
  if (MusicTrack *track = m_pMusicPlayer->GetActive()) track->SetVolume(volume);
}

// Pointers handed out by LoadSound are dead after this call.
void CScreensaverApp::ReleaseSounds() {
  for (SoundObject *&sound : m_Sounds) {
    if (sound != nullptr && sound->GetBuffer() != nullptr) sound->Stop();
    delete sound;
    sound = nullptr;
  }
  m_Sounds.clear();
  delete m_pMusicPlayer;
  m_pMusicPlayer = nullptr;
}

// The result is never null, even when sound is off or loading failed, but its buffer may then be
// missing. The object belongs to m_Sounds, so callers must not delete it.
SoundObject *CScreensaverApp::LoadSound(const std::string &name, bool is3D) {
  auto *sound = new SoundObject;
  if (m_bSoundsWorking) {
    CLog::Print("Loading sound %s\n", name.c_str());
    const size_t n = name.size();
    // At least one character must stand before the ending. Only the two spellings shown pick the
    // wave reader; every other name is read as Ogg.
    const bool wave = n >= 5 && (name.compare(n - 4, 4, ".wav") == 0 || name.compare(n - 4, 4, ".WAV") == 0);
    if (FAILED(sound->Create(name.c_str(), wave ? SoundObject::READER_WAVE : SoundObject::READER_OGG, is3D))) {
      CLog::Print("Error in %s, line %u\n", __FILE__, static_cast<unsigned>(__LINE__));
    } else if (FAILED(sound->SetVolumePercent(static_cast<UINT>(m_Settings.GetNode("SoundsVolumePercentage").GetInt())))) {
      CLog::Print("Error in %s, line %u\n", __FILE__, static_cast<unsigned>(__LINE__));
    }
    // The list is empty only for the first sound, since each one is added below whether it loaded
    // or not.
    if (m_Sounds.empty() && sound->GetBuffer() != nullptr) {
      // The sound output starts once, at silence.
      IDirectSoundBuffer *buffer = sound->GetBuffer();
      LONG volume = 0;
      const HRESULT hr = buffer->GetVolume(&volume);
      if (FAILED(hr)) {
        CLog::Print("  SoundObject::GetVolume error: GetVolume for %s returned %s\n", name.c_str(), DXGetErrorStringA(hr));
        // Zero is full volume in DirectSound, so that is what gets restored when the volume can't
        // be read.
        volume = 0;
      }
      buffer->SetVolume(DSBVOLUME_MIN);
      buffer->Play(0, 0, 0);
      buffer->Stop();
      buffer->SetVolume(volume);
    }
  }
  m_Sounds.push_back(sound);
  return sound;
}

void CScreensaverApp::UpdateSoundListener() {
  // Runs before the early returns, so the sounds are updated even without a scene or a matching
  // camera.
  SoundObject::UpdateAll();
  if (m_pMainScene == nullptr) return;
  Camera *camera = m_pMainScene->GetActiveCamera();
  if (camera == nullptr || camera->m_Name != CONTROLLED_CAMERA) return;
  const D3DVECTOR position = Row(camera->m_WorldMatrix, 3);
  // The movement since the last update, so the stored position may be replaced only after this.
  const D3DVECTOR velocity{position.x - m_LastListenerPosition.x, position.y - m_LastListenerPosition.y,
                           position.z - m_LastListenerPosition.z};
  m_LastListenerPosition = position;
  ::UpdateSoundListener(position, velocity, Row(camera->m_WorldMatrix, 2), Row(camera->m_WorldMatrix, 1));
}

bool CScreensaverApp::GetSoundsInWallpaper() { return m_Settings.GetNode("SoundsInWallpaper").GetInt() > 0; }
bool CScreensaverApp::GetMusicInWallpaper() { return m_Settings.GetNode("MusicInWallpaper").GetInt() > 0; }

void CScreensaverApp::ToggleWallpaperChoice(const char *name, bool music) {
  // Without a player the music choice is neither changed nor saved.
  if (music && m_pMusicPlayer == nullptr) return;
  const int value = m_Settings.GetNode(name).GetInt() < 1 ? 1 : 0;
  m_Settings.GetNode(name) = SettingsNode(value);
  bool &paused = music ? m_bMusicPausedByWallpaper : m_bSoundsPausedByWallpaper;
  if (m_bActive) {
    if (music)
      m_pMusicPlayer->ToggleMuteAll();
    else
      SoundObject::ToggleMuteAll();
  } else {
    // While the wallpaper is stopped no mute is toggled; the flag tells ResumeWallpaperSounds what
    // to do. Switching from 0 to 1 sets it, so resuming toggles the mute; switching from 1 to 0
    // clears it, so resuming leaves things alone.
    paused = value == 1;
  }
  char text[16];
  std::snprintf(text, sizeof(text), "2: %u", static_cast<unsigned>(value));
  // A failing write leaves only the in-memory choice changed.
  WriteRegistryString(HKEY_LOCAL_MACHINE, GetSettingsKey().c_str(), name, text, false);
}

void CScreensaverApp::ToggleSoundsInWallpaper() { ToggleWallpaperChoice("SoundsInWallpaper", false); }
void CScreensaverApp::ToggleMusicInWallpaper() { ToggleWallpaperChoice("MusicInWallpaper", true); }

// Mutes only what the user has not chosen to hear. A second call in a row would toggle the mute
// back.
void CScreensaverApp::MuteForWallpaper() {
  if (m_bSoundsWorking && !GetSoundsInWallpaper()) SoundObject::ToggleMuteAll();
  if (m_bMusicWorking && m_pMusicPlayer != nullptr && !GetMusicInWallpaper()) m_pMusicPlayer->ToggleMuteAll();
}

// Acts only where the choice is on: whatever is switched off was already muted by
// MuteForWallpaper, and another toggle would make it audible.
void CScreensaverApp::PauseWallpaperSounds() {
  if (m_bSoundsWorking && GetSoundsInWallpaper()) {
    SoundObject::ToggleMuteAll();
    m_bSoundsPausedByWallpaper = true;
  }
  if (m_pMusicPlayer != nullptr && GetMusicInWallpaper()) {
    m_pMusicPlayer->ToggleMuteAll();
    m_bMusicPausedByWallpaper = true;
  }
}

// Undoes only a pause recorded in the flags, so calling it again changes nothing.
void CScreensaverApp::ResumeWallpaperSounds() {
  if (m_bSoundsWorking && GetSoundsInWallpaper() && m_bSoundsPausedByWallpaper) {
    SoundObject::ToggleMuteAll();
    m_bSoundsPausedByWallpaper = false;
  }
  if (m_pMusicPlayer != nullptr && GetMusicInWallpaper() && m_bMusicPausedByWallpaper) {
    m_pMusicPlayer->ToggleMuteAll();
    m_bMusicPausedByWallpaper = false;
  }
}
