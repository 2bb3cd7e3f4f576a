#include "Engine/Utils/Concat.h"

#include <gtest/gtest.h>

TEST(Concat, JoinsTwoTexts) {
  struct Case {
    const char *first, *second, *joined;
  };
  const Case cases[] = {
      {"Tangents\\", "Rock01.tbn", "Tangents\\Rock01.tbn"},
      {"", "b", "b"},
      {"a", "", "a"},
      {"", "", ""},
      {nullptr, "b", "b"},
      {"a", nullptr, "a"},
      {nullptr, nullptr, ""},
  };
  for (const Case &c : cases) {
    const std::string joined = Concat(c.first, c.second);
    EXPECT_EQ(joined, c.joined);
    EXPECT_GE(joined.capacity(), joined.size());
  }
}
