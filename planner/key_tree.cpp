#include "key_tree.h"

#include <algorithm>

namespace planner {

void KeyTree::reset(const std::vector<std::int32_t>& keys) {
  leaves_ = 1;
  while (leaves_ < keys.size()) leaves_ *= 2;
  minimum_.assign(2 * leaves_, kNone);
  added_.assign(leaves_, 0);
  std::copy(keys.begin(), keys.end(), minimum_.begin() + static_cast<std::ptrdiff_t>(leaves_));
  for (std::size_t node = leaves_ - 1; node >= 1; --node) pullUp(node);
}

void KeyTree::apply(std::size_t node, std::int64_t amount) {
  if (node < leaves_) added_[node] += amount;
  if (minimum_[node] != kNone) minimum_[node] += amount;
}

void KeyTree::pullUp(std::size_t node) {
  std::int64_t lower = std::min(minimum_[2 * node], minimum_[2 * node + 1]);
  minimum_[node] = lower == kNone ? kNone : lower + added_[node];
}

void KeyTree::addAbove(std::size_t position, std::int64_t amount) {
  if (position + 1 >= leaves_) return;
  // The suffix is covered by the right siblings along the path of its first
  // leaf; everything else that changes lies on that path.
  std::size_t first = position + 1 + leaves_;
  std::size_t left = first;
  std::size_t right = 2 * leaves_;
  while (left < right) {
    if (left & 1) apply(left++, amount);
    if (right & 1) apply(--right, amount);
    left >>= 1;
    right >>= 1;
  }
  for (std::size_t node = first >> 1; node >= 1; node >>= 1) pullUp(node);
}

void KeyTree::activate(std::size_t position, std::int64_t key) {
  std::size_t leaf = position + leaves_;
  std::int64_t above = 0;
  for (std::size_t node = leaf >> 1; node >= 1; node >>= 1) above += added_[node];
  minimum_[leaf] = key - above;
  for (std::size_t node = leaf >> 1; node >= 1; node >>= 1) pullUp(node);
}

void KeyTree::deactivate(std::size_t position) {
  std::size_t leaf = position + leaves_;
  minimum_[leaf] = kNone;
  for (std::size_t node = leaf >> 1; node >= 1; node >>= 1) pullUp(node);
}

KeyTree::Found KeyTree::highestAtMost(std::size_t limit, std::int64_t bound) const {
  return descend(1, 0, leaves_, limit, bound, 0);
}

KeyTree::Found KeyTree::descend(std::size_t node, std::size_t first, std::size_t width,
                                std::size_t limit, std::int64_t bound, std::int64_t above) const {
  if (first >= limit || minimum_[node] == kNone || minimum_[node] + above > bound) {
    return {npos, 0};
  }
  if (width == 1) return {first, minimum_[node] + above};
  above += added_[node];
  std::size_t half = width / 2;
  Found found = descend(2 * node + 1, first + half, half, limit, bound, above);
  if (found.position != npos) return found;
  return descend(2 * node, first, half, limit, bound, above);
}

}  // namespace planner
