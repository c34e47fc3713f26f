// Finds the next purchase of a month without looking at every position.
//
// An unowned item k can be paid at the scan position when its price is at
// most the cash plus the prices of the owned items below k, that is when its
// key, the price less the prices of the owned items below k, is at most the
// cash. A segment tree over the positions keeps, per node, the owned prices
// of its range and the smallest key of its unowned items counted from the
// start of the range. A change of ownership is one pass from its leaf to the
// root, and the highest qualifying position is one descent from the root.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace planner {

class KeyTree {
 public:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);
  /// The longest list the tree takes; reset() throws std::bad_alloc above it.
  static constexpr std::size_t kMaxSize = std::size_t{1} << 28;

  /// Positions 0 to prices.size() - 1, none of them owned.
  void reset(const std::vector<std::int32_t>& prices);
  void setOwned(std::size_t position, std::int32_t price) { setLeaf(position, {price, kNone}); }
  void setUnowned(std::size_t position, std::int32_t price) { setLeaf(position, {0, price}); }
  /// The highest unowned position whose key is at most `bound`, or npos.
  std::size_t highestAtMost(std::int64_t bound) const;

 private:
  /// The smallest key of a range without an unowned position. Not the
  /// largest value: sums move it by the owned prices of part of the list,
  /// and the headroom saves a test for it in every sum.
  /// REQUIRES: at most kMaxSize positions, so that all owned prices together
  /// (below 2^59) cannot bring it near a real key or bound (below 2^60).
  static constexpr std::int64_t kNone = std::int64_t{1} << 62;

  struct Node {
    /// The prices of the owned items of the range.
    std::int64_t ownedTotal;
    /// The least, over the unowned items of the range, of the price less the
    /// owned prices in the range below it; about kNone when all are owned.
    std::int64_t minimumKey;
  };

  static Node combine(const Node& lower, const Node& upper) {
    // Keys of the upper half count the owned prices of the lower half too.
    const std::int64_t shifted = upper.minimumKey - lower.ownedTotal;
    return {lower.ownedTotal + upper.ownedTotal,
            shifted < lower.minimumKey ? shifted : lower.minimumKey};
  }
  void setLeaf(std::size_t position, Node value);

  /// Number of leaves, a power of two; node 1 is the root, node i has the
  /// children 2i and 2i + 1, and position p is the leaf leaves_ + p.
  std::size_t leaves_ = 1;
  std::vector<Node> nodes_;
};

inline void KeyTree::setLeaf(std::size_t position, Node value) {
  // The new value of each node on the way up is carried in registers; only
  // the siblings are read, and no read waits for a write just made.
  std::size_t node = leaves_ + position;
  Node* const nodes = nodes_.data();
  nodes[node] = value;
  for (; node > 1; node >>= 1) {
    const Node sibling = nodes[node ^ 1];
    const bool upperHalf = node & 1;
    value = combine(upperHalf ? sibling : value, upperHalf ? value : sibling);
    nodes[node >> 1] = value;
  }
}

inline std::size_t KeyTree::highestAtMost(std::int64_t bound) const {
  if (nodes_[1].minimumKey > bound) return npos;
  // `relative` is the bound counted from the start of the node's range: the
  // bound plus the owned prices below that start.
  const Node* const nodes = nodes_.data();
  std::int64_t relative = bound;
  std::size_t node = 1;
  while (node < leaves_) {
    const std::int64_t lowerOwned = nodes[2 * node].ownedTotal;
    const bool upperHalf = nodes[2 * node + 1].minimumKey <= relative + lowerOwned;
    relative += upperHalf ? lowerOwned : 0;
    node = 2 * node + (upperHalf ? 1 : 0);
  }
  return node - leaves_;
}

}  // namespace planner
