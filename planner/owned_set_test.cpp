#include "owned_set.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

namespace {

TEST(OwnedSetTest, FindsTheNextMemberLikeAnOrderedSet) {
  std::mt19937_64 random(7);
  for (std::size_t size : {1u, 63u, 64u, 65u, 4096u, 4097u, 300000u}) {
    planner::OwnedSet set;
    set.reset(size);
    std::set<std::size_t> expected;
    EXPECT_EQ(set.findNext(0), planner::OwnedSet::npos);
    for (int step = 0; step < 20000; ++step) {
      std::size_t position = random() % size;
      if (random() % 2) {
        set.insert(position);
        expected.insert(position);
      } else {
        set.erase(position);
        expected.erase(position);
      }
      std::size_t from = random() % (size + 1);
      auto next = expected.lower_bound(from);
      ASSERT_EQ(set.findNext(from), next == expected.end() ? planner::OwnedSet::npos : *next)
          << "size " << size << " from " << from;
      ASSERT_EQ(set.contains(position), expected.count(position) == 1);
      if (!expected.empty()) {
        ASSERT_EQ(set.lowest(), *expected.begin());
      }
    }
  }
}

TEST(OwnedSetTest, TakesTheLowestMemberLikeAnOrderedSet) {
  std::mt19937_64 random(9);
  for (std::size_t size : {1u, 64u, 65u, 4097u, 300000u}) {
    planner::OwnedSet set;
    set.reset(size);
    std::set<std::size_t> expected;
    for (int step = 0; step < 20000; ++step) {
      // Members mostly above the first word, so that both ways of taking are
      // exercised, and the summary words must be right after a take.
      if (random() % 3 != 0 || expected.empty()) {
        std::size_t position = random() % 4 == 0 ? random() % 64 % size : random() % size;
        set.insert(position);
        expected.insert(position);
      } else {
        ASSERT_EQ(set.takeLowest(), *expected.begin()) << "size " << size << " step " << step;
        expected.erase(expected.begin());
      }
      auto next = expected.lower_bound(0);
      ASSERT_EQ(set.findNext(0), next == expected.end() ? planner::OwnedSet::npos : *next);
      if (!expected.empty()) {
        ASSERT_EQ(set.lowest(), *expected.begin());
      }
    }
  }
}

}  // namespace
