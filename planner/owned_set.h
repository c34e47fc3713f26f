// A set of positions 0..n-1 kept as bits, with a summary bit for every word
// of the level below, so that the lowest member is found in a few word reads
// however sparse the set is.
#pragma once

#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace planner {

class OwnedSet {
 public:
  /// Makes the set empty, for positions 0 to `size` - 1.
  void reset(std::size_t size);
  /// REQUIRES: position < the size given to reset().
  void insert(std::size_t position) {
    assert((position >> 6) < levelStart_[1]);
    // Level 0 starts the array; the levels above change only when a word
    // of it stops being zero.
    std::uint64_t& word = words_[position >> 6];
    const bool wasEmpty = word == 0;
    word |= std::uint64_t{1} << (position & 63);
    if (wasEmpty) insertAbove(position >> 6);
  }
  /// Removes the lowest member and returns it. A sell walk takes the lowest
  /// members one after the other, and they mostly sit in the first word:
  /// that case skips the descent.
  /// REQUIRES: the set is not empty.
  std::size_t takeLowest() {
    assert(!isEmpty());
    std::uint64_t* const words = words_.data();
    const std::uint64_t first = words[0];
    if (first != 0) [[likely]] {
      const std::uint64_t rest = first & (first - 1);
      words[0] = rest;
      if (rest == 0) eraseAbove(0);
      return static_cast<std::size_t>(std::countr_zero(first));
    }
    const std::size_t position = lowest();
    erase(position);
    return position;
  }

 private:
  /// Removes a member.
  void erase(std::size_t position) {
    std::uint64_t& word = words_[position >> 6];
    word &= ~(std::uint64_t{1} << (position & 63));
    if (word == 0) eraseAbove(position >> 6);
  }
  /// Whether the set has no member: its top word is zero.
  bool isEmpty() const { return levels_ == 0 || words_[levelStart_[levels_ - 1]] == 0; }
  /// The lowest member. REQUIRES: the set is not empty.
  std::size_t lowest() const {
    const std::uint64_t* const words = words_.data();
    std::size_t index = 0;
    for (std::size_t level = levels_; level-- > 0;) {
      index = (index << 6) +
              static_cast<std::size_t>(std::countr_zero(words[levelStart_[level] + index]));
    }
    return index;
  }
  /// Sets the summary bits above word `index` of level 0, which stopped
  /// being zero.
  void insertAbove(std::size_t index) {
    std::uint64_t* const words = words_.data();
    for (std::size_t level = 1; level < levels_; ++level) {
      std::uint64_t& word = words[levelStart_[level] + (index >> 6)];
      const bool wasEmpty = word == 0;
      word |= std::uint64_t{1} << (index & 63);
      if (!wasEmpty) return;
      index >>= 6;
    }
  }
  /// Clears the summary bits above word `index` of level 0, which became
  /// zero.
  void eraseAbove(std::size_t index) {
    std::uint64_t* const words = words_.data();
    for (std::size_t level = 1; level < levels_; ++level) {
      std::uint64_t& word = words[levelStart_[level] + (index >> 6)];
      word &= ~(std::uint64_t{1} << (index & 63));
      if (word != 0) return;
      index >>= 6;
    }
  }

  /// Enough levels for any size: 64^11 exceeds every std::size_t.
  static constexpr std::size_t kMaxLevels = 11;

  /// All levels in one array, level l from levelStart_[l] on: level 0 holds
  /// one bit per position; a bit of level l + 1 is set when the matching word
  /// of level l is not zero. The top level is one word.
  std::vector<std::uint64_t> words_;
  std::size_t levelStart_[kMaxLevels + 1] = {};
  /// Number of levels, at least 1.
  std::size_t levels_ = 0;
};

}  // namespace planner
