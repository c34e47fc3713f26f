// A set of positions 0..n-1 kept as bits, with a summary bit for every word
// of the level below, so that the lowest member is found in a few word reads
// however sparse the set is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace planner {

class OwnedSet {
 public:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  /// Makes the set empty, for positions 0 to `size` - 1.
  void reset(std::size_t size);
  bool contains(std::size_t position) const {
    return (levels_[0][position >> 6] >> (position & 63)) & 1u;
  }
  void insert(std::size_t position);
  void erase(std::size_t position);
  /// The lowest member at `from` or above, or npos.
  std::size_t findNext(std::size_t from) const;

 private:
  std::size_t findNextAt(std::size_t level, std::size_t from) const;

  /// levels_[0] holds one bit per position; a bit of levels_[l + 1] is set
  /// when the matching word of levels_[l] is not zero. The top level is one
  /// word.
  std::vector<std::vector<std::uint64_t>> levels_;
};

}  // namespace planner
