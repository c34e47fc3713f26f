// Inputs for the benchmark of `garments --all`, made from fixed seeds so that
// every run and every machine times the same bytes:
//
//   garments_bench_shapes random N DENSITY SEED
//       N garments g0 to gN-1, taken in a random order; each garment goes on
//       after each garment earlier in that order with probability DENSITY.
//   garments_bench_shapes wide FREE CHAIN
//       FREE garments without pairs, then a chain of CHAIN garments, the
//       first of which goes on after every free one.
//   garments_bench_shapes list MIN_BYTES MAX_BYTES
//       The random shapes of a fixed grid (14 to 48 garments, densities 0.10
//       to 0.55, one seed each, drawn from N and the density) whose output
//       of `garments --all` takes MIN_BYTES to MAX_BYTES, a line each:
//       "N DENSITY SEED BYTES". Nothing is picked by how it times.
//
// The random numbers are the 32-bit outputs of std::mt19937, which the
// standard fixes bit for bit; the distributions of <random> are not fixed,
// so none is used.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

/// The seeds tried for each size and density, in a fixed order, until one
/// gives an output in the range asked for.
constexpr int kSeedsACell = 4;

struct Shape {
  int garments = 0;
  /// The pairs in the order they are written, first before second.
  std::vector<std::pair<int, int>> pairs;
};

Shape randomShape(int garments, double density, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<int> order(static_cast<std::size_t>(garments));
  for (int g = 0; g < garments; ++g) order[static_cast<std::size_t>(g)] = g;
  for (std::size_t i = order.size(); i > 1; --i) std::swap(order[i - 1], order[random() % i]);
  const auto threshold = static_cast<std::uint64_t>(density * 4294967296.0);
  Shape shape{garments, {}};
  for (std::size_t i = 0; i < order.size(); ++i)
    for (std::size_t j = i + 1; j < order.size(); ++j)
      if (random() < threshold) shape.pairs.push_back({order[i], order[j]});
  return shape;
}

Shape wideShape(int free, int chain) {
  Shape shape{free + chain, {}};
  for (int g = 0; g < free; ++g) shape.pairs.push_back({g, free});
  for (int g = free; g + 1 < free + chain; ++g) shape.pairs.push_back({g, g + 1});
  return shape;
}

void print(const Shape& shape) {
  for (int g = 0; g < shape.garments; ++g)
    std::printf(g + 1 < shape.garments ? "g%d " : "g%d\n", g);
  for (auto [first, second] : shape.pairs) std::printf("g%d g%d\n", first, second);
}

/// The bytes `garments --all` writes for an acyclic shape without repeated
/// pairs, or more than `cap` once it exceeds that. A partial sequence writes
/// a line at its level, and its candidates are the garments not placed whose
/// predecessors all are: a line depends on the set of its garments alone. So
/// the count goes level by level over those sets, each with the number of
/// sequences that hold it, not over every sequence.
std::uint64_t outputBytes(const Shape& shape, std::uint64_t cap) {
  const int garments = shape.garments;
  std::vector<std::uint64_t> predecessors(static_cast<std::size_t>(garments));
  for (auto [first, second] : shape.pairs)
    predecessors[static_cast<std::size_t>(second)] |= std::uint64_t{1} << first;
  std::vector<std::uint64_t> nameBytes;
  for (int g = 0; g < garments; ++g) nameBytes.push_back(std::to_string(g).size() + 2);
  auto bytesOf = [&](std::uint64_t set) {
    std::uint64_t bytes = 0;
    for (; set != 0; set &= set - 1)
      bytes += nameBytes[static_cast<std::size_t>(std::countr_zero(set))];
    return bytes;
  };
  // The marker ending every line: backslash, n, CR, LF.
  const std::uint64_t lineEnd = 4;

  std::uint64_t bytes = 0;
  std::unordered_map<std::uint64_t, std::uint64_t> level{{0, 1}}, next;
  for (int filled = 0; filled < garments && bytes <= cap; ++filled) {
    bytes += std::string_view("loop: ").size() + std::to_string(filled).size() + lineEnd;
    bytes += std::string_view("  current sequences and next arrays: ").size() + lineEnd;
    next.clear();
    for (auto [placed, sequences] : level) {
      std::uint64_t free = 0;
      for (int g = 0; g < garments; ++g)
        if (!(placed >> g & 1) && (predecessors[static_cast<std::size_t>(g)] & ~placed) == 0)
          free |= std::uint64_t{1} << g;
      const std::uint64_t line = bytesOf(placed) + 3 + bytesOf(free) + lineEnd;
      bytes += std::min(cap + 1, sequences) * line;
      for (; free != 0; free &= free - 1) {
        std::uint64_t& count = next[placed | (free & -free)];
        count = std::min(cap + 1, count + sequences);
      }
      if (bytes > cap) return cap + 1;
    }
    std::swap(level, next);
  }
  for (auto [placed, sequences] : level)
    bytes += std::min(cap + 1, sequences) * (bytesOf(placed) + lineEnd);
  return std::min(cap + 1, bytes);
}

int usage() {
  std::fputs(
      "usage: garments_bench_shapes random N DENSITY SEED | wide FREE CHAIN |"
      " list MIN_BYTES MAX_BYTES\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string what = argc > 1 ? argv[1] : "";
  if (what == "random" && argc == 5) {
    const int garments = std::atoi(argv[2]);
    if (garments < 1 || garments > 64) return usage();
    print(
        randomShape(garments, std::atof(argv[3]), static_cast<std::uint32_t>(std::atol(argv[4]))));
  } else if (what == "wide" && argc == 4) {
    const int free = std::atoi(argv[2]), chain = std::atoi(argv[3]);
    if (free < 1 || chain < 1 || free + chain > 128) return usage();
    print(wideShape(free, chain));
  } else if (what == "list" && argc == 4) {
    const std::uint64_t least = std::strtoull(argv[2], nullptr, 10);
    const std::uint64_t most = std::strtoull(argv[3], nullptr, 10);
    for (int garments = 14; garments <= 48; garments += 2) {
      for (int percent = 10; percent <= 55; percent += 5) {
        for (int attempt = 0; attempt < kSeedsACell; ++attempt) {
          const auto seed = static_cast<std::uint32_t>(garments * 1000 + percent * 10 + attempt);
          const Shape shape = randomShape(garments, percent / 100.0, seed);
          const std::uint64_t bytes = outputBytes(shape, most);
          if (bytes < least || bytes > most) continue;
          std::printf("%d %.2f %u %llu\n", garments, percent / 100.0, seed,
                      static_cast<unsigned long long>(bytes));
          break;
        }
      }
    }
  } else {
    return usage();
  }
  return 0;
}
