#include "key_tree.h"

#include <new>

namespace planner {

void KeyTree::reset(const std::vector<std::int32_t>& prices) {
  if (prices.size() > kMaxSize) throw std::bad_alloc();
  leaves_ = 1;
  while (leaves_ < prices.size()) leaves_ *= 2;
  nodes_.assign(2 * leaves_, Node{0, kNone});
  for (std::size_t position = 0; position < prices.size(); ++position) {
    nodes_[leaves_ + position].minimumKey = prices[position];
  }
  for (std::size_t node = leaves_; node-- > 1;) {
    nodes_[node] = combine(nodes_[2 * node], nodes_[2 * node + 1]);
  }
}

}  // namespace planner
