// Fireflies: points per box from the count tuning, the sprite corners and their sizes, the index pattern,
// buffers that grow but never shrink, box culling against the view, and the guarded tuning edges.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "../Support/ParamName.h"
#include "Engine/Graphics/EffectObjects/Fireflies.h"
#include "Engine/Tuning/TuningControl.h"

namespace {

// Checks the swarm from two sides: through its tuning, and through single areas filled by hand.
// The tuning tests store values first, then register, add boxes and regenerate, because
// registration is what carries the shared tuning object's values into the swarm. The buffer tests
// set positions themselves, call FillBuffers and read the locked vertex and index data back. The
// culling and corner tests only build a box and look at its eight corners.
class FirefliesTest : public ::testing::Test {
protected:
  // Restarts the std::rand sequence before each test, so draws taken from it repeat from run to
  // run and do not depend on which tests ran earlier.
  void SetUp() override { std::srand(7); }
  // Gives the parameter the value before the swarm registers its tuning, as the tuning file would.
  void Define(const std::string &key, float value) { *m_Tuning.GetValuePtr("Fireflies.Box" + key, value) = value; }
  // The prefix must stay the same as in Define and Change, whose keys bring their own leading
  // point: ".Speed" becomes "Fireflies.Box.Speed".
  void Register() { m_Swarm.RegisterTuning(m_Tuning, "Fireflies.Box"); }
  // The value is stored before Notify, so that a handler run by the notification reads the new
  // one.
  void Change(const std::string &key, float value) {
    Define(key, value);
    m_Tuning.Notify("Fireflies.Box" + key);
  }

  // Declared before the swarm and therefore destroyed after it, so the swarm never outlives the
  // tuning it registered with.
  TuningControl m_Tuning;
  CFireflies m_Swarm;
};

TEST_F(FirefliesTest, EqualCountsGiveExactlyThatManyInEveryBox) {
  Define(".NumFirefliesMin", 12);
  Define(".NumFirefliesMax", 12);
  Register();
  m_Swarm.AddArea({0, 0, 0}, {10, 20, 30});
  // A box wholly below zero shows that points are laid out from the box's own minimum and not from
  // the origin.
  m_Swarm.AddArea({-5, -5, -5}, {-1, -1, -1});
  EXPECT_TRUE(m_Swarm.m_Regenerate);
  m_Swarm.Regenerate();
  EXPECT_FALSE(m_Swarm.m_Regenerate);
  for (const FireflyArea &area : m_Swarm.m_Areas) {
    ASSERT_EQ(area.positions.size(), 12u);
    for (const D3DXVECTOR3 &p : area.positions) {
      EXPECT_TRUE(p.x >= area.min.x && p.x <= area.max.x) << p.x;
      EXPECT_TRUE(p.y >= area.min.y && p.y <= area.max.y) << p.y;
      EXPECT_TRUE(p.z >= area.min.z && p.z <= area.max.z) << p.z;
    }
    // New points make the buffer contents stale; FillBuffers is what clears this flag.
    EXPECT_TRUE(area.dirty);
  }
}

TEST_F(FirefliesTest, TheDefaultsGiveFiftyToOneHundredFifty) {
  Register();
  EXPECT_FLOAT_EQ(m_Swarm.m_MeanSize, 45.0f);
  // The spread is the size range divided by the mean: sizes from 30 to 60 give 30 / 45.
  EXPECT_FLOAT_EQ(m_Swarm.m_SizeSpread, 30.0f / 45.0f);
  EXPECT_EQ(m_Swarm.m_CountMin, 50);
  EXPECT_EQ(m_Swarm.m_CountMax, 150);
  EXPECT_FLOAT_EQ(m_Swarm.m_Strength1, 200.0f);
  EXPECT_FLOAT_EQ(m_Swarm.m_Scale2, 0.001f);
  m_Swarm.AddArea({0, 0, 0}, {1, 1, 1});
  // The count is drawn anew by each call, so a single draw would say little about the range.
  for (int i = 0; i < 20; ++i) {
    m_Swarm.Regenerate();
    const std::size_t n = m_Swarm.m_Areas.front().positions.size();
    EXPECT_TRUE(n >= 50 && n <= 150) << n;
  }
}

// The first pair goes into the tuning unchanged; low and high are the inclusive bounds for the
// resulting number of points.
struct CountCase {
  const char *name;
  float min, max;
  std::size_t low, high;
};

class FireflyCounts : public FirefliesTest, public ::testing::WithParamInterface<CountCase> {};

// The tuning does not guard these; a maximum below the minimum is the same range turned round and a negative
// count none, rather than a modulo of zero or of a negative number.
TEST_P(FireflyCounts, StayInTheirRange) {
  const CountCase &c = GetParam();
  Define(".NumFirefliesMin", c.min);
  Define(".NumFirefliesMax", c.max);
  Register();
  m_Swarm.AddArea({0, 0, 0}, {1, 1, 1});
  for (int i = 0; i < 30; ++i) {
    m_Swarm.Regenerate();
    const std::size_t n = m_Swarm.m_Areas.front().positions.size();
    EXPECT_TRUE(n >= c.low && n <= c.high) << n;
  }
}

// With an inclusive width of max - min + 1, the pair 5 and 4 gives exactly 0 and the pair 9 and 3
// gives -5, so both kinds of bad divisor are covered. A range from -3 to 2 is cut to 0 to 2.
INSTANTIATE_TEST_SUITE_P(Tuning, FireflyCounts,
                         ::testing::Values(CountCase{"zero", 0, 0, 0, 0}, CountCase{"max below min", 9, 3, 3, 9},
                                           CountCase{"max one below min", 5, 4, 4, 5},
                                           CountCase{"negative", -4, -2, 0, 0},
                                           CountCase{"negative min", -3, 2, 0, 2}),
                         [](const auto &info) { return ParamName(info.param.name); });

TEST_F(FirefliesTest, ZeroSizesGiveNoSpreadInsteadOfADivisionByZero) {
  Define(".FireflySizeMin", 0);
  Define(".FireflySizeMax", 0);
  Register();
  EXPECT_EQ(m_Swarm.m_MeanSize, 0.0f);
  // 0 / 0 would be NaN, which equals nothing, so the comparison also catches a lost guard.
  EXPECT_EQ(m_Swarm.m_SizeSpread, 0.0f);
}

TEST_F(FirefliesTest, SizeChangesRedrawThePointsAndCountChangesToo) {
  Register();
  m_Swarm.Regenerate();
  Change(".FireflySizeMax", 90);
  EXPECT_TRUE(m_Swarm.m_Regenerate);
  // The minimum is still its default of 30: the mean is (30 + 90) / 2 = 60 and the spread (90 -
  // 30) / 60 = 1.
  EXPECT_FLOAT_EQ(m_Swarm.m_MeanSize, 60.0f);
  EXPECT_FLOAT_EQ(m_Swarm.m_SizeSpread, 1.0f);
  // Clears the flag, so that the next check can only see the effect of the next change.
  m_Swarm.Regenerate();
  Change(".NumFirefliesMin", 3);
  EXPECT_TRUE(m_Swarm.m_Regenerate);
  EXPECT_EQ(m_Swarm.m_CountMin, 3);
  m_Swarm.Regenerate();
  Change(".Speed", 0.5f);
  EXPECT_FALSE(m_Swarm.m_Regenerate) << "the speed is an effect parameter only";
  EXPECT_FLOAT_EQ(m_Swarm.m_Speed, 0.5f);
}

TEST_F(FirefliesTest, EachSpriteIsASquareTurnedAtRandomAndScaledWithinTheSpread) {
  FireflyArea area({0, 0, 0}, {1, 1, 1});
  area.positions = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
  area.sizeSpread = 0.5f;
  area.FillBuffers();
  EXPECT_FALSE(area.dirty);
  ASSERT_TRUE(area.vertexBuffer && area.indexBuffer);
  // Four vertices of seven floats take 112 bytes a sprite, and six 32-bit indices take 24.
  EXPECT_EQ(area.vertexBuffer->GetSize(), 3u * 112u);
  EXPECT_EQ(area.indexBuffer->GetSize(), 3u * 24u);
  EXPECT_TRUE(area.vertexBuffer->IsSeparate());
  EXPECT_EQ(area.indexBuffer->GetFormat(), D3DFMT_INDEX32);
  const auto *v = reinterpret_cast<const FireflyVertex *>(area.vertexBuffer->Lock(false));
  const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int f = 0; f < 3; ++f) {
    const float radius = std::hypot(v[4 * f].offset[0], v[4 * f].offset[1]);
    // A corner lies 0.5 from the centre before scaling, and the scale is 1 plus or minus half the
    // spread. With 0.5 that is 0.75 to 1.25, so the radius runs from 0.375 to 0.625.
    EXPECT_TRUE(radius >= 0.5f * 0.75f - 1e-5f && radius <= 0.5f * 1.25f + 1e-5f) << radius;
    for (int k = 0; k < 4; ++k) {
      const FireflyVertex &c = v[4 * f + k];
      EXPECT_EQ(c.position[0], area.positions[f].x);
      EXPECT_EQ(c.position[2], area.positions[f].z);
      EXPECT_EQ(c.uv[0], uv[k][0]);
      EXPECT_EQ(c.uv[1], uv[k][1]);
      // An equal radius at all four corners means one scale per sprite, not one per corner.
      EXPECT_NEAR(std::hypot(c.offset[0], c.offset[1]), radius, 1e-5f);
      // A quarter turn from the corner before.
      const FireflyVertex &next = v[4 * f + (k + 1) % 4];
      EXPECT_NEAR(c.offset[0] * next.offset[0] + c.offset[1] * next.offset[1], 0.0f, 1e-5f);
    }
  }
  const auto *index = reinterpret_cast<const std::uint32_t *>(area.indexBuffer->Lock(false));
  // Both triangles share the diagonal 1-3 and wind the same way; the second sprite repeats the
  // pattern with 4 added.
  const std::uint32_t expected[12] = {0, 3, 1, 1, 3, 2, 4, 7, 5, 5, 7, 6};
  EXPECT_EQ(std::memcmp(index, expected, sizeof expected), 0);
}

TEST_F(FirefliesTest, NoSpreadScalesEverySpriteByOne) {
  FireflyArea area({0, 0, 0}, {1, 1, 1});
  area.positions = {{0, 0, 0}, {1, 1, 1}};
  area.FillBuffers();
  const auto *v = reinterpret_cast<const FireflyVertex *>(area.vertexBuffer->Lock(false));
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(std::hypot(v[i].offset[0], v[i].offset[1]), 0.5f, 1e-6f);
}

TEST_F(FirefliesTest, BuffersGrowWithTheCountAndNeverShrink) {
  FireflyArea area({0, 0, 0}, {1, 1, 1});
  area.positions.assign(4, D3DXVECTOR3(0, 0, 0));
  area.FillBuffers();
  const auto first = area.vertexBuffer;
  EXPECT_EQ(area.capacity, 4u);
  area.positions.assign(2, D3DXVECTOR3(0, 0, 0));
  area.FillBuffers();
  EXPECT_EQ(area.vertexBuffer, first) << "fewer fireflies keep the buffers";
  EXPECT_EQ(area.capacity, 4u);
  // Nine exceed the capacity of four, so new buffers are made, sized for exactly nine.
  area.positions.assign(9, D3DXVECTOR3(0, 0, 0));
  area.FillBuffers();
  EXPECT_NE(area.vertexBuffer, first);
  EXPECT_EQ(area.capacity, 9u);
  EXPECT_EQ(area.vertexBuffer->GetSize(), 9u * 112u);
}

struct PlaneCase {
  const char *name;
  D3DXPLANE plane;
  bool visible;
};

class FireflyCulling : public ::testing::TestWithParam<PlaneCase> {};

TEST_P(FireflyCulling, ABoxIsHiddenOnlyWhenEveryCornerIsBehindOnePlane) {
  // Five planes that keep everything; the sixth decides.
  D3DXPLANE planes[6];
  // With a zero normal and a distance of 1, each point evaluates to 1 and counts as in front.
  for (D3DXPLANE &p : planes) p = D3DXPLANE(0, 0, 0, 1);
  // Sits between planes that pass, so the test fails if the loop stops at the first plane that
  // keeps the box.
  planes[3] = GetParam().plane;
  const FireflyArea area({0, 0, 0}, {10, 10, 10});
  EXPECT_EQ(area.IsVisible(planes), GetParam().visible);
}

// For the plane (1, 1, 1, -29) only the corner (10, 10, 10) is in front, with 30 - 29 = 1; the
// next best reach 20 - 29 = -9. A value of exactly 0 counts as behind, which is why a box that
// merely touches the plane is hidden.
INSTANTIATE_TEST_SUITE_P(
    Planes, FireflyCulling,
    ::testing::Values(PlaneCase{"all in front", D3DXPLANE(1, 0, 0, 5), true},
                      PlaneCase{"all behind", D3DXPLANE(1, 0, 0, -20), false},
                      PlaneCase{"one corner in front", D3DXPLANE(1, 1, 1, -29), true},
                      PlaneCase{"a face on the plane", D3DXPLANE(-1, 0, 0, 0), false},
                      PlaneCase{"a corner on the plane", D3DXPLANE(-1, -1, -1, 0), false},
                      PlaneCase{"straddling", D3DXPLANE(0, 0, 1, -5), true}),
    [](const auto &info) { return ParamName(info.param.name); });

TEST_F(FirefliesTest, TheCornersRunInTheirOrder) {
  const FireflyArea area({1, 2, 3}, {4, 5, 6});
  const D3DXVECTOR3 expected[8] = {{1, 2, 3}, {1, 5, 3}, {4, 2, 3}, {4, 5, 3},
                                   {1, 2, 6}, {1, 5, 6}, {4, 2, 6}, {4, 5, 6}};
  // The index works as bits: 1 selects the maximum y, 2 the maximum x and 4 the maximum z, so
  // corner 5 is (1, 5, 6).
  for (int i = 0; i < 8; ++i) EXPECT_EQ(area.corners[i], expected[i]) << i;
}

}  // namespace
