// The shipped tuning file against the show itself: the show starts on an empty tuning tree, sets up its scene,
// runs its first frames with sound on, and every parameter it has read or bound by then must be one that the
// shipped file defines (a camera's settings only for the cameras the file names).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Engine/Sound/DirectSoundSetup.h"
#include "Engine/Tuning/Node.h"
#include "ShowAppSupport.h"
#include "audio_device.h"

namespace {

// The full names of every parameter below the branch.
void CollectNames(const TuningControl::CBranch &branch, const std::string &prefix, std::vector<std::string> *names) {
  for (const TuningControl::CLeaf &leaf : branch.Leaves()) names->push_back(prefix + leaf.Name());
  for (const TuningControl::CBranch &child : branch.Branches()) CollectNames(child, prefix + child.Name() + ".", names);
}

class ShowTuningFile : public showapp::ShowFixture {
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
  void Frame() {
    m_Show->UpdateFrame();
    ASSERT_EQ(m_Device->BeginScene(), D3D_OK);
    m_Show->RenderScene();
    m_Device->EndScene();
  }
};

TEST_F(ShowTuningFile, DefinesEveryParameterTheShowReads) {
  m_Show->m_Settings.GetNode("DisableMusic") = SettingsNode(1);
  ASSERT_TRUE(m_Show->m_Tuning.Root().Leaves().empty());
  ASSERT_TRUE(m_Show->m_Tuning.Root().Branches().empty());
  m_Show->InitScene();
  ASSERT_TRUE(m_Show->m_bSoundsWorking);
  Frame();
  Advance(3.5f);  // past the start, when the camera fades take over the volumes
  Frame();
  m_Show->Overlay();  // the shell's overlay values, read once by its frame
  std::vector<std::string> read;
  CollectNames(m_Show->m_Tuning.Root(), "", &read);
  ASSERT_GT(read.size(), 20u);
  for (const char *sample : {"Sounds.RolloffFactor", "LogoColorR", "Fog.Mode", "CameraSelector.BlackTime"})
    EXPECT_NE(std::find(read.begin(), read.end(), sample), read.end()) << sample << " was not read";

  TuningControl shipped;
  ASSERT_TRUE(shipped.LoadFileReportingLines(FERNMOOR_TUNING_FILE, 0)) << m_Log.Text();
  for (const std::string &name : read) {
    // A camera's own settings come with the scene's cameras: a camera the file does not name runs on the
    // defaults, one it names has all of its keys.
    const std::string cameras = "CameraSettings.";
    if (name.rfind(cameras, 0) == 0) {
      const std::string camera = name.substr(0, name.find('.', cameras.size()) + 1);
      bool named = false;
      for (const TuningControl::CBranch &b : shipped.Root().FindBranch("CameraSettings")->Branches())
        named |= cameras + b.Name() + "." == camera;
      if (!named) continue;
    }
    EXPECT_TRUE(shipped.Exists(name)) << "the tuning file lacks " << name;
  }
}

}  // namespace
