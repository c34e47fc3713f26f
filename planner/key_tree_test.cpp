#include "key_tree.h"

#include <gtest/gtest.h>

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
  return KeyTree::npos;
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
      ASSERT_EQ(tree.highestAtMost(bound), plainSearch(prices, owned, bound))
          << "size " << size << " step " << step << " bound " << bound;
    }
  }
}

}  // namespace
