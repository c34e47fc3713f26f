#include "key_tree.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using planner::KeyTree;

/// The same operations on a plain array.
struct PlainKeys {
  std::vector<std::int64_t> key;
  std::vector<bool> active;

  KeyTree::Found highestAtMost(std::size_t limit, std::int64_t bound) const {
    for (std::size_t k = std::min(limit, key.size()); k-- > 0;) {
      if (active[k] && key[k] <= bound) return {k, key[k]};
    }
    return {KeyTree::npos, 0};
  }
};

TEST(KeyTreeTest, AgreesWithAPlainArray) {
  std::mt19937_64 random(11);
  for (std::size_t size : {1u, 2u, 3u, 5u, 8u, 33u, 200u}) {
    std::vector<std::int32_t> initial(size);
    for (auto& key : initial) key = static_cast<std::int32_t>(random() % 2001) - 1000;
    KeyTree tree;
    tree.reset(initial);
    PlainKeys plain{{initial.begin(), initial.end()}, std::vector<bool>(size, true)};
    for (int step = 0; step < 5000; ++step) {
      std::size_t position = random() % size;
      std::int64_t amount = static_cast<std::int64_t>(random() % 2001) - 1000;
      switch (random() % 3) {
        case 0:
          tree.addAbove(position, amount);
          for (std::size_t k = position + 1; k < size; ++k) plain.key[k] += amount;
          break;
        case 1:
          tree.activate(position, amount);
          plain.key[position] = amount;
          plain.active[position] = true;
          break;
        default:
          tree.deactivate(position);
          plain.active[position] = false;
          break;
      }
      std::size_t limit = random() % (size + 1);
      std::int64_t bound = static_cast<std::int64_t>(random() % 4001) - 2000;
      KeyTree::Found got = tree.highestAtMost(limit, bound);
      KeyTree::Found want = plain.highestAtMost(limit, bound);
      ASSERT_EQ(got.position, want.position) << "size " << size << " step " << step;
      if (want.position != KeyTree::npos) {
        ASSERT_EQ(got.key, want.key);
      }
    }
  }
}

}  // namespace
