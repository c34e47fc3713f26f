// Every dressing order, found level by level: at level L the mode holds every
// admissible partial sequence of L garments with the garments that may take
// position L, writes them all as a trace, and extends all of them by one
// position at once, copying a sequence once for every further candidate.
// After the last level every complete sequence is written on a line.
//
// The number of sequences grows like N factorial, so a record is kept as
// small as it can be: a count byte and N garment bytes. The first L bytes are
// the filled positions; behind them stand the candidates (`nextGarments`),
// which are never placed yet, so both fit into the N bytes together. Which
// garments are `placed` is read off the filled positions.
//
// The candidates are kept in reverse list order, the last one first. The
// extension gives a record its last candidate, which then already stands in
// position L, and the rest stay where they are; a copy that takes candidate k
// instead differs from its original only in that two bytes trade places.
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

  /// The garments of the filled positions, then the candidates reversed.
  std::uint8_t* sequence() const { return bytes_ + 1; }
  int nextCount() const { return bytes_[0]; }
  void setNextCount(int count) { bytes_[0] = static_cast<std::uint8_t>(count); }
  /// The garments of positions 0 to `filled` - 1.
  GarmentSet placed(int filled) const;

 private:
  std::uint8_t* bytes_;
};

/// The names with their blanks, ready to be moved into lines. For names of
/// up to 32 bytes `slotSize` is 8, 16 or 32, and the entry of garment g, at
/// g * (slotSize + 8), is slotSize bytes of text padded with blanks, then the
/// length in 8 bytes, so that a name is one fixed-size move. Longer names
/// have slots of `slotSize` bytes and their lengths in `lengths`.
/// With slots of 8 bytes and few garments, `pairs` holds every two names in
/// a row (entry of pair a b at (a << pairShift | b) * kPairEntry: 16 bytes of
/// text, then the length in 8 bytes); otherwise it is null.
struct NameSlots {
  const char* slots;
  const std::uint32_t* lengths;
  std::size_t slotSize;
  const char* pairs;
  int pairShift;
  /// With `pairs`: every name joined with " + " (entry 2g) and with the line
  /// marker (entry 2g + 1), entries laid out as in `pairs`.
  const char* endings;
  /// The length of every name with its blank when all are equal, else 0.
  std::size_t uniformLength;
};

/// The bytes of one entry of the pair table.
constexpr std::size_t kPairEntry = 32;
/// The most garments for which a pair table is built (32 KiB at most).
constexpr std::size_t kMaxPairedGarments = 32;

class AllOrders {
 public:
  /// REQUIRES: `out` holds at least 1 KiB, room for the longest line.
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
  /// Adds to the candidates of `record`, whose position `position` has just
  /// been filled, the successors of that garment that have become free to go.
  void addFreedSuccessors(PartialSequence record, int position);
  void writeFinalListing();

  /// Assembles one line per record with `line(out, record)`, which returns
  /// the end of what it wrote, straight into the output buffer.
  template <class Line>
  Line writeLines(Line line);
  NameSlots nameSlots() const;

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
  /// The garments that have successors at all.
  GarmentSet withSuccessors_;
  /// Every garment's predecessors as a set.
  std::vector<GarmentSet> predecessorSets_;

  std::vector<char> nameSlots_;
  std::vector<std::uint32_t> nameLengths_;
  std::size_t slotSize_ = 0;
  std::vector<char> namePairs_;
  std::vector<char> nameEndings_;
  int pairShift_ = 0;
  std::size_t uniformLength_ = 0;
  /// Room a line may need, the over-long last slot move included.
  std::size_t maxLineBytes_ = 0;
};

}  // namespace garments
