// Finds the next purchase of a month without looking at every position, at a
// cost that follows the position found or changed rather than the length of
// the list.
//
// An unowned item k can be paid at the scan position when its price is at
// most the cash plus the prices of the owned items below k, that is when its
// key, the price less the prices of the owned items below k, is at most the
// cash. The positions are cut into blocks of doubling size, {0}, {1}, {2, 3},
// {4..7}, ..., each a segment tree that keeps, per node, the owned prices of
// its range and the smallest key of its unowned items counted from the start
// of the range. A chain of suffix nodes joins the blocks: suffix j covers
// block j and everything above it, and suffix 0 covers the whole list. A
// position p lies about log2(p) levels deep in its block and log2(p) links
// down the chain, so a change of ownership at p, or a descent that ends at p,
// costs O(log p): the low positions, which a plan touches most, are the
// cheapest.
//
// Invariant, at every search: each block's nodes combine their children, and
// each suffix j of the chain is the combination of block j and suffix j + 1.
// Ownership changes only through buy(), which restores it before returning.
#pragma once

#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <vector>

namespace planner {

class KeyTree {
 public:
  static constexpr std::size_t kNoPosition = static_cast<std::size_t>(-1);
  /// The longest list the tree takes anywhere.
  static constexpr std::size_t kMaxSize = std::size_t{1} << 28;

  /// The longest list the tree takes here: kMaxSize, or fewer items where
  /// the address space cannot hold the nodes of so many (above 2^25 items on
  /// a 32-bit system).
  static std::size_t maxSize();

  /// Positions 0 to prices.size() - 1, none of them owned. Throws
  /// std::bad_alloc, as memory exhausted, for a list longer than maxSize().
  void reset(const std::vector<std::int32_t>& prices);
  /// A purchase and the sales that pay for it: `position` becomes owned and
  /// the positions from `salesBegin` to `salesEnd` unowned.
  /// REQUIRES: `position` is unowned, the sales are owned and below it, and
  /// `prices` holds the list given to reset().
  void buy(std::size_t position, const std::int32_t* prices, const std::size_t* salesBegin,
           const std::size_t* salesEnd);
  /// The highest unowned position whose key is at most `bound`, or kNoPosition.
  std::size_t highestAtMost(std::int64_t bound) const;

 private:
  /// The smallest key of a range without an unowned position. Not the
  /// largest value: the sums below move it by the owned prices of a part of
  /// the list, which keeps it far above every real key and bound (both are
  /// below 2^60 in size for lists of up to kMaxSize items) and saves a test
  /// for it in every sum.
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

  // Layout in nodes_: block 0 is position 0 alone, block j >= 1 holds the
  // positions 2^(j-1) to 2^j - 1. The nodes of block j sit at base(j) + r for
  // r from 1 to twice its size less one, node r having the children 2r and
  // 2r + 1; its leaves are r = size + offset, which makes the leaf of any
  // position p >= 1 the node r = p, and that of position 0 the node r = 1.
  // Node base(j) itself (r = 0) is unused. The suffixes have an array of
  // their own, chain_, a few cache lines that every search and refresh
  // walks.
  //
  // Block j starts near 2^j, shifted by j cache lines: at the powers of two
  // alone, the roots of all blocks would fall into the same few sets of
  // every cache level, and a refresh, which visits them all, would find them
  // evicted by each other.
  static std::size_t blockOf(std::size_t position) {
    return static_cast<std::size_t>(std::bit_width(position));
  }
  /// The blocks of a list of `size` items.
  static std::size_t blocksFor(std::size_t size) { return size == 0 ? 1 : blockOf(size - 1) + 1; }
  // From a table: a shift by a variable count costs the compiler a move
  // into a fixed register besides the shift, and these are on every path.
  // Its entries run to the blocks of the longest list and one more, where
  // the nodes end; their values fit a std::size_t of any width.
  static constexpr std::size_t kBlocks = std::bit_width(kMaxSize - 1) + 2;
  static_assert(kBlocks <= std::numeric_limits<std::size_t>::digits);
  /// Nodes in a cache line of 64 bytes.
  static constexpr std::size_t kSkew = 4;
  static constexpr std::array<std::size_t, kBlocks> kBase = [] {
    std::array<std::size_t, kBlocks> table{};
    for (std::size_t block = 0; block < kBlocks; ++block) {
      table[block] = ((std::size_t{1} << block) & ~std::size_t{1}) + kSkew * block;
    }
    return table;
  }();
  static std::size_t base(std::size_t block) { return kBase[block]; }
  static constexpr std::array<std::size_t, kBlocks> kBlockSize = [] {
    std::array<std::size_t, kBlocks> table{};
    for (std::size_t block = 0; block < kBlocks; ++block) {
      table[block] = block == 0 ? 1 : std::size_t{1} << (block - 1);
    }
    return table;
  }();
  static std::size_t blockSize(std::size_t block) { return kBlockSize[block]; }
  /// The node r of a position's leaf within its block: r = position, but
  /// node 1 for position 0.
  static std::size_t leafOf(std::size_t position) { return position + (position == 0 ? 1 : 0); }

  /// Blocks the search for the highest qualifying block tests one by one
  /// before it takes doubling steps.
  static constexpr std::size_t kStepped = 4;

  /// The highest block whose suffix holds a key within the bound, given as
  /// `target`: the bound plus all owned prices. Suffix 0 must qualify.
  std::size_t highestQualifyingBlock(std::int64_t target) const;
  /// Sets a leaf and brings its block up to date, but not the chain;
  /// returns the block's root.
  Node updateBlock(std::size_t position, Node value);
  /// Brings the suffixes of `block` and below up to date, given the block's
  /// root.
  void refreshChain(std::size_t block, Node root);
  /// Whether the chain holds what the invariant says; for assertions.
  bool chainIsCurrent() const;
  /// Whether `position` is owned: its leaf holds no key. For assertions.
  bool isOwned(std::size_t position) const {
    return nodes_[base(blockOf(position)) + leafOf(position)].minimumKey == kNone;
  }

  /// Number of blocks; the last one may be padded with positions that hold
  /// no item.
  std::size_t blocks_ = 1;
  std::vector<Node> nodes_;
  /// Suffix j at index j, and past the last block a suffix of nothing, so
  /// that the refresh of the last block needs no test.
  std::vector<Node> chain_;
};

inline KeyTree::Node KeyTree::updateBlock(std::size_t position, Node value) {
  const std::size_t block = blockOf(position);
  const std::size_t start = base(block);
  // The new value of each node on the way up is carried in registers; only
  // the siblings are read, and no read waits for a write just made.
  std::size_t node = leafOf(position);
  Node* const nodes = nodes_.data() + start;
  nodes[node] = value;
  for (; node > 1; node >>= 1) {
    const Node sibling = nodes[node ^ 1];
    const bool upperHalf = node & 1;
    value = combine(upperHalf ? sibling : value, upperHalf ? value : sibling);
    nodes[node >> 1] = value;
  }
  return value;
}

inline void KeyTree::buy(std::size_t position, const std::int32_t* prices,
                         const std::size_t* salesBegin, const std::size_t* salesEnd) {
  // The sales bring only their own blocks up to date: they lie below the
  // purchase, so the refresh of the chain from the purchase's block down,
  // with its new root at hand, covers theirs too.
  assert(blockOf(position) < blocks_ && !isOwned(position));
  for (const std::size_t* sale = salesBegin; sale != salesEnd; ++sale) {
    assert(*sale < position && isOwned(*sale));
    updateBlock(*sale, {0, prices[*sale]});
  }
  refreshChain(blockOf(position), updateBlock(position, {prices[position], kNone}));
  assert(chainIsCurrent());
}

inline void KeyTree::refreshChain(std::size_t block, Node root) {
  const Node* const nodes = nodes_.data();
  Node* const chain = chain_.data();
  Node value = combine(root, chain[block + 1]);
  chain[block] = value;
  while (block > 0) {
    --block;
    value = combine(nodes[base(block) + 1], value);
    chain[block] = value;
  }
}

inline std::size_t KeyTree::highestQualifyingBlock(std::int64_t target) const {
  // With the owned prices below a suffix added back, the least keys of the
  // suffixes grow with the block (each suffix is part of the one before), so
  // the blocks whose suffix qualifies are 0 to some k: found step by step
  // over the first few blocks, which a plan reaches most, then by doubling
  // steps and halving back, in O(log k) tests in all. The owned prices below
  // suffix j are all owned prices less the suffix's.
  const Node* const chain = chain_.data();
  auto qualifies = [chain, target](std::size_t block) {
    const Node& suffix = chain[block];
    return suffix.minimumKey + suffix.ownedTotal <= target;
  };
  assert(qualifies(0));
  std::size_t block = 0;
  const std::size_t steps = blocks_ - 1 < kStepped ? blocks_ - 1 : kStepped;
  for (; block < steps; ++block) {
    if (!qualifies(block + 1)) return block;
  }
  std::size_t beyond = blocks_;
  for (std::size_t step = 1; block + step < beyond; step *= 2) {
    if (!qualifies(block + step)) {
      beyond = block + step;
      break;
    }
    block += step;
  }
  while (beyond - block > 1) {
    const std::size_t middle = block + (beyond - block) / 2;
    if (qualifies(middle)) {
      block = middle;
    } else {
      beyond = middle;
    }
  }
  return block;
}

inline std::size_t KeyTree::highestAtMost(std::int64_t bound) const {
  const Node whole = chain_[0];
  if (whole.minimumKey > bound) return kNoPosition;
  const Node* const nodes = nodes_.data();
  // Up the chain first, to the highest block whose suffix qualifies, then
  // down that block's tree.
  const std::int64_t target = bound + whole.ownedTotal;
  const std::size_t block = highestQualifyingBlock(target);
  const std::size_t start = base(block);
  // `relative` is the bound counted from the start of the current range: the
  // bound plus the owned prices below that start.
  std::int64_t relative = target - chain_[block].ownedTotal;
  const std::size_t size = blockSize(block);
  std::size_t node = 1;
  while (node < size) {
    const std::int64_t lowerOwned = nodes[start + 2 * node].ownedTotal;
    const bool upperHalf = nodes[start + 2 * node + 1].minimumKey <= relative + lowerOwned;
    relative += upperHalf ? lowerOwned : 0;
    node = 2 * node + (upperHalf ? 1 : 0);
  }
  // Leaf r is position r, but for position 0 (see updateBlock).
  return node - (block == 0 ? 1 : 0);
}

}  // namespace planner
