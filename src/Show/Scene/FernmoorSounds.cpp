// The show's sounds and music: the night ambience, the three sounds bound to objects, the animal calls from
// random places in the wood, the music (the show's own track or the user's playlist), their volumes through
// the start and the camera fades, and the listener at the camera.
#include "Show/Scene/Fernmoor.h"

#include <cstdlib>
#include <regex>

#include "Engine/Graphics/GeomObject.h"
#include "Engine/Scene/Camera.h"
#include "Engine/Sound/DirectSoundSetup.h"
#include "Engine/Sound/MusicPlayer.h"
#include "Engine/Sound/MusicTrack.h"
#include "Engine/Sound/SoundObject.h"
#include "Engine/Utils/Log.h"
#include "Engine/Utils/RegistryHelpers.h"
#include "Show/Scene/PlaylistFile.h"
#include "Show/Scene/SettingsValues.h"
#include "Show/Scene/TuningValues.h"

namespace {

// Equal to the start fade length in the frame code. UpdateCameras leaves the visibility alone for
// the same span, so the two should change together.
constexpr float kStartSeconds = 3.0f;

const char *const ANIMAL_CALLS[] = {
    "Owl_1.ogg",     "Owl_2.ogg",     "Owl_3.ogg",     "Owl_4.ogg",     "Owl_5.ogg",
    "Owl_6.ogg",     "Raven_01.ogg",  "Raven_02.ogg",  "Raven_03.ogg",  "Raven_04.ogg",
    "Raven_05.ogg",  "Raven_06.ogg",  "Wolf_01.ogg",   "Wolf_02.ogg",   "Wolf_03.ogg",
};

// The tuning value, set to the default first when the tree does not define it.
float TuningOr(TuningControl &tuning, const char *name, float fallback) {
  // The default is written into the tree, so the value exists there for later reads as well.
  SetTuningDefault(tuning, name, fallback);
  return ReadTuning(tuning, name);
}

// Accepts null, because a sound whose object is not in the scene is never loaded and its pointer
// is left unset here.
void SetMinDistance(SoundObject *sound, float metres) {
  if (sound != nullptr) sound->SetObjectProperties(metres);
}

}  // namespace

// Can be called again without loading twice: a flag guards the scene sounds, and the music is
// added only while the player has no tracks.
void Fernmoor::InitSound() {
  CScreensaverApp::InitSound();
  if (m_pMainScene == nullptr) return;
  if (m_bSoundsWorking && !m_bSceneSoundsLoaded) {
    m_bSceneSoundsLoaded = true;
    m_pAmbientSound = LoadSound("Fernmoor_ambient.ogg", false);
    // Paired by index with the file names below, so both arrays must keep the same order and
    // length: Table_01 gets the first file, the cauldron dummy the second and the fire dummy the
    // third.
    const std::pair<const char *, SoundObject **> placed[] = {{"Table_01", &m_pTableSound},
                                                             {"Dummy_cauldron01", &m_pCauldronSound},
                                                             {"Dummy_fire_particles_01", &m_pFireSound}};
    const char *const files[] = {"Witches_01_mono.ogg", "Cauldron_low.ogg", "Fire_crackle.ogg"};
    for (size_t i = 0; i < 3; ++i) {
      Object *object = m_pMainScene->FindObject(placed[i].first, Object::TypeObject);
      if (object == nullptr) continue;
      SoundObject *sound = LoadSound(files[i], true);
      sound->SetPositionSource(object);
      // The update follows at once, after the sound has been given the object as its position
      // source.
      sound->Update();
      *placed[i].second = sound;
    }
    for (const char *file : ANIMAL_CALLS) m_RandomSounds.AddSound(LoadSound(file, true));
    static const std::regex emitterName("Dummy_sound_[0-9]+", std::regex::ECMAScript);
    // The whole name must match: Dummy_sound_12 becomes an emitter, Dummy_sound_12a does not. The
    // type is checked as well, since the table holds other kinds of object.
    for (auto &[name, object] : m_pMainScene->m_Objects)
      if (object->GetType() == Object::TypeGeomObject && std::regex_match(name, emitterName))
        m_RandomSounds.AddEmitter(object);
    // Comes after all the loading, because it sets distances on the placed sounds and on every
    // animal call already added.
    ApplySoundSettings();
  }
  if (m_bMusicWorking && m_pMusicPlayer != nullptr && m_pMusicPlayer->GetTracks().empty()) {
    if (IntSetting(m_Settings, "UsePlaylist") != 0) {
      std::string text;
      ReadRegistryString(HKEY_LOCAL_MACHINE, GetSettingsKey().c_str(), "PlayList", text, true);
      for (const std::string &path : ReadPlaylist(text)) {
        // Only a lower-case ".ogg" ending streams as Ogg; everything else goes to the media player.
        const bool ogg = path.size() >= 3 && path.compare(path.size() - 3, 3, "ogg") == 0;
        m_pMusicPlayer->AddTrack(path.c_str(), ogg ? CMusicPlayer::TRACK_OGG_STREAM : CMusicPlayer::TRACK_DIRECTSHOW);
      }
    } else {
      m_pMusicPlayer->AddTrack("Fernmoor.ogg", CMusicPlayer::TRACK_OGG_STREAM);
      const int tracks = static_cast<int>(m_pMusicPlayer->GetTracks().size());
      // The test for a positive count also keeps the remainder from dividing by zero when no track
      // was added.
      if (tracks > 0) m_pMusicPlayer->SetCurrentTrack(std::rand() % tracks);
    }
  }
}

// Reads each sound value from the tuning tree, supplying a default where there is none, and passes
// it to the sounds that exist.
void Fernmoor::ApplySoundSettings() {
  if (m_pAmbientSound != nullptr) {
    m_pAmbientSound->SetVolumeRange(0, static_cast<int>(TuningOr(m_Tuning, "Sounds.Ambient.MaxVolume", 100.0f)));
    // Passes the current volume through the setter again, now that the range has changed.
    m_pAmbientSound->SetVolumePercent(static_cast<UINT>(m_pAmbientSound->GetVolume()));
  }
  SetMinDistance(m_pTableSound, TuningOr(m_Tuning, "Sounds.Witches.MinDistance", 3.0f));
  SetMinDistance(m_pCauldronSound, TuningOr(m_Tuning, "Sounds.Cauldron.MinDistance", 3.0f));
  SetMinDistance(m_pFireSound, TuningOr(m_Tuning, "Sounds.Crackle.MinDistance", 3.0f));
  const float animals = TuningOr(m_Tuning, "Sounds.Animals.MinDistance", 10.0f);
  for (SoundObject *sound : m_RandomSounds.GetSounds().m_Items) SetMinDistance(sound, animals);

  m_RandomSounds.SetIntervals(TuningOr(m_Tuning, "Sounds.Animals.MinTime", 1.0f),
                              TuningOr(m_Tuning, "Sounds.Animals.MaxTime", 3.0f));
  m_RandomSounds.SetChannelCount(static_cast<int>(TuningOr(m_Tuning, "Sounds.Animals.NumSimultaneousSounds", 2.0f)));
  m_RandomSounds.SetMaxLoops(static_cast<int>(TuningOr(m_Tuning, "Sounds.Animals.MaxLoopRange", 1.0f)));

  m_fRolloffFactor = TuningOr(m_Tuning, "Sounds.RolloffFactor", 1.0f);
  // The listener may not exist yet. The factor is kept in the member either way, and
  // UpdateSoundListener writes it to the listener parameters on every update that finds a camera.
  if (g_pDSListener != nullptr) SetSoundListenerRolloff(m_fRolloffFactor);
}

void Fernmoor::UpdateRandomSounds() {
  // The four looping sounds start on the first update rather than at loading, and only once.
  if (!m_bLoopingSoundsStarted) {
    m_bLoopingSoundsStarted = true;
    for (SoundObject *sound : {m_pAmbientSound, m_pTableSound, m_pCauldronSound, m_pFireSound})
      if (sound != nullptr) sound->PlayBuffer(true);
  }
  m_RandomSounds.Update();
}

// Works in two phases. For the first three seconds it raises the sounds and the music and starts
// the music; after that it leaves the music alone and sets only the sounds, from the setting and
// the camera fade.
void Fernmoor::UpdateSoundVolumes() {
  const float t = AppTime();
  if (t < kStartSeconds) {
    const float fade = StartFade(t);
    // A straight ramp over the start: at 1.5 seconds the sounds are at 50 percent.
    if (m_bSoundsWorking) SetSoundsVolume(static_cast<int>(t / kStartSeconds * 100.0f), false);
    if (m_bMusicWorking && m_pMusicPlayer != nullptr) {
      if (!m_bMusicStarted) {
        m_bMusicStarted = true;
        // The volume goes to zero before Play, so the music does not begin with a burst at full
        // level.
        m_pMusicPlayer->SetFullVolume(0);
        m_pMusicPlayer->Play(IntSetting(m_Settings, "UsePlaylist") == 0, false);
      }
      // The user's setting is the ceiling of the fade: with 50 percent configured, a fade of 0.5
      // gives 25. Negative results are raised to zero before the unsigned cast.
      const int volume = static_cast<int>(static_cast<float>(IntSetting(m_Settings, "MusicVolumePercentage")) * fade);
      m_pMusicPlayer->SetFullVolume(static_cast<unsigned>(volume > 0 ? volume : 0));
      if (MusicTrack *track = m_pMusicPlayer->GetActive()) track->SetVolume(volume > 0 ? volume : 0);
    }
    return;
  }
  // The camera fades count only while the selector is running and the controlled camera is off. In
  // the other case there is no fade to follow.
  if (!(ReadTuning(m_Tuning, "ControlledCamera.Enable") > 0.0f) && ReadTuning(m_Tuning, "CameraSelector.Enable") > 0.5f) {
    const int configured = IntSetting(m_Settings, "SoundsVolumePercentage");
    const int faded = static_cast<int>(static_cast<float>(configured) * m_SceneVisibility);
    // The ambience stays at the configured level through camera changes while the other sounds dim
    // with the picture: with 50 configured and a visibility of 0.5 they play at 25.
    for (SoundObject *sound : m_Sounds)
      if (sound != nullptr)
        sound->SetVolumePercent(static_cast<UINT>(sound == m_pAmbientSound ? configured : (faded > 0 ? faded : 0)));
  } else {
    SetSoundsVolume(100, false);
  }
}

void Fernmoor::UpdateSoundListener() {
  // Runs before the scene and camera checks, so the sounds are updated even when there is no
  // listener position to set.
  SoundObject::UpdateAll();
  if (m_pMainScene == nullptr) return;
  Camera *camera = m_pMainScene->GetActiveCamera();
  if (camera == nullptr) return;
  const D3DXMATRIX &view = camera->m_View;
  // The third column of a Direct3D view matrix is the camera's viewing direction in world space.
  const D3DVECTOR forward{view._13, view._23, view._33};
  D3DVECTOR up{camera->m_Up.x, camera->m_Up.y, camera->m_Up.z};
  // Exchanges the two axes for a camera without the swap flag, so an up vector of (0, 1, 0)
  // becomes (0, 0, 1).
  if (!camera->m_AxisSwap) std::swap(up.y, up.z);
  const D3DXVECTOR3 *at = camera->GetPosition();
  const float shift = ReadTuning(m_Tuning, "Sounds.CameraCenterShift");
  // Moves the listening point along the viewing direction: a shift of 2 with forward (0, 1, 0)
  // takes (0, 0, 1) to (0, 2, 1). A negative shift puts it behind the camera.
  const D3DVECTOR position{at->x + shift * forward.x, at->y + shift * forward.y, at->z + shift * forward.z};
  g_dsListenerParams.flRolloffFactor = m_fRolloffFactor;
  ::UpdateSoundListener(position, D3DVECTOR{0.0f, 0.0f, 0.0f}, forward, up);
}
