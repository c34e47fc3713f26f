#include "key_tree.h"

namespace planner {

void KeyTree::reset(const std::vector<std::int32_t>& prices) {
  leaves_ = 1;
  while (leaves_ < prices.size()) leaves_ *= 2;
  nodes_.assign(2 * leaves_, Node{0, kNone});
  for (std::size_t position = 0; position < prices.size(); ++position) {
    nodes_[leaves_ + position].minimumKey = prices[position];
  }
  for (std::size_t node = leaves_ - 1; node >= 1; --node) {
    nodes_[node] = combine(nodes_[2 * node], nodes_[2 * node + 1]);
  }
}

KeyTree::Node KeyTree::combine(const Node& lower, const Node& upper) {
  // Keys of the upper half count the owned prices of the lower half too.
  // Written so that it compiles without branches: the difference is formed
  // in unsigned arithmetic and only used when the upper half has a key.
  auto shifted = static_cast<std::int64_t>(static_cast<std::uint64_t>(upper.minimumKey) -
                                           static_cast<std::uint64_t>(lower.ownedTotal));
  shifted = upper.minimumKey == kNone ? kNone : shifted;
  return {lower.ownedTotal + upper.ownedTotal,
          shifted < lower.minimumKey ? shifted : lower.minimumKey};
}

void KeyTree::setOwned(std::size_t position, std::int32_t price) {
  setLeaf(leaves_ + position, {price, kNone});
}

void KeyTree::setUnowned(std::size_t position, std::int32_t price) {
  setLeaf(leaves_ + position, {0, price});
}

void KeyTree::setLeaf(std::size_t node, Node value) {
  // The new value of each node on the way up is carried in registers; only
  // the siblings are read, and no read waits for a write just made.
  nodes_[node] = value;
  for (; node > 1; node >>= 1) {
    const Node sibling = nodes_[node ^ 1];
    const bool upperHalf = node & 1;
    const Node lower = upperHalf ? sibling : value;
    const Node upper = upperHalf ? value : sibling;
    value = combine(lower, upper);
    nodes_[node >> 1] = value;
  }
}

KeyTree::Found KeyTree::highestAtMost(std::int64_t bound) const {
  if (nodes_[1].minimumKey > bound) return {npos, 0};
  // `relative` is the bound counted from the start of the node's range: the
  // bound plus the owned prices below that start.
  std::int64_t relative = bound;
  std::size_t node = 1;
  while (node < leaves_) {
    std::int64_t lowerOwned = nodes_[2 * node].ownedTotal;
    const bool upperHalf = nodes_[2 * node + 1].minimumKey <= relative + lowerOwned;
    relative += upperHalf ? lowerOwned : 0;
    node = 2 * node + (upperHalf ? 1 : 0);
  }
  return {node - leaves_, nodes_[node].minimumKey - (relative - bound)};
}

}  // namespace planner
