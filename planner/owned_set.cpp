#include "owned_set.h"

#include <bit>

namespace planner {

void OwnedSet::reset(std::size_t size) {
  levels_.clear();
  std::size_t bits = size;
  do {
    std::size_t words = (bits + 63) / 64;
    if (words == 0) words = 1;
    levels_.emplace_back(words, 0);
    bits = words;
  } while (bits > 1);
}

std::size_t OwnedSet::findNext(std::size_t from) const { return findNextAt(0, from); }

std::size_t OwnedSet::findNextAt(std::size_t level, std::size_t from) const {
  const std::vector<std::uint64_t>& words = levels_[level];
  std::size_t index = from >> 6;
  if (index >= words.size()) return npos;
  std::uint64_t word = words[index] & (~std::uint64_t{0} << (from & 63));
  if (word == 0) {
    if (level + 1 == levels_.size()) return npos;
    index = findNextAt(level + 1, index + 1);
    if (index == npos) return npos;
    word = words[index];
  }
  return (index << 6) + static_cast<std::size_t>(std::countr_zero(word));
}

}  // namespace planner
