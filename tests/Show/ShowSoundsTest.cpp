// The show's sounds and music over the capture sink: what is loaded and where it is placed, the looping sounds'
// start, the volumes through the start and the camera fades, the music's start and the user's playlist.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Engine/Sound/DirectSoundSetup.h"
#include "Engine/Sound/MusicPlayer.h"
#include "Engine/Sound/MusicTrack.h"
#include "Engine/Utils/RegistryHelpers.h"
#include "Engine/Sound/SoundObject.h"
#include "ShowAppSupport.h"
#include "audio_device.h"

namespace {

class ShowSounds : public showapp::ShowFixture {
protected:
  void SetUp() override {
    fernmoor::audio::SetOutputMode(fernmoor::audio::OutputMode::ManualCapture, 44100);
    ShowFixture::SetUp();
    m_Show->SetWindow(reinterpret_cast<HWND>(1));
  }
  void TearDown() override {
    ShowFixture::TearDown();
    if (g_pDSListener) g_pDSListener->Release();
    if (g_pDSBPrimary) g_pDSBPrimary->Release();
    if (g_pDS) g_pDS->Release();
    g_pDSListener = nullptr;
    g_pDSBPrimary = nullptr;
    g_pDS = nullptr;
  }
};

TEST_F(ShowSounds, SoundsAreLoadedPlacedStartedAndFadedWithTheCameras) {
  m_Show->m_Settings.GetNode("DisableMusic") = SettingsNode(1);
  m_Show->m_Settings.GetNode("SoundsVolumePercentage") = SettingsNode(80);
  m_Show->m_Tuning.FindOrCreate("CameraSelector.Enable").Value(0).Set(1.0f);
  m_Show->m_Tuning.FindOrCreate("CameraSelector.BlackTime").Value(0).Set(1.0f);
  m_Show->m_Tuning.FindOrCreate("Sounds.Animals.NumSimultaneousSounds").Value(0).Set(3.0f);
  m_Show->InitScene();
  ASSERT_TRUE(m_Show->m_bSoundsWorking);
  // The ambience, the table's voices (no cauldron and no fire in this wood) and fifteen calls.
  EXPECT_EQ(m_Show->GetSounds().size(), 2u + 15u);
  EXPECT_EQ(m_Show->m_RandomSounds.GetSounds().m_Items.size(), 15u);
  EXPECT_EQ(m_Show->m_RandomSounds.GetEmitters().m_Items.size(), 2u);
  EXPECT_EQ(m_Show->m_RandomSounds.GetChannelCount(), 3);
  EXPECT_TRUE(m_Log.Has("Loading sound Witches_01_mono.ogg\n"));
  EXPECT_FALSE(m_Log.Has("Loading sound Cauldron_low.ogg\n"));

  // Half way through the start: every sound at half of the chosen volume, the looping ones playing.
  Advance(1.5f);
  m_Show->UpdateFrame();
  SoundObject *ambient = m_Show->GetSounds()[0];
  SoundObject *table = m_Show->GetSounds()[1];
  EXPECT_TRUE(ambient->IsPlaying());
  EXPECT_TRUE(table->IsPlaying());
  EXPECT_EQ(ambient->GetVolume(), 40);
  EXPECT_EQ(table->GetVolume(), 40);

  // After the start, the camera's fade dims every sound but the ambience.
  Advance(2.0f);
  ASSERT_EQ(m_Device->BeginScene(), D3D_OK);
  m_Show->RenderScene();
  m_Device->EndScene();
  m_Show->UpdateFrame();
  const float fade = m_Show->m_SceneVisibility;
  EXPECT_EQ(ambient->GetVolume(), 80);
  EXPECT_EQ(table->GetVolume(), static_cast<int>(80.0f * fade));

  // With the user's camera the sounds stay at full volume.
  m_Show->m_Tuning.FindOrCreate("ControlledCamera.Enable").Value(0).Set(1.0f);
  m_Show->UpdateFrame();
  EXPECT_EQ(table->GetVolume(), 80);
}

TEST_F(ShowSounds, TheShowsTrackStartsSilentlyAndRisesWithTheStart) {
  m_Show->m_Settings.GetNode("DisableSound") = SettingsNode(1);
  m_Show->m_Settings.GetNode("MusicVolumePercentage") = SettingsNode(60);
  m_Show->InitScene();
  ASSERT_TRUE(m_Show->m_bMusicWorking);
  CMusicPlayer *music = m_Show->MusicPlayer();
  ASSERT_NE(music, nullptr);
  ASSERT_EQ(music->GetTracks().size(), 1u);
  EXPECT_EQ(music->GetCurrentTrack(), 0);
  Advance(1.5f);
  m_Show->UpdateFrame();
  EXPECT_EQ(music->GetFullVolume(), static_cast<unsigned>(60.0f * std::sin(0.5f * 1.5707964f)));
}

TEST_F(ShowSounds, APlaylistTakesOnlyALowerCaseOggEndingAsOggAndTheOtherPlayerRefusesWhatItCannotPlay) {
  m_Show->m_Settings.GetNode("DisableSound") = SettingsNode(1);
  m_Show->m_Settings.GetNode("UsePlaylist") = SettingsNode(1);
  const std::string tone = std::string(FERNMOOR_SOUNDS_DIR) + "/music_stereo_44k.ogg";
  const std::string ogg = m_Files / "Night.ogg";
  const std::string upper = m_Files / "Song.OGG";
  std::filesystem::copy_file(tone, ogg);
  std::filesystem::copy_file(tone, upper);
  const std::string text = m_Files.Write("Notes.mp3", "not a sound");
  const std::string playlist =
      "# the user's music\n" + ogg + "\n\n" + upper + "\n" + text + "\n" + m_Files / "Gone.ogg" + "\n";
  ASSERT_EQ(WriteRegistryString(HKEY_LOCAL_MACHINE, m_Show->GetSettingsKey().c_str(), "PlayList", playlist, true), S_OK);
  m_Show->InitScene();
  CMusicPlayer *music = m_Show->MusicPlayer();
  ASSERT_NE(music, nullptr);
  // The lower-case ending streams as Ogg; "Song.OGG" and the text went to the other player, which keeps what it
  // can decode and refuses the rest; the missing file is left out.
  ASSERT_GE(music->GetTracks().size(), 1u);
  EXPECT_NE(music->GetTracks()[0]->m_pOggStream, nullptr);
  for (size_t i = 1; i < music->GetTracks().size(); ++i) {
    EXPECT_EQ(music->GetTracks()[i]->m_pOggStream, nullptr);
    EXPECT_NE(music->GetTracks()[i]->directShow, nullptr);
  }
  EXPECT_LE(music->GetTracks().size(), 2u);
  // Playing through the list never breaks the show.
  for (int frame = 0; frame < 100; ++frame) {
    Advance(0.05f);
    m_Show->UpdateFrame();
  }
}

}  // namespace
