// Finds the next purchase of a month without looking at every position.
//
// An unowned item k can be paid at the scan position when its price is at
// most the cash plus the prices of the owned items below k, that is when its
// key, the price minus the prices of the owned items below k, is at most the
// cash. A change of ownership at j shifts the key of every position above j
// by the same amount, so the keys live in a segment tree with range-add, and
// the highest qualifying position below the scan position is one descent.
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

  /// Positions 0 to keys.size() - 1, all active, with these keys.
  void reset(const std::vector<std::int32_t>& keys);
  /// Adds `amount` to the key of every position above `position`.
  void addAbove(std::size_t position, std::int64_t amount);
  /// Makes `position` a candidate again, with key `key`.
  void activate(std::size_t position, std::int64_t key);
  /// Takes `position` out of the search.
  void deactivate(std::size_t position);
  /// The highest active position below `limit` whose key is at most `bound`.
  Found highestAtMost(std::size_t limit, std::int64_t bound) const;

 private:
  /// The minimum of a subtree without an active position.
  static constexpr std::int64_t kNone = std::numeric_limits<std::int64_t>::max();

  void apply(std::size_t node, std::int64_t amount);
  void pullUp(std::size_t node);
  Found descend(std::size_t node, std::size_t first, std::size_t width, std::size_t limit,
                std::int64_t bound, std::int64_t above) const;

  /// Number of leaves, a power of two.
  std::size_t leaves_ = 1;
  /// Per node: the smallest active key of its subtree, less the amounts added
  /// to its ancestors (kNone for a subtree without an active position).
  std::vector<std::int64_t> minimum_;
  /// Per inner node: the amount added to its whole subtree and not passed down.
  std::vector<std::int64_t> added_;
};

}  // namespace planner
