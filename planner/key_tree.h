// Finds the next purchase of a month without looking at every position.
//
// An unowned item k can be paid at the scan position when its price is at
// most the cash plus the prices of the owned items below k, that is when its
// key, the price less the prices of the owned items below k, is at most the
// cash. A segment tree over the positions keeps, per node, the owned prices
// of its range and the smallest key of its unowned items counted from the
// start of the range; a change of ownership is one leaf-to-root pass, and the
// highest qualifying position is one descent from the root.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace planner {

class KeyTree {
 public:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  struct Found {
    std::size_t position;  ///< npos when nothing qualifies
    std::int64_t key;
  };

  /// Positions 0 to prices.size() - 1, none of them owned.
  void reset(const std::vector<std::int32_t>& prices);
  void setOwned(std::size_t position, std::int32_t price);
  void setUnowned(std::size_t position, std::int32_t price);
  /// The highest unowned position whose key is at most `bound`.
  Found highestAtMost(std::int64_t bound) const;

 private:
  /// The smallest key of a range without an unowned position.
  static constexpr std::int64_t kNone = std::numeric_limits<std::int64_t>::max();

  struct Node {
    /// The prices of the owned items of the range.
    std::int64_t ownedTotal;
    /// The least, over the unowned items of the range, of the price less the
    /// owned prices in the range below it; kNone when all are owned.
    std::int64_t minimumKey;
  };

  static Node combine(const Node& lower, const Node& upper);
  /// Stores `leaf` at `node` and brings its ancestors up to date.
  void setLeaf(std::size_t node, Node leaf);

  /// Number of leaves, a power of two; node 1 is the root, node i has the
  /// children 2i and 2i + 1, and leaf p is node leaves_ + p.
  std::size_t leaves_ = 1;
  std::vector<Node> nodes_;
};

}  // namespace planner
