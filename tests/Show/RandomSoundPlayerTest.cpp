// The animal calls: a seeded schedule on the test clock, the least-used picks, and the counts that could
// divide by zero.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/Scene/Object.h"
#include "Engine/Sound/SoundObject.h"
#include "ShowTestSupport.h"
#include "Show/Scene/RandomSoundPlayer.h"

namespace {

// Drives the player frame by frame on the test clock and records the calls it reports through
// onCall, with the time since the run began. The player holds no sounds of its own: the fixture
// keeps sounds and emitters and hands over raw pointers, so it has to outlive the player. One test
// seeds std::rand twice and compares two whole schedules; the others try counts of zero or less
// and a player that lacks sounds or emitters.
struct TimedCall {
  double time;
  RandomSoundPlayer::Call call;
};

// Sounds that were never loaded: they play nothing, so every call ends at once.
class AnimalCalls : public ::testing::Test {
protected:
  void SetUp() override {
    showtest::UseTestClock();
    for (int i = 0; i < 15; ++i) sounds.push_back(std::make_unique<SoundObject>());
    for (int i = 0; i < 4; ++i) emitters.push_back(std::make_unique<Object>("Dummy_sound_" + std::to_string(i)));
  }
  std::unique_ptr<RandomSoundPlayer> MakePlayer(float minTime, float maxTime, int channels, int maxLoops) {
    auto player = std::make_unique<RandomSoundPlayer>();
    for (auto &s : sounds) player->AddSound(s.get());
    for (auto &e : emitters) player->AddEmitter(e.get());
    player->SetIntervals(minTime, maxTime);
    player->SetChannelCount(channels);
    player->SetMaxLoops(maxLoops);
    return player;
  }
  // Runs the player once a frame (0.01 s) for the seconds given; the calls with the time each began.
  std::vector<TimedCall> Run(RandomSoundPlayer &player, float seconds) {
    std::vector<TimedCall> calls;
    // Times count from here because the clock runs on between runs: the second 300 s run starts at
    // about 300 on the same clock.
    const double start = GetGlobalTimer()->GetTime();
    // The callback refers to the local vector and stays set after the return, so Update may run
    // again only through Run, which sets a new one.
    player.onCall = [&](const RandomSoundPlayer::Call &call) {
      calls.push_back({GetGlobalTimer()->GetTime() - start, call});
    };
    const int frames = static_cast<int>(seconds * 100.0f);
    for (int i = 0; i < frames; ++i) {
      player.Update();
      GetGlobalTimer()->Tick();
    }
    return calls;
  }
  std::vector<std::unique_ptr<SoundObject>> sounds;
  std::vector<std::unique_ptr<Object>> emitters;
};

}  // namespace

TEST_F(AnimalCalls, ASeededScheduleRepeatsAndKeepsItsIntervalsAndPicks) {
  // Seeded before the player is made, so that numbers drawn during its set-up repeat as well as
  // those drawn in the run.
  std::srand(1234);
  auto first = MakePlayer(1.0f, 3.0f, 2, 3);
  const std::vector<TimedCall> calls = Run(*first, 300.0f);
  std::srand(1234);
  auto second = MakePlayer(1.0f, 3.0f, 2, 3);
  const std::vector<TimedCall> again = Run(*second, 300.0f);

  ASSERT_EQ(calls.size(), again.size());
  for (size_t i = 0; i < calls.size(); ++i) {
    EXPECT_NEAR(calls[i].time, again[i].time, 1e-6);
    EXPECT_EQ(calls[i].call.sound, again[i].call.sound);
    EXPECT_EQ(calls[i].call.emitter, again[i].call.emitter);
    EXPECT_EQ(calls[i].call.loops, again[i].call.loops);
  }

  // Two channels, each calling every 1 to 3 s (one frame of slack): about 2 x 300 / 2 calls.
  EXPECT_GT(calls.size(), 200u);
  // Both bounds are the extremes: pauses of 3 s give 100 calls a channel and 200 in all, pauses of
  // 1 s give 300 and 600.
  EXPECT_LT(calls.size(), 600u);
  std::map<int, double> lastOfChannel;
  std::map<int, int> soundUses;
  int previousSound = -1;
  int previousEmitter = -1;
  for (const TimedCall &c : calls) {
    if (lastOfChannel.count(c.call.channel)) {
      const double pause = c.time - lastOfChannel[c.call.channel];
      EXPECT_GE(pause, 1.0 - 1e-6);
      EXPECT_LE(pause, 3.0 + 0.011);
    }
    lastOfChannel[c.call.channel] = c.time;
    // The ban on repeats holds across both channels together, not for each one; -1 is no index, so
    // the first call passes.
    EXPECT_NE(c.call.sound, previousSound);
    EXPECT_NE(c.call.emitter, previousEmitter);
    previousSound = c.call.sound;
    previousEmitter = c.call.emitter;
    EXPECT_GE(c.call.loops, 1);
    EXPECT_LE(c.call.loops, 3);
    ++soundUses[c.call.sound];
  }
  // The fifteen calls are used equally often, give or take one.
  ASSERT_EQ(soundUses.size(), 15u);
  // The map has entries only for sounds that called, so the size check has to come first: an
  // unused sound would not show up here as a least count of 0.
  auto [least, most] = std::minmax_element(soundUses.begin(), soundUses.end(),
                                           [](const auto &a, const auto &b) { return a.second < b.second; });
  EXPECT_LE(most->second - least->second, 1);
  // Sounds that play nothing are not kept as playing.
  EXPECT_TRUE(first->GetPlaying().empty());
}

struct CountCase {
  const char *name;
  int channels;
  int maxLoops;
  size_t expectedChannels;
  int expectedMaxLoops;
  bool calls;
};

// AnimalCalls already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class PlayerCounts : public AnimalCalls, public ::testing::WithParamInterface<CountCase> {};

TEST_P(PlayerCounts, NeverDivideByZero) {
  const CountCase &c = GetParam();
  std::srand(9);
  auto player = MakePlayer(0.5f, 1.0f, c.channels, c.maxLoops);
  EXPECT_EQ(static_cast<size_t>(player->GetChannelCount()), c.expectedChannels);
  EXPECT_EQ(player->GetMaxLoops(), c.expectedMaxLoops);
  const std::vector<TimedCall> calls = Run(*player, 10.0f);
  EXPECT_EQ(!calls.empty(), c.calls);
  for (const TimedCall &call : calls) EXPECT_LE(call.call.loops, c.expectedMaxLoops);
}

// Channel counts below 0 become 0 and stay silent. Loop limits below 1 become 1, so -5 still gives
// calls, with one loop each.
INSTANTIATE_TEST_SUITE_P(Cases, PlayerCounts,
                         ::testing::Values(CountCase{"NoChannels", 0, 1, 0, 1, false},
                                           CountCase{"NegativeChannels", -3, 1, 0, 1, false},
                                           CountCase{"LoopRangeZero", 2, 0, 2, 1, true},
                                           CountCase{"LoopRangeNegative", 2, -5, 2, 1, true},
                                           CountCase{"LoopRangeFour", 1, 4, 1, 4, true}),
                         [](const ::testing::TestParamInfo<CountCase> &info) { return std::string(info.param.name); });

TEST_F(AnimalCalls, WithoutEmittersOrSoundsNothingCalls) {
  RandomSoundPlayer noEmitters;
  noEmitters.AddSound(sounds[0].get());
  // With two channels open, the empty emitter list is what keeps the player silent.
  noEmitters.SetChannelCount(2);
  EXPECT_TRUE(Run(noEmitters, 5.0f).empty());
  RandomSoundPlayer noSounds;
  noSounds.AddEmitter(emitters[0].get());
  noSounds.SetChannelCount(2);
  EXPECT_TRUE(Run(noSounds, 5.0f).empty());
}
