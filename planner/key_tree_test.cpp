#include "key_tree.h"

#include <gtest/gtest.h>

#include <new>
#include <random>
#include <vector>

namespace {

using planner::KeyTree;

/// The highest unowned k whose price less the owned prices below k is at
/// most `bound`, found by looking at every position.
std::size_t plainSearch(const std::vector<std::int32_t>& prices, const std::vector<bool>& owned,
                        std::int64_t bound) {
  std::int64_t ownedBelow = 0;
  for (std::size_t k = 0; k < prices.size(); ++k) ownedBelow += owned[k] ? prices[k] : 0;
  for (std::size_t k = prices.size(); k-- > 0;) {
    if (owned[k]) {
      ownedBelow -= prices[k];
    } else if (prices[k] - ownedBelow <= bound) {
      return k;
    }
  }
  return KeyTree::kNoPosition;
}

TEST(KeyTreeTest, FindsWhatAPlainSearchFindsAfterEveryPurchase) {
  std::mt19937_64 random(11);
  // Sizes around the edges of the blocks of doubling size, and longer lists.
  for (std::size_t size : {1u, 2u, 3u, 5u, 8u, 9u, 16u, 17u, 33u, 200u, 1500u}) {
    std::vector<std::int32_t> prices(size);
    for (auto& price : prices) price = static_cast<std::int32_t>(random() % 2001) - 1000;
    std::vector<bool> owned(size, false);
    std::size_t ownedCount = 0;
    KeyTree tree;
    tree.reset(prices);
    for (int step = 0; step < 5000; ++step) {
      if (ownedCount == size) {
        owned.assign(size, false);
        ownedCount = 0;
        tree.reset(prices);
      }
      std::size_t position = random() % size;
      while (owned[position]) position = random() % size;
      // Any owned items below it may pay for it, not only the lowest ones.
      std::vector<std::size_t> sales;
      for (std::size_t below = 0; below < position; ++below) {
        if (owned[below] && random() % 2) sales.push_back(below);
      }
      tree.buy(position, prices.data(), sales.data(), sales.data() + sales.size());
      for (std::size_t sale : sales) owned[sale] = false;
      owned[position] = true;
      ownedCount += 1 - sales.size();
      std::int64_t bound = static_cast<std::int64_t>(random() % 4001) - 2000;
      ASSERT_EQ(tree.highestAtMost(bound), plainSearch(prices, owned, bound))
          << "size " << size << " step " << step << " bound " << bound;
    }
  }
}

TEST(KeyTreeTest, AListLongerThanTheTreeTakesIsExhaustedMemory) {
  // Every list a plan can meet in practice fits, on a system of any width.
  ASSERT_GE(KeyTree::maxSize(), std::size_t{1} << 24);
  // On a 32-bit system the nodes of the longest list outgrow what a vector
  // can hold: one item more must be exhausted memory, not std::length_error.
  const std::size_t tooLong = KeyTree::maxSize() + 1;
  if (tooLong > (std::size_t{64} << 20)) {
    GTEST_SKIP() << "the shortest list too long for the tree here has " << tooLong
                 << " items, more than this test builds";
  }
  const std::vector<std::int32_t> prices(tooLong, 1);
  KeyTree tree;
  EXPECT_THROW(tree.reset(prices), std::bad_alloc);
}

}  // namespace
