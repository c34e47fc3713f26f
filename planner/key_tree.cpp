#include "key_tree.h"

namespace planner {

std::size_t KeyTree::maxSize() {
  // The nodes of a list end where the block after its last would start.
  const std::size_t maxNodes = std::vector<Node>().max_size();
  std::size_t blocks = blocksFor(kMaxSize);
  while (base(blocks) > maxNodes) --blocks;
  // The longest list with that many blocks.
  return std::size_t{1} << (blocks - 1);
}

void KeyTree::reset(const std::vector<std::int32_t>& prices) {
  const std::size_t n = prices.size();
  if (n > maxSize()) throw std::bad_alloc();
  blocks_ = blocksFor(n);
  // Block blocks_ - 1 ends before where block blocks_ would start.
  nodes_.assign(base(blocks_), Node{0, kNone});
  chain_.assign(blocks_ + 1, Node{0, kNone});
  for (std::size_t position = 0; position < n; ++position) {
    nodes_[base(blockOf(position)) + leafOf(position)].minimumKey = prices[position];
  }
  for (std::size_t block = blocks_; block-- > 0;) {
    const std::size_t start = base(block);
    for (std::size_t node = blockSize(block); node-- > 1;) {
      nodes_[start + node] = combine(nodes_[start + 2 * node], nodes_[start + 2 * node + 1]);
    }
    chain_[block] = combine(nodes_[start + 1], chain_[block + 1]);
  }
}

bool KeyTree::chainIsCurrent() const {
  for (std::size_t block = 0; block < blocks_; ++block) {
    const Node expected = combine(nodes_[base(block) + 1], chain_[block + 1]);
    if (chain_[block].ownedTotal != expected.ownedTotal ||
        chain_[block].minimumKey != expected.minimumKey) {
      return false;
    }
  }
  return true;
}

}  // namespace planner
