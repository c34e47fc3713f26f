/*
 * Sizes the levels of the bit set bottom up: 4097 positions get 65, 2 and 1 words, all zero.
 */
#include "owned_set.h"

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

}  // namespace planner
