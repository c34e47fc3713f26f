// Every dressing order, level by level: at level L the mode writes a trace of
// every admissible partial sequence of L garments with the garments that may
// take position L, and after the last level every complete order on a line.
//
// Memory stays bounded however many orders there are: levels are held whole
// while they fit into a fixed budget (stored_levels.h), and the levels after
// the deepest one held are made again from it for each combination of halves
// they are written in, or walked from the start sequence where the
// sequences have many candidates (all_orders.cpp tells the order and the
// design).
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>

#include "garment_tables.h"
#include "output_writer.h"

namespace garments {

/// A set of garment numbers, 0 to kMaxGarments - 1.
struct GarmentSet {
  std::uint64_t words[2] = {0, 0};

  void add(int g) { words[g >> 6] |= std::uint64_t{1} << (g & 63); }
  void remove(int g) { words[g >> 6] &= ~(std::uint64_t{1} << (g & 63)); }
  bool has(int g) const { return (words[g >> 6] >> (g & 63)) & 1; }
  bool isEmpty() const { return (words[0] | words[1]) == 0; }
  bool intersects(const GarmentSet& other) const {
    return ((words[0] & other.words[0]) | (words[1] & other.words[1])) != 0;
  }
  bool isSubsetOf(const GarmentSet& other) const {
    return (words[0] & ~other.words[0]) == 0 && (words[1] & ~other.words[1]) == 0;
  }
};

class AllOrders {
 public:
  /// The least capacity of the output the mode writes into: more than its
  /// longest line with the slack of its moves.
  static constexpr std::size_t kMinOutputCapacity = 1024;

  /// The bytes the levels held whole (and the codes of the level after the
  /// last one held) may take: with the rest of the program, the mode stays
  /// within 64 MiB on every input. Levels held are the fastest way to write
  /// them, so the budget is as large as that bound allows (the figures are
  /// in bench/garments/run.sh's notes).
  static constexpr std::size_t kStoreBudget = std::size_t{58} << 20;

  /// REQUIRES: tables as a names line gives them (1 to kMaxGarments
  /// garments, whose names with a blank each take at most 256 bytes), and
  /// `out` holding at least kMinOutputCapacity bytes. `storeBudget` is
  /// kStoreBudget but in tests, which hand each level over to the walks in
  /// turn.
  AllOrders(const GarmentTables& tables, console::OutputWriter& out,
            std::size_t storeBudget = kStoreBudget)
      : tables_(tables), out_(out), storeBudget_(storeBudget) {
    assert(tables.garmentCount() >= 1 && tables.garmentCount() <= kMaxGarments);
    assert(out.capacity() >= kMinOutputCapacity);
  }

  /// Runs the mode from its one start sequence to the final listing. With a
  /// cycle, the sequences run out of candidates at one level; the mode ends
  /// after that level's trace, since no order is complete.
  /// Throws std::bad_alloc when memory runs out for the mode's small tables;
  /// memory refused to a level held whole only hands that level to the walk.
  void write();

 private:
  const GarmentTables& tables_;
  console::OutputWriter& out_;
  std::size_t storeBudget_;
};

}  // namespace garments
