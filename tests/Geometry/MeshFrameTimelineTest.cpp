#include "Engine/Graphics/MeshFrameTimeline.h"

#include <cmath>
#include <memory>
#include <vector>

#include "Engine/Graphics/GeomObject.h"

#include <gtest/gtest.h>

#include "../Support/LogMark.h"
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
  struct Case {
    float length;
    std::vector<float> frames;
  };
  const Case cases[] = {{0.0f, {0, 1, 2}}, {0.0f, {2, 2, 2}}, {3.0f, {2, 2, 2}}, {3.0f, {1, 1}}};
  for (const int repeat : {-1, 3}) {
    for (const Case &c : cases) {
      const std::vector<float> &frames = c.frames;
      SCOPED_TRACE(testing::Message() << "repeat=" << repeat << " length=" << c.length << " first frame=" << frames[0]);
      MeshFrameTimeline timeline;
      timeline.m_FrameTimes = frames;
      timeline.m_Length = c.length;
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

// Three key poses of two meshes: pose k lifts every vertex by k in z and turns its normal towards x by k.
ScenePack::GeomObject MorphRecord(int frames = 3) {
  std::vector<std::pair<int, std::vector<ScenePack::Mesh>>> poses;
  for (int k = 0; k < frames; ++k) {
    std::vector<GeometryTest::Vertex> v = GeometryTest::Quad(float(k));
    for (GeometryTest::Vertex &q : v) q.nx = float(k);
    poses.push_back({k * 1000, {GeometryTest::MeshRecord(v, GeometryTest::QuadIndices()),
                                GeometryTest::MeshRecord(v, GeometryTest::QuadIndices())}});
  }
  return GeometryTest::ObjectRecord("Morph", poses);
}

float VertexFloat(const Mesh &mesh, uint32_t vertex, int index) {
  return GeometryTest::Read<float>(mesh.m_VertexBuffer->Lock(false) + vertex * mesh.m_Stride + index * 4);
}

TEST(MeshFrameAnimation, BlendsTheTwoFramesAroundTheTime) {
  GeometryTest::StandIns links;
  GeomObject object(MorphRecord(), links.SceneLink());
  ASSERT_EQ(object.m_MeshFrames.size(), 3u);
  EXPECT_EQ(object.m_Timeline.m_FrameTimes, (std::vector<float>{0.0f, 1.0f, 2.0f}));
  object.m_Timeline.m_Length = 2.0f;
  object.m_Timeline.m_RepeatCount = -1;
  object.m_Timeline.m_Timer.SetTime(1.5f);

  object.UpdateAnimation();  // not playing: nothing moves
  EXPECT_EQ(VertexFloat(*object.m_Meshes[1], 0, 2), 0.0f);

  object.m_Timeline.m_Playing = true;
  object.m_Static = true;  // frozen: nothing moves
  object.UpdateAnimation();
  EXPECT_EQ(VertexFloat(*object.m_Meshes[1], 0, 2), 0.0f);

  object.m_Static = false;
  object.UpdateAnimation();
  for (const auto &mesh : object.m_Meshes) {
    for (uint32_t j = 0; j < 4; ++j) {
      EXPECT_FLOAT_EQ(VertexFloat(*mesh, j, 2), 1.5f);  // z halfway between poses 1 and 2
      EXPECT_FLOAT_EQ(VertexFloat(*mesh, j, 3), 1.5f);  // the normal's x, not renormalised
      EXPECT_FLOAT_EQ(VertexFloat(*mesh, j, 5), -1.0f);
    }
    EXPECT_FALSE(mesh->m_VertexBuffer->IsUploaded());  // the device copy follows before the next draw
  }
  // The texture coordinates after the first 24 bytes are left alone.
  EXPECT_EQ(VertexFloat(*object.m_Meshes[0], 2, 6), 1.0f);
}

TEST(MeshFrameAnimation, SingleFrameObjectHasNoTimelineAndMismatchedFramesAreNotUsed) {
  const LogMark log;
  GeometryTest::StandIns links;
  GeomObject still(MorphRecord(1), links.SceneLink());
  EXPECT_TRUE(still.m_MeshFrames.empty());
  EXPECT_TRUE(still.m_Timeline.m_FrameTimes.empty());

  // A second frame that lacks a vertex would be read past its end.
  ScenePack::GeomObject record = MorphRecord(2);
  ScenePack::Mesh *shorter = record.mutable_meshframe(1)->mutable_mesh(1);
  shorter->set_numvertices(3);
  shorter->mutable_vertices()->resize(3 * sizeof(GeometryTest::Vertex));
  shorter->set_numindices(3);
  shorter->mutable_indices()->resize(6);
  GeomObject mismatched(record, links.SceneLink());
  EXPECT_TRUE(log.Has("ERROR: mesh frames of object Morph are not used")) << log.Text();
  EXPECT_TRUE(mismatched.m_MeshFrames.empty());
  EXPECT_EQ(mismatched.m_Meshes.size(), 2u);
  mismatched.m_Timeline.m_Playing = true;
  mismatched.m_Timeline.m_Length = 1.0f;
  mismatched.m_Timeline.m_RepeatCount = -1;
  mismatched.UpdateAnimation();  // no frames: nothing to blend, nothing read
}

}  // namespace
