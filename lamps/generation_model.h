// Test support: an independent 32-bit Mersenne Twister, written from its
// definition, and a plain rendering of generation on top of it, which the
// program's generation is checked against for any seed.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "play_model.h"

namespace lamps::testing {

class ReferenceMt19937 {
 public:
  explicit ReferenceMt19937(std::uint32_t seed) {
    state_[0] = seed;
    for (std::uint32_t i = 1; i < 624; ++i)
      state_[i] = 1812433253u * (state_[i - 1] ^ (state_[i - 1] >> 30)) + i;
  }
  std::uint32_t next() {
    if (index_ == 624) {
      for (int i = 0; i < 624; ++i) {
        std::uint32_t y = (state_[i] & 0x80000000u) | (state_[(i + 1) % 624] & 0x7fffffffu);
        state_[i] = state_[(i + 397) % 624] ^ (y >> 1) ^ ((y & 1) != 0 ? 0x9908b0dfu : 0);
      }
      index_ = 0;
    }
    std::uint32_t y = state_[index_++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9d2c5680u;
    y ^= (y << 15) & 0xefc60000u;
    return y ^ (y >> 18);
  }

 private:
  std::uint32_t state_[624];
  int index_ = 624;
};

/// Which states can be reached from state 0.
inline std::array<bool, 3> reachableStates(const Table& t) {
  std::array<bool, 3> seen{true, false, false};
  for (int round = 0; round < 3; ++round)
    for (int s = 0; s < 3; ++s)
      if (seen[s]) seen[t.next[s][0]] = seen[t.next[s][1]] = true;
  return seen;
}

/// Whether every state can be reached from state 0.
inline bool allReachable(const Table& t) {
  std::array<bool, 3> seen = reachableStates(t);
  return seen[1] && seen[2];
}

/// The automaton and start lamps the program draws from `seed`; `repair`
/// unless the first argument keeps unreachable states.
inline Table referenceGeneration(std::uint32_t seed, bool repair) {
  ReferenceMt19937 mt(seed);
  auto draw = [&](std::uint64_t n) { return static_cast<int>((mt.next() * n) >> 32); };
  Table t;
  std::vector<int> kindsLeft{0, 1, 2};
  for (int s = 0; s < 3; ++s) {
    int j = draw(kindsLeft.size());
    t.kind[s] = kindsLeft[j];
    kindsLeft[j] = kindsLeft.back();
    kindsLeft.pop_back();
    t.next[s][0] = draw(3);
    t.next[s][1] = draw(3);
  }
  if (repair) {
    auto seen = reachableStates(t);
    if (!seen[1] && !seen[2]) {
      int x = draw(2);
      t.next[0][x] = 1 + draw(2);
      seen = reachableStates(t);
    }
    if (!seen[1] || !seen[2]) {
      int u = seen[1] ? 2 : 1;
      int v = 3 - u;
      if (draw(1000) >= 500) {
        t.next[v][draw(2)] = u;
      } else if (t.next[u][0] == v || t.next[u][1] == v ||
                 (t.next[0][0] == v && t.next[0][1] == v)) {
        t.next[0][draw(2)] = u;
      } else {
        t.next[0][t.next[0][0] == v ? 1 : 0] = u;
      }
    }
  }
  for (int lamp = 0; lamp < 3; ++lamp) t.startLamps[lamp] = draw(1000) < 500 ? 'X' : 'O';
  return t;
}

}  // namespace lamps::testing
