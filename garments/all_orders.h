// Every dressing order, found level by level: at level L the mode holds every
// admissible partial sequence of L garments with the garments that may take
// position L, writes them all as a trace, and extends all of them by one
// position at once, copying a sequence once for every further candidate.
// After the last level every complete sequence is written on a line.
//
// The number of sequences grows like N factorial, so a record is kept as
// small as it can be: a count byte and N garment bytes. The first L bytes are
// the filled positions, the next ones the candidates (`nextGarments`): the
// candidates are never placed yet, so both fit into N bytes together. Which
// garments are `placed` is read off the filled positions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "garment_tables.h"
#include "output_writer.h"
#include "sequence_arena.h"

namespace garments {

/// A set of garment numbers, 0 to kMaxGarments - 1.
struct GarmentSet {
  std::uint64_t words[2] = {0, 0};

  void add(int g) { words[g >> 6] |= std::uint64_t{1} << (g & 63); }
  bool has(int g) const { return (words[g >> 6] >> (g & 63)) & 1; }
  bool isSubsetOf(const GarmentSet& other) const {
    return (words[0] & ~other.words[0]) == 0 && (words[1] & ~other.words[1]) == 0;
  }
};

/// One record of `sequences`, seen in place.
class PartialSequence {
 public:
  explicit PartialSequence(std::uint8_t* bytes) : bytes_(bytes) {}

  /// The garments of the filled positions, then those of the candidates.
  std::uint8_t* sequence() const { return bytes_ + 1; }
  /// The candidates for position `level`.
  std::uint8_t* nextGarments(int level) const { return bytes_ + 1 + level; }
  int nextCount() const { return bytes_[0]; }
  void setNextCount(int count) { bytes_[0] = static_cast<std::uint8_t>(count); }
  /// The garments of positions 0 to `filled` - 1.
  GarmentSet placed(int filled) const;

 private:
  std::uint8_t* bytes_;
};

class AllOrders {
 public:
  AllOrders(const GarmentTables& tables, console::OutputWriter& out);

  /// Runs the mode from its one start record to the final listing. With a
  /// cycle, the records run out of candidates at one level; the mode ends
  /// after that level's trace, since no order is complete.
  void write();

 private:
  /// Writes the "loop: " heading and one line per record; returns the sum of
  /// all candidate counts, or 0 when some record has no candidate left.
  std::size_t writeTrace();
  /// Fills position `level` of every record, appending a copy for every
  /// candidate but the last. `total` is the number of records afterwards.
  void extend(std::size_t total);
  /// Appends to the candidates of `record` (whose position `level` is now
  /// filled) the successors of that garment that have become free to go.
  void addFreedSuccessors(PartialSequence record);
  void writeFinalListing();

  template <std::size_t kSlot>
  std::size_t writeTraceLines();
  template <std::size_t kSlot>
  void writeFinalLines();

  const GarmentTables& tables_;
  console::OutputWriter& out_;
  int garmentCount_;
  /// The records, in the order that all output follows.
  SequenceArena sequences;
  /// The position being filled.
  int level = 0;

  /// Every garment's successors without repeats, first occurrence kept: a
  /// second copy of a pair never adds a candidate the first did not.
  std::vector<std::vector<std::uint8_t>> distinctSuccessors_;
  /// Every garment's predecessors as a set.
  std::vector<GarmentSet> predecessorSets_;

  /// Every name followed by its blank, each in a slot of slotSize_ bytes so
  /// that short names are copied with one fixed-size move.
  std::vector<char> nameSlots_;
  std::vector<std::uint32_t> nameLengths_;
  std::size_t slotSize_ = 0;
  /// Room a line may need, the over-long last copy included.
  std::size_t maxLineBytes_ = 0;
};

}  // namespace garments
