#include "owned_set.h"

#include <bit>

namespace planner {

void OwnedSet::reset(std::size_t size) {
  levels_ = 0;
  std::size_t total = 0;
  std::size_t bits = size;
  do {
    std::size_t words = (bits + 63) / 64;
    if (words == 0) words = 1;
    levelStart_[levels_++] = total;
    total += words;
    bits = words;
  } while (bits > 1);
  levelStart_[levels_] = total;
  words_.assign(total, 0);
}

std::size_t OwnedSet::findNext(std::size_t from) const { return findNextAt(0, from); }

std::size_t OwnedSet::findNextAt(std::size_t level, std::size_t from) const {
  const std::uint64_t* const words = words_.data() + levelStart_[level];
  const std::size_t count = levelStart_[level + 1] - levelStart_[level];
  std::size_t index = from >> 6;
  if (index >= count) return npos;
  std::uint64_t word = words[index] & (~std::uint64_t{0} << (from & 63));
  if (word == 0) {
    if (level + 1 == levels_) return npos;
    index = findNextAt(level + 1, index + 1);
    if (index == npos) return npos;
    word = words[index];
  }
  return (index << 6) + static_cast<std::size_t>(std::countr_zero(word));
}

}  // namespace planner
