#include "owned_set.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

namespace {

/// The members of `set`, lowest first, taken from a copy.
std::vector<std::size_t> members(planner::OwnedSet set, std::size_t count) {
  std::vector<std::size_t> taken;
  while (taken.size() < count) taken.push_back(set.takeLowest());
  return taken;
}

TEST(OwnedSetTest, TakesTheLowestMemberLikeAnOrderedSet) {
  std::mt19937_64 random(9);
  for (std::size_t size : {1u, 63u, 64u, 65u, 4096u, 4097u, 300000u}) {
    planner::OwnedSet set;
    set.reset(size);
    std::set<std::size_t> expected;
    for (int step = 0; step < 20000; ++step) {
      // Members both in and above the first word, so that both ways of
      // taking are exercised and the summary words must be right after each.
      const std::size_t position = random() % 4 == 0 ? random() % 64 % size : random() % size;
      if (random() % 2 == 0 || expected.empty()) {
        set.insert(position);
        expected.insert(position);
      } else {
        ASSERT_EQ(set.takeLowest(), *expected.begin()) << "size " << size << " step " << step;
        expected.erase(expected.begin());
      }
      if (step % 1000 == 999) {
        ASSERT_EQ(members(set, expected.size()),
                  std::vector<std::size_t>(expected.begin(), expected.end()))
            << "size " << size << " step " << step;
      }
    }
  }
}

}  // namespace
