#include "Engine/Utils/StringFormat.h"

#include <string>

#include <gtest/gtest.h>

TEST(StringFormat, FormatsLikePrintf) {
  EXPECT_EQ(StringFormat("%s%u.tbn", "Mesh", 12u), "Mesh12.tbn");
  EXPECT_EQ(StringFormat("%5.2f|%-4d|%x", 3.14159, 7, 255), " 3.14|7   |ff");
  EXPECT_EQ(StringFormat("%s.bak%i", "values.txt", 1), "values.txt.bak1");
}

TEST(StringFormat, LengthLimitIsExactly4090Characters) {
  struct Case {
    int width;
    std::size_t expectedLength;
  };
  const Case cases[] = {{4089, 4089}, {4090, 4090}, {4091, 0}, {4096, 0}, {20000, 0}};
  for (const Case &c : cases) {
    const std::string result = StringFormat("%*s", c.width, "x");
    EXPECT_EQ(result.size(), c.expectedLength) << "width " << c.width;
    if (c.expectedLength != 0) {
      EXPECT_EQ(result.back(), 'x');
      EXPECT_EQ(result.find_first_not_of(' '), result.size() - 1);
    }
  }
}

TEST(StringFormat, EmptyResultsGiveTheEmptyText) {
  // Through a pointer, so the compiler's format check lets the empty format through.
  std::string (*const format)(const char *, ...) = StringFormat;
  EXPECT_EQ(format(""), "");
  EXPECT_EQ(StringFormat("%s", ""), "");
  EXPECT_EQ(StringFormat(nullptr), "");
}

TEST(StringFormat, KeepsZeroBytesOfCharConversions) {
  const std::string result = StringFormat("a%cb", 0);
  ASSERT_EQ(result.size(), 3u);
  EXPECT_EQ(result, std::string("a\0b", 3));
}
