#include "key_tree.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using planner::KeyTree;

/// The highest unowned k whose price less the owned prices below k is at
/// most `bound`, found by looking at every position.
KeyTree::Found plainSearch(const std::vector<std::int32_t>& prices, const std::vector<bool>& owned,
                           std::int64_t bound) {
  std::int64_t ownedBelow = 0;
  for (std::size_t k = 0; k < prices.size(); ++k) ownedBelow += owned[k] ? prices[k] : 0;
  for (std::size_t k = prices.size(); k-- > 0;) {
    if (owned[k]) {
      ownedBelow -= prices[k];
    } else if (prices[k] - ownedBelow <= bound) {
      return {k, prices[k] - ownedBelow};
    }
  }
  return {KeyTree::npos, 0};
}

/// The tree's search for `bound` finds what the plain search finds.
void expectPlainSearchResult(KeyTree& tree, const std::vector<std::int32_t>& prices,
                             const std::vector<bool>& owned, std::int64_t bound) {
  KeyTree::Found got = tree.highestAtMost(bound);
  KeyTree::Found want = plainSearch(prices, owned, bound);
  ASSERT_EQ(got.position, want.position) << "bound " << bound;
  if (want.position != KeyTree::npos) {
    ASSERT_EQ(got.key, want.key);
  }
}

TEST(KeyTreeTest, FindsWhatAPlainSearchFinds) {
  std::mt19937_64 random(11);
  for (std::size_t size : {1u, 2u, 3u, 5u, 8u, 9u, 16u, 17u, 33u, 200u, 1500u}) {
    std::vector<std::int32_t> prices(size);
    for (auto& price : prices) price = static_cast<std::int32_t>(random() % 2001) - 1000;
    std::vector<bool> owned(size, false);
    KeyTree tree;
    tree.reset(prices);
    for (int step = 0; step < 5000; ++step) {
      std::size_t position = random() % size;
      owned[position] = !owned[position];
      if (owned[position]) {
        tree.setOwned(position, prices[position]);
      } else {
        tree.setUnowned(position, prices[position]);
      }
      std::int64_t bound = static_cast<std::int64_t>(random() % 4001) - 2000;
      ASSERT_NO_FATAL_FAILURE(expectPlainSearchResult(tree, prices, owned, bound))
          << "size " << size << " step " << step;
    }
  }
}

TEST(KeyTreeTest, SalesBelowAChangeAreCoveredByItsRefresh) {
  std::mt19937_64 random(13);
  for (std::size_t size : {2u, 3u, 9u, 17u, 200u, 1500u}) {
    std::vector<std::int32_t> prices(size);
    for (auto& price : prices) price = static_cast<std::int32_t>(random() % 2001) - 1000;
    std::vector<bool> owned(size, false);
    KeyTree tree;
    tree.reset(prices);
    for (int step = 0; step < 3000; ++step) {
      // A run of sales of owned items below `top`, then a change at `top`.
      const std::size_t top = 1 + random() % (size - 1);
      for (std::size_t position = 0; position < top; ++position) {
        if (owned[position] && random() % 2) {
          owned[position] = false;
          tree.setUnownedBelowNextChange(position, prices[position]);
        }
      }
      owned[top] = !owned[top];
      if (owned[top]) {
        tree.setOwned(top, prices[top]);
      } else {
        tree.setUnowned(top, prices[top]);
      }
      // Some owned items to sell in the next steps.
      for (int extra = 0; extra < 3; ++extra) {
        const std::size_t position = random() % size;
        if (!owned[position]) {
          owned[position] = true;
          tree.setOwned(position, prices[position]);
        }
      }
      std::int64_t bound = static_cast<std::int64_t>(random() % 4001) - 2000;
      ASSERT_NO_FATAL_FAILURE(expectPlainSearchResult(tree, prices, owned, bound))
          << "size " << size << " step " << step;
    }
  }
}

}  // namespace
