#include <gtest/gtest.h>

#include "Engine/Sound/Volume.h"

namespace {

TEST(Volume, ConversionsFollowTheTable) {
  struct Case {
    int percentage;
    int hundredths;
  };
  for (const Case c : {Case{0, -10000}, Case{1, -8000}, Case{10, -4000}, Case{50, -1204}, Case{75, -500},
                       Case{100, 0}}) {
    SCOPED_TRACE(c.percentage);
    EXPECT_EQ(VolumeToDirectSound(c.percentage), c.hundredths);
  }
  for (const Case c : {Case{0, -10000}, Case{3, -8000}, Case{16, -4000}, Case{57, -1204}, Case{100, 0}}) {
    SCOPED_TRACE(c.hundredths);
    EXPECT_EQ(VolumeFromDirectSound(c.hundredths), c.percentage);
  }
}

// The read-back climbs: a volume that went through both conversions is not the one that was set.
TEST(Volume, ConversionsAreNotInverses) {
  EXPECT_EQ(VolumeFromDirectSound(VolumeToDirectSound(50)), 57);
  EXPECT_EQ(VolumeFromDirectSound(VolumeToDirectSound(57)), 64);
  for (int p = 1; p <= 100; ++p) EXPECT_GE(VolumeFromDirectSound(VolumeToDirectSound(p)), p);
}

}  // namespace
