#include "Engine/Utils/ImprovedNoise.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

TEST(ImprovedNoise, ZeroAtWholeCoordinates) {
  const float points[][3] = {{0, 0, 0}, {5, -3, 12}, {-1, -1, -1}, {255, 256, -257}, {1e6f, -2e6f, 3e9f}};
  for (const auto& p : points) EXPECT_EQ(Noise3D(p[0], p[1], p[2]), 0.0f) << p[0] << " " << p[1] << " " << p[2];
}

TEST(ImprovedNoise, MatchesTheReferenceImplementation) {
  // The value the published reference gives for this point, in double precision.
  EXPECT_NEAR(Noise3D(3.14f, 42.0f, 7.0f), 0.13691995878400012, 2e-5);
  // The lattice repeats every 256 cells.
  EXPECT_NEAR(Noise3D(0.3f, 0.6f, 0.9f), Noise3D(256.3f, 0.6f, 0.9f), 1e-4);
  EXPECT_NEAR(Noise3D(0.3f, 0.6f, 0.9f), Noise3D(0.3f, 0.6f, -255.1f), 1e-4);
  EXPECT_EQ(Noise3D(1.5f, 2.25f, -3.75f), Noise3D(1.5f, 2.25f, -3.75f));
}

TEST(ImprovedNoise, SmoothAndBoundedAlongADiagonal) {
  // Slowly growing x, x, x: no jump at the whole numbers, values within about -1..1, and not flat.
  float previous = Noise3D(-4.0f, -4.0f, -4.0f);
  float lowest = previous, highest = previous;
  for (int i = 1; i <= 8000; ++i) {
    const float x = -4.0f + 0.001f * static_cast<float>(i);
    const float value = Noise3D(x, x, x);
    EXPECT_LT(std::fabs(value - previous), 0.01f) << "at " << x;
    lowest = std::min(lowest, value);
    highest = std::max(highest, value);
    previous = value;
  }
  EXPECT_GE(lowest, -1.1f);
  EXPECT_LE(highest, 1.1f);
  EXPECT_GT(highest - lowest, 0.3f);
}

TEST(ImprovedNoise, NonFiniteInputGivesZero) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(Noise3D(nan, 0.5f, 0.5f), 0.0f);
  EXPECT_EQ(Noise3D(0.5f, -inf, 0.5f), 0.0f);
  EXPECT_EQ(Noise3D(0.5f, 0.5f, inf), 0.0f);
}
