/*
 * Checks that rand yields the fixed Windows sequence for a given seed, stays within 0 to 0x7fff
 * and serves threads from one shared generator.
 */
#include <cstdlib>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "windows.h"

TEST(Rand, FollowsTheWindowsSequence) {
  static_assert(RAND_MAX == 0x7fff);
  srand(1);
  const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
  for (int value : expected) EXPECT_EQ(rand(), value);
  // std::rand is the same generator.
  srand(1);
  EXPECT_EQ(std::rand(), 41);
  srand(0);
  EXPECT_EQ(rand(), 38);
  EXPECT_EQ(rand(), 7719);
}

TEST(Rand, StaysInRangeAndIsSharedByThreads) {
  srand(12345);
  std::vector<int> first;
  for (int i = 0; i < 2000; ++i) first.push_back(rand());
  for (int v : first) {
    ASSERT_GE(v, 0);
    ASSERT_LE(v, 0x7fff);
  }
  // Four threads drawing 500 values each take exactly the same 2000 values from the one generator.
  srand(12345);
  std::vector<std::vector<int>> drawn(4);
  std::vector<std::thread> threads;
  for (auto &out : drawn)
    threads.emplace_back([&out] {
      for (int i = 0; i < 500; ++i) out.push_back(rand());
    });
  for (auto &t : threads) t.join();
  // Scheduling decides which thread gets which value, so the draws are compared as multisets:
  // order is ignored, but a value lost or handed out twice still shows.
  std::multiset<int> all, expected(first.begin(), first.end());
  for (const auto &out : drawn) all.insert(out.begin(), out.end());
  EXPECT_EQ(all, expected);
}
