// Every dressing order, level by level: at level L the mode writes a trace of
// every admissible partial sequence of L garments with the garments that may
// take position L, and after the last level every complete order on a line.
//
// The partial sequences are not stored. The extension rule (every sequence
// takes its last candidate, then copies of every sequence take the others)
// fixes the order of a level recursively, so a level is walked instead: one
// sequence is held in place and changed step by step along the way, every
// step undone on the way back (all_orders.cpp tells the order and the walk).
// Memory does not grow with the number of orders: besides the one sequence,
// the walk keeps, level by level, which combinations of its paths hold a
// sequence, as runs of consecutive numbers.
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
  bool isSubsetOf(const GarmentSet& other) const {
    return (words[0] & ~other.words[0]) == 0 && (words[1] & ~other.words[1]) == 0;
  }
};

class AllOrders {
 public:
  /// The least capacity of the output the mode writes into: more than its
  /// longest line with the slack of its moves.
  static constexpr std::size_t kMinOutputCapacity = 1024;

  /// REQUIRES: tables as a names line gives them (1 to kMaxGarments
  /// garments, whose names with a blank each take at most 256 bytes), and
  /// `out` holding at least kMinOutputCapacity bytes.
  AllOrders(const GarmentTables& tables, console::OutputWriter& out) : tables_(tables), out_(out) {
    assert(tables.garmentCount() >= 1 && tables.garmentCount() <= kMaxGarments);
    assert(out.capacity() >= kMinOutputCapacity);
  }

  /// Runs the mode from its one start sequence to the final listing. With a
  /// cycle, the sequences run out of candidates at one level; the mode ends
  /// after that level's trace, since no order is complete.
  /// Throws std::bad_alloc when memory runs out.
  void write();

 private:
  const GarmentTables& tables_;
  console::OutputWriter& out_;
};

}  // namespace garments
