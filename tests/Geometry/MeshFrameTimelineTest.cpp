#include "Engine/Graphics/MeshFrameTimeline.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "GeometryTestSupport.h"

namespace {

const ::testing::Environment *const g_TestMode = ::testing::AddGlobalTestEnvironment(new GeometryTest::TimerTestMode);

struct Sample {
  int index = -7;
  float factor = -7.0f;
  float time = -7.0f;
};

Sample EvaluateAt(MeshFrameTimeline &timeline, float t) {
  timeline.m_Timer.SetTime(t);
  Sample s;
  timeline.Evaluate(s.index, s.factor, s.time);
  return s;
}

TEST(MeshFrameTimeline, FrameAndFactorAtGivenTimes) {
  struct Case {
    std::vector<float> frames;
    float offset;
    float t;
    int index;
    float factor;
  };
  const Case cases[] = {
      {{0, 1, 2}, 0, 1.5f, 1, 0.5f},         // between the second and third frame
      {{0, 1, 2}, 0, 2.0f, 1, 1.0f},         // exactly at the last frame
      {{0, 1, 2}, 0, 0.0f, 0, 0.0f},         // at the first frame
      {{0, 1, 2}, -1, 0.5f, 0, 0.0f},        // before the first frame: a negative estimate
      {{0, 1, 2}, 5, 0.5f, 0, 0.0f},         // past the last frame
      {{0, 0.5f, 2}, 0, 0.25f, 0, 0.5f},     // the estimate is right at once
      {{0, 1.8f, 1.9f, 2}, 0, 1.85f, 1, 0.5f},  // the estimate is too late: the walk goes down
      {{0, 0.1f, 0.2f, 2}, 0, 1.0f, 2, 0.8f / 1.8f},  // the estimate is too early: the walk goes up
      {{1, 1}, 0, 1.0f, 0, 0.0f},            // all frames at one time
      {{3}, 0, 3.0f, 0, 0.0f},               // a single frame
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "t=" << c.t << " offset=" << c.offset << " frames=" << c.frames.size());
    MeshFrameTimeline timeline;
    timeline.m_FrameTimes = c.frames;
    timeline.m_Length = 10.0f;
    timeline.m_RepeatCount = -1;
    timeline.m_StartOffset = c.offset;
    timeline.m_Playing = true;
    const Sample s = EvaluateAt(timeline, c.t);
    EXPECT_EQ(s.index, c.index);
    EXPECT_NEAR(s.factor, c.factor, 1e-5f);
    EXPECT_FLOAT_EQ(s.time, c.t + c.offset);
    EXPECT_TRUE(timeline.m_Playing);
  }
}

TEST(MeshFrameTimeline, RepeatCountEndsPlayAtTheLoopEndOrItsStart) {
  struct Case {
    int repeat;
    bool rewind;
    float t;
    bool playing;
    float time;
  };
  const Case cases[] = {
      {2, false, 6.5f, false, 3.0f + 0.25f},  // two loops of 3 s are over: held at the end
      {2, true, 6.5f, false, 0.0f + 0.25f},   // ... or at the start
      {2, false, 5.5f, true, 2.5f + 0.25f},   // still in the second loop
      {-1, false, 3000.5f, true, 0.5f + 0.25f},  // endless
      {0, false, 0.5f, false, 3.0f + 0.25f},  // no loops at all
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "repeat=" << c.repeat << " rewind=" << c.rewind << " t=" << c.t);
    MeshFrameTimeline timeline;
    timeline.m_FrameTimes = {0.0f, 4.0f};
    timeline.m_Length = 3.0f;
    timeline.m_StartOffset = 0.25f;
    timeline.m_RepeatCount = c.repeat;
    timeline.m_RewindAtEnd = c.rewind;
    timeline.m_Playing = true;
    const Sample s = EvaluateAt(timeline, c.t);
    EXPECT_EQ(timeline.m_Playing, c.playing);
    EXPECT_NEAR(s.time, c.time, 1e-3f);
    EXPECT_EQ(s.index, 0);
    EXPECT_NEAR(s.factor, c.time / 4.0f, 1e-3f);
  }
}

TEST(MeshFrameTimeline, NoLengthOrNoSpanGivesTheFirstFrame) {
  // A loop of length 0 and frames at one time would divide by zero.
  for (const int repeat : {-1, 3}) {
    for (const std::vector<float> &frames : {std::vector<float>{0, 1, 2}, std::vector<float>{2, 2, 2}}) {
      SCOPED_TRACE(testing::Message() << "repeat=" << repeat << " first frame=" << frames[0]);
      MeshFrameTimeline timeline;
      timeline.m_FrameTimes = frames;
      timeline.m_Length = 0.0f;
      timeline.m_RepeatCount = repeat;
      timeline.m_Playing = true;
      timeline.m_StartOffset = frames[0] == 2 ? 2.0f : 0.0f;
      const Sample s = EvaluateAt(timeline, 7.25f);
      EXPECT_EQ(s.index, 0);
      EXPECT_EQ(s.factor, 0.0f);
      EXPECT_FALSE(std::isnan(s.time));
    }
  }
}

TEST(MeshFrameTimeline, IdleTimelineLeavesFactorAndTime) {
  MeshFrameTimeline timeline;
  timeline.m_FrameTimes = {0, 1};
  timeline.m_Length = 1.0f;
  const Sample s = EvaluateAt(timeline, 0.5f);
  EXPECT_EQ(s.index, 0);
  EXPECT_EQ(s.factor, -7.0f);
  EXPECT_EQ(s.time, -7.0f);
}

}  // namespace
