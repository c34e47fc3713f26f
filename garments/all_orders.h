// Every dressing order, found level by level: at level L the mode holds every
// admissible partial sequence of L garments with the garments that may take
// position L, writes them all as a trace, and extends all of them by one
// position at once, copying a sequence once for every further candidate.
// After the last level every complete sequence is written on a line.
//
// The number of sequences grows like N factorial, so a record is kept as
// small as it can be: a count byte and N garment bytes (see PartialSequence).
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

/// One record of `sequences`, seen in place: the only code that knows how a
/// record's 1 + N bytes are laid out. Byte 0 is the number of candidates;
/// bytes 1 to `filled` are the filled positions of `sequence`; behind them
/// stand the candidates (`nextGarments`) in reverse list order, the last one
/// first. A garment is never placed and a candidate at once, so filled
/// positions and candidates fit into the N bytes together. The text's zeros
/// past the filled positions are not kept, and its `placed` flags are read
/// off the filled positions.
///
/// The reverse order makes the extension cheap: the last candidate already
/// stands where position `filled` goes, and a copy that takes candidate k
/// instead differs from its original only in two bytes that trade places.
class PartialSequence {
 public:
  /// A view of the record at `bytes`, whose first `filled` positions are
  /// filled, in a mode of `garmentCount` garments.
  PartialSequence(std::uint8_t* bytes, int filled, int garmentCount)
      : bytes_(bytes), filled_(filled), garmentCount_(garmentCount) {}

  /// Makes the record at `bytes` the start record: nothing filled, no
  /// candidates.
  static PartialSequence startAt(std::uint8_t* bytes, int garmentCount);

  /// How many positions are filled.
  int filled() const { return filled_; }
  /// The garment at `position` of `sequence`. REQUIRES: position < filled().
  int garment(int position) const { return bytes_[1 + position]; }
  int candidateCount() const { return bytes_[0]; }
  /// Entry k of `nextGarments`, in list order. REQUIRES: k < candidateCount().
  int candidate(int k) const { return bytes_[filled_ + candidateCount() - k]; }
  /// The garments of the filled positions.
  GarmentSet placed() const;

  /// Fills the next position with candidate k and removes it from the
  /// candidates, its place in the list taken by the last candidate.
  /// REQUIRES: k < candidateCount().
  void take(int k);
  /// Appends `garment` to the candidates.
  /// REQUIRES: `garment` is neither placed nor a candidate already, so that
  /// filled positions and candidates stay at most N (asserted in debug and
  /// sanitizer builds).
  void addCandidate(int garment);

 private:
  bool holds(int garment) const;

  std::uint8_t* bytes_;
  int filled_;
  /// N, the bound of the record that addCandidate checks.
  [[maybe_unused]] int garmentCount_;
};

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
  /// Adds to the candidates of `record`, whose last filled position has just
  /// been filled, the successors of that garment that have become free to go.
  void addFreedSuccessors(PartialSequence record);
  void writeFinalListing();

  /// Assembles one line per record with `line(out, record)`, which returns
  /// the end of what it wrote, straight into the output buffer.
  template <class Line>
  void writeLines(Line& line);
  /// Calls `run(line)` with a `Line<NameSlots<width>>` for the slot width of
  /// this mode's names, so that every name is a move of a constant size.
  template <template <class> class Line, class Run>
  void withNameSlots(Run run) const;

  const GarmentTables& tables_;
  console::OutputWriter& out_;
  int garmentCount_;
  /// The records, in the order that all output follows; each is a record of
  /// PartialSequence's bytes, not three arrays of its own.
  SequenceArena sequences;
  /// The position being filled.
  int level = 0;

  /// Every garment's successors without repeats, first occurrence kept: a
  /// second copy of a pair never adds a candidate the first did not.
  std::vector<std::vector<std::uint8_t>> distinctSuccessors_;
  /// Every garment's predecessors as a set.
  std::vector<GarmentSet> predecessorSets_;

  /// The name table, laid out as NameSlots (in all_orders.cpp) says.
  std::vector<char> nameEntries_;
  std::size_t slotWidth_ = 0;
  /// Room a line may need: its names, " + ", the marker, and the slack a
  /// move of a whole slot needs past the line's end.
  std::size_t maxLineBytes_ = 0;
};

}  // namespace garments
