// Pictures of the player compared with the kept references: the saved PNG beside the test, and at most 1 % of the
// pixels more than 8 off in a channel. FERNMOOR_UPDATE_REFERENCES writes the kept one anew.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "../platform_d3d9_gl/screenshot.h"

namespace picture_testing {

using fernmoor::d3d9::testing::Picture;

// The largest difference of the red, green and blue channels.
inline int ChannelDifference(D3DCOLOR a, D3DCOLOR b) {
  int most = 0;
  for (int shift = 0; shift < 24; shift += 8)
    most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
  return most;
}

// `savedAs` is written in the working folder; the reference of the same name is in `folder`.
inline void ExpectLikeReference(const Picture &picture, const std::string &folder, const std::string &savedAs) {
  std::string error;
  ASSERT_TRUE(fernmoor::d3d9::testing::WritePng(savedAs, picture, &error)) << error;
  const std::string reference = folder + "/" + savedAs;
  if (std::getenv("FERNMOOR_UPDATE_REFERENCES") != nullptr) {
    ASSERT_TRUE(fernmoor::d3d9::testing::WritePng(reference, picture, &error)) << error;
  }
  Picture kept;
  ASSERT_TRUE(fernmoor::d3d9::testing::ReadPng(reference, &kept, &error)) << error;
  ASSERT_EQ(kept.width, picture.width);
  ASSERT_EQ(kept.height, picture.height);
  size_t off = 0;
  for (size_t i = 0; i < kept.pixels.size(); ++i)
    if (ChannelDifference(kept.pixels[i], picture.pixels[i]) > 8) ++off;
  EXPECT_LE(off, kept.pixels.size() / 100) << savedAs << ": pixels off the reference by more than 8";
}

}  // namespace picture_testing
