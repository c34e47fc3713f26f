// The partial sequences of one level of the all-orders mode held whole, as
// long as they fit into a fixed budget: the level algorithm run as written,
// every record extended in place and copied once for every further
// candidate. Levels never shrink, so once the next level would not fit, none
// after it would, and the walk (all_orders.cpp) takes over from the last
// level held.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "order_lines.h"
#include "platform.h"
#include "precedence.h"

namespace garments {

/// The garments among the `count` at `garments`, as a set.
inline GarmentSet setOf(const Candidate* garments, int count) {
  std::uint64_t low = 0, high = 0;
  for (int j = 0; j < count; ++j) {
    // The words are chosen without a branch: the garments are as random as
    // the sequences.
    const std::uint64_t g = garments[j];
    const std::uint64_t bit = std::uint64_t{1} << (g & 63);
    const std::uint64_t inHigh = 0 - ((g >> 6) & 1);
    low |= bit & ~inHigh;
    high |= bit & inHigh;
  }
  GarmentSet set;
  set.words[0] = low;
  set.words[1] = high;
  return set;
}

/// One record of a stored level, seen in place: the only code that knows
/// how a record's 1 + N bytes are laid out. Byte 0 is the number of
/// candidates; bytes 1 to N hold every garment once: first the filled
/// positions, then the candidates in reverse list order (the last one
/// first), then the garments that are neither, in no order. Every garment
/// is held as a Candidate, its kFreesOthers flag included.
///
/// The reverse order makes the extension cheap: the last candidate already
/// stands where the next position goes, and a copy that takes candidate k
/// instead differs from its original only in two bytes that trade places.
/// The garments not yet placed are the bytes after the filled positions, so
/// whether a garment is free to go next is read off the shorter of the two
/// parts: near the end of a sequence, where most records are, a few bytes.
class PartialSequence {
 public:
  /// The record at `bytes`, whose first `filled` positions are filled, in a
  /// mode of `garmentCount` garments.
  PartialSequence(std::uint8_t* bytes, int filled, int garmentCount)
      : bytes_(bytes),
        filled_(static_cast<std::uint8_t>(filled)),
        garmentCount_(static_cast<std::uint8_t>(garmentCount)) {}

  /// The record's bytes.
  const std::uint8_t* bytes() const { return bytes_; }
  int filled() const { return filled_; }
  /// The filled positions, in order.
  const Candidate* garments() const { return bytes_ + 1; }
  /// The garment at `position`. REQUIRES: position < filled().
  Candidate garment(int position) const { return bytes_[1 + position]; }
  int candidateCount() const { return bytes_[0]; }
  /// Candidate k, in list order. REQUIRES: k < candidateCount().
  Candidate candidate(int k) const { return bytes_[filled_ + candidateCount() - k]; }
  /// The garment after the candidates, when it is the only one neither
  /// placed nor a candidate. REQUIRES: filled() + candidateCount() == N - 1.
  Candidate onlyBlocked() const {
    assert(filled_ + candidateCount() == garmentCount_ - 1);
    return bytes_[garmentCount_];
  }

  /// What tells whether a garment is free to go next: the placed garments,
  /// or those not yet placed, whichever are fewer.
  struct Placement {
    GarmentSet set;
    bool isPlaced;
    /// Whether all predecessors of `garment`, as `precedence` has them, are
    /// placed.
    bool frees(const Precedence& precedence, Candidate garment) const {
      const GarmentSet& predecessors =
          precedence.predecessorSets[static_cast<std::size_t>(garmentOf(garment))];
      return isPlaced ? predecessors.isSubsetOf(set) : !predecessors.intersects(set);
    }
  };
  Placement placement() const {
    const int rest = garmentCount_ - filled_;
    if (filled_ <= rest) return {setOf(bytes_ + 1, filled_), true};
    return {setOf(bytes_ + 1 + filled_, rest), false};
  }

  /// Fills the next position with candidate k and removes it from the
  /// candidates, its place in the list taken by the last candidate.
  /// REQUIRES: k < candidateCount().
  void take(int k) {
    std::uint8_t* next = bytes_ + 1 + filled_;
    const int count = candidateCount();
    assert(k < count);
    const std::uint8_t taken = next[count - 1 - k];
    next[count - 1 - k] = next[0];
    next[0] = taken;
    bytes_[0] = static_cast<std::uint8_t>(count - 1);
    ++filled_;
  }

  /// Makes `garment`, one of those neither placed nor a candidate, the last
  /// candidate. REQUIRES: it is one of those (asserted in checked builds).
  void addCandidate(Candidate garment) {
    const int count = candidateCount();
    std::uint8_t* next = bytes_ + 1 + filled_;
    std::uint8_t* blocked = next + count;
    std::uint8_t* end = bytes_ + 1 + garmentCount_;
    std::uint8_t* at = std::find(blocked, end, garment);
    assert(at != end);
    // The end of the list is the front of the candidates; the garment the
    // candidates move over takes the place of the one added.
    *at = *blocked;
    std::memmove(next + 1, next, static_cast<std::size_t>(count));
    next[0] = garment;
    bytes_[0] = static_cast<std::uint8_t>(count + 1);
  }

 private:
  // Small enough to be passed in registers: a view passed in memory made
  // every extension wait for its reload (20 % of the levels held whole).
  std::uint8_t* bytes_;
  std::uint8_t filled_;
  std::uint8_t garmentCount_;
};

/// Copies the record of `size` bytes at `from` to `to` a block at a time:
/// past a record there is room for that, and nothing there is kept. A record
/// shorter than a block may be copied to just behind itself, so that a
/// block's source and destination overlap: each block is loaded whole before
/// it is stored, which memcpy between the two places would not promise.
constexpr std::size_t kRecordCopyBlock = 16;
inline void copyRecord(std::uint8_t* to, const std::uint8_t* from, std::size_t size) {
  for (std::size_t offset = 0; offset < size; offset += kRecordCopyBlock) {
    std::uint8_t block[kRecordCopyBlock];
    std::memcpy(block, from + offset, kRecordCopyBlock);
    std::memcpy(to + offset, block, kRecordCopyBlock);
  }
}

/// Adds the successors that placing `placed`, the last filled position of
/// `record`, frees to its candidates. REQUIRES: `placed` has successors.
void addFreedSuccessors(const Precedence& precedence, PartialSequence record, Candidate placed);

/// One step of the level algorithm: fills the next position of `record`
/// with candidate k and adds the successors that frees to its candidates.
inline void takeCandidate(const Precedence& precedence, PartialSequence& record, int k) {
  const Candidate taken = record.candidate(k);
  record.take(k);
  if (taken & kFreesOthers) addFreedSuccessors(precedence, record, taken);
}

class StoredLevel {
 public:
  /// Level 0, the start sequence alone. The records of a level may take up
  /// to `budget` bytes, but the start sequence is held whatever the budget.
  StoredLevel(const Precedence& precedence, std::size_t budget);
  StoredLevel(const StoredLevel&) = delete;
  StoredLevel& operator=(const StoredLevel&) = delete;

  /// The level held: the number of filled positions of every record.
  int level() const { return level_; }
  std::size_t size() const { return size_; }
  /// The bytes of a record.
  std::size_t recordSize() const { return recordSize_; }

  /// Whether a level of `records` records fits into the budget.
  bool fits(std::uint64_t records) const { return records <= maxRecords_; }

  /// Makes the next level, of `total` records (the candidates of this one
  /// summed), when it fits into the budget and its memory can be had;
  /// otherwise returns false and keeps this level as it is.
  /// REQUIRES: every record has a candidate, and level() < N - 1.
  bool extend(std::size_t total);

  /// Gives the records' memory back; the level holds none after.
  void release() {
    chunks_.clear();
    size_ = capacity_ = 0;
  }

  /// Calls `visit(record)` for every record, in order.
  template <class Visit>
  void forEach(Visit visit) const {
    std::size_t left = size_;
    for (const Chunk& chunk : chunks_) {
      std::uint8_t* bytes = chunk.bytes.get();
      const std::size_t records = std::min(left, chunk.records);
      for (std::size_t i = 0; i < records; ++i, bytes += recordSize_)
        visit(PartialSequence(bytes, level_, garmentCount_));
      left -= records;
      if (left == 0) break;
    }
  }

 private:
  class Appender;

  /// Records never move: they are held in chunks, each one allocation. The
  /// first is small, so that a small input takes little memory; each after
  /// it is kMaxChunkBytes, one huge page, aligned and marked as one where the
  /// system has them: millions of records then cost a few hundred page
  /// faults instead of thousands (and a thousand records one fault, not the
  /// four hundred of chunks that doubled up to a huge page: 14 garments at
  /// density 0.15, 63 MB of output, 24 ms into /dev/null against 21 ms).
  struct Free {
    void operator()(std::uint8_t* memory) const { console::platform::freeAligned(memory); }
  };
  struct Chunk {
    std::unique_ptr<std::uint8_t[], Free> bytes;
    std::size_t records;
  };

  /// Allocates chunks for `count` records in all; false when the budget or
  /// the memory runs out, with the records held unchanged. A chunk's pages
  /// that no record reaches are never touched, so they take no memory.
  bool reserve(std::size_t count);

  static constexpr std::size_t kMinChunkBytes = std::size_t{4} << 10;
  static constexpr std::size_t kMaxChunkBytes = std::size_t{2} << 20;
  /// Bytes behind the last record of a chunk that a copy's whole blocks may
  /// use.
  static constexpr std::size_t kCopyBlock = kRecordCopyBlock;

  const Precedence& precedence_;
  int garmentCount_;
  std::size_t recordSize_;
  /// The most records the budget holds.
  std::size_t maxRecords_;
  int level_ = 0;
  std::size_t size_ = 0;
  /// The records the chunks hold in all.
  std::size_t capacity_ = 0;
  std::vector<Chunk> chunks_;
};

}  // namespace garments
