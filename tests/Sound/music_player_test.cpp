/*
 * Steps a play list and single tracks through starting, fading, muting and stopping, and compares
 * state, queue and volumes after each step. The player tests add two short sound-object tracks,
 * then use three moves: Tick advances the fade clock, Render consumes audio so that a track can
 * end, and Update lets the player react. An ended track or an elapsed fade shows in the player
 * only at the next Update, so the order of these calls matters. The last two tests fill a
 * MusicTrack by hand instead, over DirectShow and over an Ogg stream.
 */
#include "Engine/Sound/DirectShowObject.h"
#include "Engine/Sound/MusicPlayer.h"
#include "Engine/Sound/OggStream.h"
#include "Engine/Sound/SoundObject.h"
#include "Engine/Sound/Volume.h"
#include "Engine/Utils/GlobalTimer.h"
#include "SoundTestSupport.h"

namespace sound_test {
namespace {

using Queue = std::vector<std::pair<int, int>>;

// Sound-object tracks over the manual sink and the fades over the test clock: every step is the test's own.
class MusicPlayer : public DirectSoundTest {
 protected:
  void SetUp() override {
    SetTimerMode(TIMER_MODE_TEST);
    // Four ticks make one second, so each tick moves a 1 s fade by a quarter.
    GetGlobalTimer()->SetSpeed(0.25f);  // a quarter of a second per tick
    DirectSoundTest::SetUp();
  }
  // Two tracks of 0.1 s (the ramp wave) as sound objects.
  void AddTwoTracks(CMusicPlayer &player) {
    // ASSERT_TRUE leaves only this helper, so after a failed add the calling test still runs on.
    ASSERT_TRUE(player.AddTrack("RAMP.WAV", SoundObject::READER_WAVE));
    ASSERT_TRUE(player.AddTrack(SoundPath("tone_mono_44k.wav").c_str(), SoundObject::READER_WAVE));
  }
  // Reads the percentage after the track's volume range was applied, which spares the fade tests a
  // decibel conversion.
  static int VolumeOf(MusicTrack *track) { return track->lastVolume; }
  static void Tick() { GetGlobalTimer()->Tick(); }
};

TEST_F(MusicPlayer, WithoutBassTracksFallBackToTheirOwnBackEnds) {
  CMusicPlayer player;
  EXPECT_FALSE(player.IsBassUsable());
  EXPECT_TRUE(Logged("Loading bass library FAILED!\n"));
  EXPECT_EQ(player.GetCurrentTrack(), -1);
  player.Update();  // idle until the first Play
  EXPECT_EQ(player.GetState(), 0);
  AddTwoTracks(player);
  ASSERT_TRUE(player.AddTrack("MUSIC.OGG", CMusicPlayer::TRACK_OGG_STREAM));
  const auto &tracks = player.GetTracks();
  ASSERT_EQ(tracks.size(), 3u);
  EXPECT_NE(tracks[0]->soundObject, nullptr);
  EXPECT_NE(tracks[2]->m_pOggStream, nullptr);
  for (MusicTrack *t : tracks) EXPECT_EQ(VolumeOf(t), 0);  // new tracks start silent
  // A failed add must leave no half-made entry behind, so the list stays at 3 tracks.
  EXPECT_FALSE(player.AddTrack("no-such-track.ogg", CMusicPlayer::TRACK_OGG_STREAM));
  EXPECT_FALSE(player.AddTrack("no-such-track.mp3", CMusicPlayer::TRACK_DIRECTSHOW));
  EXPECT_EQ(tracks.size(), 3u);
}

TEST_F(MusicPlayer, APlayListPlaysEachTrackToItsEndThenTheNext) {
  CMusicPlayer player;
  AddTwoTracks(player);
  // Play runs the first commands itself: with no Update yet, the track sounds at 100 and the
  // player waits for its end.
  player.Play(false, false);
  EXPECT_EQ(player.GetState(), CMusicPlayer::CMD_WAIT_END);
  EXPECT_EQ(player.GetActiveTrack(), 0);
  EXPECT_EQ(player.GetQueue(), (Queue{{0, 0}, {8, 0}}));
  EXPECT_EQ(VolumeOf(player.GetActive()), 100);
  EXPECT_TRUE(player.GetTracks()[0]->IsPlaying());
  player.Update();
  EXPECT_EQ(player.GetState(), CMusicPlayer::CMD_WAIT_END);  // still playing
  // 0.1 s at 44100 Hz is 4410 frames; one more takes the buffer past its last sample, so it stops.
  Render(4411);                                               // the 0.1 s track ends
  player.Update();
  EXPECT_EQ(player.GetState(), CMusicPlayer::CMD_IDLE);
  player.Update();  // stop, next track, and with an empty queue the next start
  EXPECT_EQ(player.GetCurrentTrack(), 1);
  EXPECT_EQ(player.GetActiveTrack(), 1);
  EXPECT_EQ(player.GetState(), CMusicPlayer::CMD_WAIT_END);
  EXPECT_TRUE(player.GetTracks()[1]->IsPlaying());
  // After the last track the list starts over at the first.
  player.GetTracks()[1]->Stop();
  // Two calls again: the first sees that track 1 no longer plays, the second wraps the index from
  // 1 to 0 and starts that track.
  player.Update();
  player.Update();
  EXPECT_EQ(player.GetCurrentTrack(), 0);
  EXPECT_TRUE(player.GetTracks()[0]->IsPlaying());
}

TEST_F(MusicPlayer, ASingleLoopingTrackPlaysUntilSomethingElseIsQueued) {
  CMusicPlayer player;
  AddTwoTracks(player);
  // A looping start without a fade has no end to wait for, so the player is idle with an empty
  // queue while the track sounds.
  player.Play(true, false);
  EXPECT_EQ(player.GetState(), CMusicPlayer::CMD_IDLE);
  EXPECT_TRUE(player.GetQueue().empty());
  // About four and a half passes of the 4410-frame track, so it can still be playing only if it
  // loops.
  Render(20000);
  player.Update();
  EXPECT_TRUE(player.GetTracks()[0]->IsPlaying());
  EXPECT_EQ(VolumeOf(player.GetTracks()[0]), 100);
}

TEST_F(MusicPlayer, FadeInFollowsTheClockThenWaitsForTheEnd) {
  CMusicPlayer player;
  AddTwoTracks(player);
  // The fade climbs to this level instead of 100: 80 * 0.25 = 20 after one tick, 80 * 0.5 = 40
  // after two.
  player.SetFullVolume(80);
  player.Play(true, true);
  EXPECT_EQ(player.GetState(), CMusicPlayer::CMD_FADE_IN);
  MusicTrack *track = player.GetActive();
  ASSERT_NE(track, nullptr);
  EXPECT_EQ(player.GetQueue(), (Queue{{5, 0}, {10, 0}}));
  Tick();  // 0.25 s of the 1 s fade
  player.Update();
  EXPECT_EQ(VolumeOf(track), 20);
  Tick();
  player.Update();
  EXPECT_EQ(VolumeOf(track), 40);
  // Two ticks with no Update between them: the fade goes by elapsed time, not by the number of
  // Updates, and ends at 4 * 0.25 = 1 s.
  Tick();
  Tick();
  player.Update();  // the fade is over
  EXPECT_EQ(player.GetState(), CMusicPlayer::CMD_IDLE);
  player.Update();  // full volume, then wait for the end
  EXPECT_EQ(VolumeOf(track), 80);
  // A sound-object track reports position 0: shorter than the fade-out time it counts as ending at once.
  EXPECT_EQ(player.GetState(), CMusicPlayer::CMD_IDLE);
}

TEST_F(MusicPlayer, FadeOutAfterTheTrackNearsItsEnd) {
  CMusicPlayer player;
  AddTwoTracks(player);
  player.SetFadeTimes(1.0f, 1.0f);
  player.Play(false, true);
  for (int i = 0; i < 4; ++i) Tick();
  player.Update();  // fade-in done
  player.Update();  // full volume; the 0.1 s track is within the fade-out time of its end
  player.Update();  // start the fade-out
  EXPECT_EQ(player.GetState(), CMusicPlayer::CMD_FADE_OUT);
  MusicTrack *track = player.GetActive();
  // The fade-out falls from 100 over 1 s: 75 after 0.25 s, 25 after 0.75 s.
  Tick();
  player.Update();
  EXPECT_EQ(VolumeOf(track), 75);
  Tick();
  Tick();
  player.Update();
  EXPECT_EQ(VolumeOf(track), 25);
  Tick();
  player.Update();
  EXPECT_EQ(player.GetState(), CMusicPlayer::CMD_IDLE);
  player.Update();  // low volume, stop, next track and its fade-in
  EXPECT_EQ(player.GetActiveTrack(), 1);
  EXPECT_EQ(player.GetState(), CMusicPlayer::CMD_FADE_IN);
}

// Stop takes effect in CMD_WAIT_END and is ignored in the two other states tried here: a fade-in,
// and the idle state behind a looping track.
TEST_F(MusicPlayer, StopActsOnlyWhileATrackPlaysToItsEnd) {
  CMusicPlayer player;
  AddTwoTracks(player);
  player.Play(true, true);  // fading in
  player.Stop();
  EXPECT_EQ(player.GetState(), CMusicPlayer::CMD_FADE_IN);
  EXPECT_TRUE(player.GetActive()->IsPlaying());
  CMusicPlayer idle;
  AddTwoTracks(idle);
  idle.Play(true, false);
  idle.Stop();
  EXPECT_TRUE(idle.GetActive()->IsPlaying());
  CMusicPlayer waiting;
  AddTwoTracks(waiting);
  waiting.Play(false, false);
  ASSERT_EQ(waiting.GetState(), CMusicPlayer::CMD_WAIT_END);
  // Kept now because after Stop the active index is -1 and no longer leads to this track.
  MusicTrack *track = waiting.GetActive();
  waiting.Stop();
  EXPECT_EQ(waiting.GetActiveTrack(), -1);
  EXPECT_FALSE(track->IsPlaying());
  EXPECT_TRUE(waiting.GetQueue().empty());
}

TEST_F(MusicPlayer, PlayWhileATrackPlaysStopsItAndStartsTheCurrentOne) {
  CMusicPlayer player;
  AddTwoTracks(player);
  player.Play(true, false);
  MusicTrack *first = player.GetActive();
  ASSERT_TRUE(first->IsPlaying());
  player.SetCurrentTrack(1);
  player.Play(true, false);
  EXPECT_FALSE(first->IsPlaying());
  EXPECT_EQ(player.GetActiveTrack(), 1);
  EXPECT_TRUE(player.GetActive()->IsPlaying());
  EXPECT_EQ(VolumeOf(first), 0);  // set to the low volume first
  // Play again at the same index restarts that track.
  player.Play(false, false);
  EXPECT_EQ(player.GetActiveTrack(), 1);
  EXPECT_EQ(player.GetQueue(), (Queue{{0, 0}, {8, 0}}));
}

TEST_F(MusicPlayer, ACurrentIndexOutsideTheListStartsTheFirstTrack) {
  CMusicPlayer player;
  AddTwoTracks(player);
  // Two tracks allow the indexes 0 and 1, so Play must fall back to 0 instead of using 5.
  player.SetCurrentTrack(5);
  player.Play(true, false);
  EXPECT_EQ(player.GetActiveTrack(), 0);
  EXPECT_TRUE(player.GetActive()->IsPlaying());
}

TEST_F(MusicPlayer, ToggleMuteAllMutesEveryTrackAndRestoresItsVolume) {
  CMusicPlayer player;
  AddTwoTracks(player);
  player.Play(true, false);
  MusicTrack *track = player.GetActive();
  LONG v = 0;
  // DirectSound volumes are hundredths of a decibel: 0 is full volume, -10000 is silence.
  track->soundObject->GetBuffer()->GetVolume(&v);
  EXPECT_EQ(v, 0);
  player.ToggleMuteAll();
  track->soundObject->GetBuffer()->GetVolume(&v);
  EXPECT_EQ(v, -10000);
  EXPECT_TRUE(player.GetTracks()[1]->soundObject->IsMuted());
  player.ToggleMuteAll();
  track->soundObject->GetBuffer()->GetVolume(&v);
  EXPECT_EQ(v, 0);
}

TEST_F(MusicPlayer, VolumeRangeMapsThePercentage) {
  CMusicPlayer player;
  AddTwoTracks(player);
  MusicTrack *track = player.GetTracks()[0];
  // The range turns p into min + (max - min) * p / 100, so 50 becomes 10 + 50 * 0.5 = 35, and
  // lastVolume keeps the mapped value.
  track->minVolume = 10;
  track->maxVolume = 60;
  track->SetVolume(50);
  EXPECT_EQ(track->lastVolume, 35);
  LONG v = 0;
  track->soundObject->GetBuffer()->GetVolume(&v);
  EXPECT_EQ(v, VolumeToDirectSound(35));
}

using MusicTracks = PacedDirectSoundTest;

TEST_F(MusicTracks, DirectShowTrackMutedAtFiftyComesBackAtFifty) {
  MusicTrack track;
  track.directShow = new DirectShowObject();
  ASSERT_TRUE(track.directShow->Open(SoundPath("music_stereo_44k.ogg").c_str()));
  track.SetVolume(50);
  // Several cycles show that muting does not replace the remembered 50; if it did, a later unmute
  // would come back silent.
  for (int cycle = 0; cycle < 3; ++cycle) {
    track.ToggleMute();
    LONG v = 0;
    track.directShow->m_pBasicAudio->get_Volume(&v);
    EXPECT_EQ(v, -10000);
    track.ToggleMute();
    track.directShow->m_pBasicAudio->get_Volume(&v);
    EXPECT_EQ(v, VolumeToDirectSound(50));
  }
  EXPECT_NEAR(track.GetDuration(), 6.0f, 0.01f);
  EXPECT_EQ(track.GetPosition(), 0.0f);
}

TEST_F(MusicTracks, OggStreamTrackPlaysAndReportsItsTimes) {
  MusicTrack track;
  track.m_pOggStream = new COggStream();
  ASSERT_TRUE(track.m_pOggStream->Init());
  ASSERT_TRUE(track.m_pOggStream->Open("MUSIC.OGG"));
  EXPECT_FALSE(track.IsPlaying());
  track.Play(true);
  EXPECT_TRUE(track.IsPlaying());
  EXPECT_NEAR(track.GetDuration(), 6.0f, 0.01f);
  EXPECT_GT(track.GetPosition(), 0.0f);  // two chunks decoded ahead
  track.Stop();
  EXPECT_FALSE(track.IsPlaying());
}

}  // namespace
}  // namespace sound_test
