#include "Engine/Sound/DirectShowObject.h"
#include "SoundTestSupport.h"

namespace sound_test {
namespace {

using DirectShowObjects = PacedDirectSoundTest;
using DirectShowObjectWithoutCom = SoundTest;

TEST_F(DirectShowObjects, PlaysOnceAndTheCompletionThreadStopsIt) {
  DirectShowObject music;
  ASSERT_TRUE(music.Open(SoundPath("tone_stereo_44k.ogg").c_str()));
  EXPECT_EQ(music.GetState(), 1);
  EXPECT_TRUE(music.Stop());  // already stopped
  music.Play(false);
  EXPECT_EQ(music.GetState(), 2);
  ASSERT_TRUE(WaitFor([&] { return music.GetState() == 1; }));
  REFTIME at = 1;
  music.m_pMediaPosition->get_CurrentPosition(&at);
  EXPECT_EQ(at, 0.0);  // rewound
  // It plays again after the completion thread stopped it.
  music.Play(false);
  EXPECT_EQ(music.GetState(), 2);
  ASSERT_TRUE(WaitFor([&] { return music.GetState() == 1; }));
}

TEST_F(DirectShowObjects, LoopingStartsAgainAtTheEnd) {
  DirectShowObject music;
  ASSERT_TRUE(music.Open(SoundPath("tone_mono_22k.ogg").c_str()));  // 0.5 s
  music.Play(true);
  // More of the tone than one play holds (22050 frames at the sink's rate) means it started again at the end.
  ASSERT_TRUE(WaitForHeardFrames(33075));
  EXPECT_EQ(music.GetState(), 2);
  REFTIME at = 0;
  music.m_pMediaPosition->get_CurrentPosition(&at);
  EXPECT_LT(at, 0.5);
  EXPECT_TRUE(music.Stop());
  EXPECT_EQ(music.GetState(), 1);
  music.Play(true);  // Play while playing stops first
  music.Play(true);
  EXPECT_EQ(music.GetState(), 2);
}

TEST_F(DirectShowObjects, FilesThatCannotBeRenderedAreRefused) {
  const auto dir = TempDir();
  WriteFile(dir / "song.mp3", std::vector<char>(100, 'x'));
  DirectShowObject music;
  EXPECT_FALSE(music.Open((dir / "song.mp3").c_str()));
  EXPECT_TRUE(Logged("m_pGraphBuilder->RenderFile FAILED: 80040265\n")) << LogText();
  music.Play(false);  // a graph without a file does not start
  EXPECT_EQ(music.GetState(), 1);
  EXPECT_FALSE(music.Open((dir / "song.mp3").c_str()));  // opened once only
  std::filesystem::remove_all(dir);
}

TEST_F(DirectShowObjectWithoutCom, OpenFailsAndNothingPlays) {
  DirectShowObject music;
  EXPECT_FALSE(music.Open("anything.ogg"));
  EXPECT_TRUE(Logged("CoCreateInstance(CLSID_FilterGraph) FAILED: 800401f0\n")) << LogText();
  music.Play(true);
  EXPECT_EQ(music.GetState(), 0);
  EXPECT_FALSE(music.Stop());
  EXPECT_FALSE(music.SetVolume(50));
}

}  // namespace
}  // namespace sound_test
