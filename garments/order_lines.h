// The lines of the all-orders mode as bytes: how a garment is held while the
// mode works (a Candidate), how its name is moved into a line (the name table
// and its slots), and how lines go into the output (the line sink). This is
// the one place that knows the layout; the stored levels and the walk only
// say which names a line holds.
#pragma once

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "garment_tables.h"
#include "line_reader.h"
#include "marked_line.h"
#include "output_writer.h"

namespace garments {

/// Marks a function of the mode's inner loops that is to be inlined into
/// its caller whatever the compiler's limits: the loops of the walk nest
/// deep, and a call for every step or line made the mode 30 % slower.
#define kInlined __attribute__((always_inline))

/// A garment as the mode holds it: its number, plus kFreesOthers when it has
/// successors, so that a step tells without a lookup whether placing the
/// garment can free another (without the flag the mode took 16 % longer into
/// /dev/null, 8 % through a pipe: 10 garments, GCC 12). The name table has an
/// entry for both forms.
using Candidate = std::uint8_t;
constexpr Candidate kFreesOthers = 0x80;
static_assert(kMaxGarments <= kFreesOthers);
inline int garmentOf(Candidate candidate) { return candidate & (kFreesOthers - 1); }

/// The name entries: every candidate, with and without kFreesOthers, and an
/// empty entry after them.
constexpr std::size_t kNameEntries = 2 * std::size_t{kFreesOthers} + 1;

/// The names of all garments, each with its blank, for building lines by
/// moves of one size. Entry e, at e * (width + 8), is a slot of `width`
/// bytes holding a name and its blank, padded with blanks, followed by the
/// length of name and blank in 8 bytes. The width is 8, 16 or 32, the
/// smallest that holds the longest name and its blank; then kWidth is that
/// width and every name is one move of a whole slot. Longer names take the
/// general path, kWidth 0: slots as wide as the longest name and its blank,
/// copied at each name's own length.
///
/// The slack: putting a name moves a whole slot but advances the cursor only
/// by the name's length, so it may write up to a slot's width past the end
/// of the line; what follows overwrites it, and the room for it must be there.
///
/// With slots of 8 or 16 bytes there are also pair slots: the names of two
/// garments with their blanks in a slot twice as wide, found from the two
/// bytes of the garments as they stand in a record (pairIndex), so that a
/// run of garments is one move for every two names. Putting a name costs a
/// handful of instructions, and a line's names are most of its cost: a move
/// a pair made 18 garments at density 0.25 15 % faster into /dev/null.
///
/// The table is held as plain values, not read through the object that owns
/// it: bytes written through a cursor may alias any object in memory, and
/// values in registers cannot be clobbered by them, so nothing is reloaded
/// between two names.
template <std::size_t kWidth>
struct NameSlots {
  const char* entries;
  std::size_t width;

  static constexpr bool kHasPairs = kWidth == 8 || kWidth == 16;
  /// A pair slot: the two names in 2 * kWidth bytes, then the length of
  /// both with their blanks in 8 bytes, padded to a power of two.
  static constexpr std::size_t kPairSlot = 4 * kWidth;
  /// Where the pair slots start: after the entries, in the same block, so
  /// that the slots stay two values (a third made every walk slower).
  static constexpr std::size_t kPairsAt = (kNameEntries * (kWidth + 8) + 63) / 64 * 64;

  char* put(char* out, int entry) const {
    const std::size_t slotWidth = kWidth != 0 ? kWidth : width;
    const char* slot = entries + static_cast<std::size_t>(entry) * (slotWidth + 8);
    std::uint64_t length;
    std::memcpy(&length, slot + slotWidth, 8);
    std::memcpy(out, slot, kWidth != 0 ? kWidth : length);
    return out + length;
  }

  /// Puts the names of the `count` garments at `garments`, two at a time
  /// where there are pair slots.
  kInlined char* putRun(char* out, const Candidate* garments, int count) const {
    int j = 0;
    if constexpr (kHasPairs) {
      // The start of the pair slots held apart: folded into each slot's
      // offset, it made GCC reckon that in 16 bits and widen it (18
      // garments at density 0.25: 0.379 s against 0.367 s).
      const char* pairs = entries + kPairsAt;
      for (; j + 1 < count; j += 2) out = putPair(out, pairs, garments + j);
      return j < count ? put(out, garments[j]) : out;
    } else {
      for (; j < count; ++j) out = put(out, garments[j]);
      return out;
    }
  }

  /// Puts the names of entries `first` and `second`: two garments, or the
  /// empty entry and then an entry.
  kInlined char* putTwo(char* out, int first, int second) const {
    if constexpr (kHasPairs) {
      constexpr int kEmpty = static_cast<int>(kNameEntries - 1);
      if (first != kEmpty) {
        assert(first < kEmpty && second < kEmpty);
        const Candidate two[2] = {static_cast<Candidate>(first), static_cast<Candidate>(second)};
        return putPair(out, entries + kPairsAt, two);
      }
    }
    return put(put(out, first), second);
  }

  /// Puts the names of the two garments at `two` from their pair slot, of
  /// the slots that start at `pairs`. REQUIRES: kHasPairs.
  kInlined static char* putPair(char* out, const char* pairs, const Candidate* two) {
    static_assert(kHasPairs);
    const char* slot = pairs + pairIndex(two) * kPairSlot;
    std::uint64_t length;
    std::memcpy(&length, slot + 2 * kWidth, 8);
    std::memcpy(out, slot, 2 * kWidth);
    return out + length;
  }

  /// The pair slot of the two garments at `two`: their bytes read as one
  /// number, in the machine's byte order, without kFreesOthers.
  static std::size_t pairIndex(const Candidate* two) {
    std::uint16_t bytes;
    std::memcpy(&bytes, two, 2);
    return std::size_t{bytes} & kPairMask;
  }
  static constexpr std::size_t kPairMask = 0x0101 * std::size_t{kFreesOthers - 1};
};

/// The names of the filled positions are copied into a line in blocks of
/// this size, which may read and write up to a block less a byte past them.
constexpr std::size_t kTextBlock = 32;

/// How far past the end of what it writes a move may write: a block of text,
/// or a whole name slot or pair slot, which is at most as wide (wider names
/// are copied at their own length).
constexpr std::size_t kSlack = kTextBlock;
static_assert(2 * 16 <= kSlack);

/// The most bytes of all names with their blanks: a names line gives one
/// more than its length at most, when its last name has no blank.
constexpr std::size_t kMaxNameBytes = console::LineReader::kMaxLine + 1;

/// The name slots of a run's garments: an entry for every candidate, with
/// and without kFreesOthers, and an empty entry.
class NameTable {
 public:
  explicit NameTable(const std::vector<std::string>& names) {
    std::size_t longest = 0;
    for (const std::string& name : names) {
      longest = std::max(longest, name.size() + 1);
      allNames_ += name.size() + 1;
    }
    width_ = longest <= 8 ? 8 : longest <= 16 ? 16 : longest <= 32 ? 32 : longest;
    const std::size_t entrySize = width_ + 8;
    std::size_t bytes = kNameEntries * entrySize;
    if (width_ == 8) bytes = pairsEnd<8>(names.size());
    if (width_ == 16) bytes = pairsEnd<16>(names.size());
    // Only the entries and the pair slots of the garments are filled.
    entries_.reset(new char[bytes]);
    std::memset(entries_.get(), ' ', kNameEntries * entrySize);
    for (std::size_t g = 0; g < names.size(); ++g) {
      for (std::size_t entry : {g, g + kFreesOthers}) {
        char* slot = entries_.get() + entry * entrySize;
        std::memcpy(slot, names[g].data(), names[g].size());
        const std::uint64_t length = names[g].size() + 1;
        std::memcpy(slot + width_, &length, 8);
      }
    }
    const std::uint64_t none = 0;
    std::memcpy(entries_.get() + kEmptyEntry * entrySize + width_, &none, 8);
    if (width_ == 8) makePairs<8>(names);
    if (width_ == 16) makePairs<16>(names);
  }

  /// The entry after those of the candidates: no name and no blank.
  static constexpr std::size_t kEmptyEntry = kNameEntries - 1;

  /// The bytes of all names with their blanks: no line holds more names.
  std::size_t allNames() const { return allNames_; }

  /// The most bytes a line of the mode takes, with the slack of its moves:
  /// every garment at most once, " + " and the marker.
  std::size_t maxLineBytes() const { return allNames_ + 3 + kLineMarker.size() + kSlack; }

  /// Calls `run(slots)` with the NameSlots of the table's width, so that
  /// every name is a move of a constant size.
  template <class Run>
  void withSlots(Run run) const {
    const char* entries = entries_.get();
    switch (width_) {
      case 8:
        return run(NameSlots<8>{entries, width_});
      case 16:
        return run(NameSlots<16>{entries, width_});
      case 32:
        return run(NameSlots<32>{entries, width_});
      default:
        return run(NameSlots<0>{entries, width_});
    }
  }

 private:
  /// The end of the pair slots of `garments` garments. Pair slots are found
  /// by the bytes of two garment numbers, so most of them are slots of no
  /// pair: those are left untouched, and take no memory (128 garments: 1 MiB
  /// reserved, half of it filled).
  template <std::size_t kWidth>
  static std::size_t pairsEnd(std::size_t garments) {
    using Slots = NameSlots<kWidth>;
    const Candidate last = static_cast<Candidate>(garments == 0 ? 0 : garments - 1);
    const Candidate lastTwo[2] = {last, last};
    return Slots::kPairsAt + (Slots::pairIndex(lastTwo) + 1) * Slots::kPairSlot;
  }

  /// Fills the pair slot of every two garments.
  template <std::size_t kWidth>
  void makePairs(const std::vector<std::string>& names) {
    using Slots = NameSlots<kWidth>;
    for (std::size_t a = 0; a < names.size(); ++a) {
      for (std::size_t b = 0; b < names.size(); ++b) {
        const Candidate two[2] = {static_cast<Candidate>(a), static_cast<Candidate>(b)};
        char* slot = entries_.get() + Slots::kPairsAt + Slots::pairIndex(two) * Slots::kPairSlot;
        std::memset(slot, ' ', 2 * kWidth);
        std::memcpy(slot, names[a].data(), names[a].size());
        std::memcpy(slot + names[a].size() + 1, names[b].data(), names[b].size());
        const std::uint64_t length = names[a].size() + names[b].size() + 2;
        std::memcpy(slot + 2 * kWidth, &length, 8);
      }
    }
  }

  /// The entries, then the pair slots.
  std::unique_ptr<char[]> entries_;
  std::size_t width_ = 0;
  std::size_t allNames_ = 0;
};

inline char* putText(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

/// Copies the `length` bytes at `text` in whole blocks.
inline char* copyText(char* out, const char* text, std::size_t length) {
  for (std::size_t at = 0; at < length; at += kTextBlock)
    std::memcpy(out + at, text + at, kTextBlock);
  return out + length;
}

/// Writes the heading of the trace of `level`.
inline void writeLevelHeading(console::OutputWriter& out, int level) {
  out.write("loop: ");
  out.writeInt(level);
  out.write(kLineMarker);
  writeMarkedLine(out, "  current sequences and next arrays: ");
}

/// What stands between the filled positions of a trace line and its
/// candidates.
constexpr std::string_view kCandidatesMark = " + ";

/// Lines go straight into the output buffer, one bounds check a line, after
/// it, no call: a cursor asked for room before each line instead made 10
/// garments into /dev/null 18 to 32 % slower (GCC 12). When the buffer is
/// nearly full, whole units of it go out (OutputWriter::flushWhole: a file
/// takes whole pages for less) and the rest, less than a line, stays.
class LineSink {
 public:
  /// REQUIRES: `out` holds more than twice `maxLineBytes`.
  LineSink(console::OutputWriter& out, std::size_t maxLineBytes)
      : out_(out),
        maxLineBytes_(maxLineBytes),
        unit_(std::bit_floor(out.capacity() - maxLineBytes)) {
    assert(2 * maxLineBytes < out.capacity());
  }

  void open() {
    // Short of room for a line (after a level's heading), whole units go
    // out first, as from lineEndsAt: a flush of all that is held would
    // leave the file's later writes off their page boundaries.
    if (out_.room() < maxLineBytes_) out_.flushWhole(unit_);
    begin_ = next_ = out_.reserve(maxLineBytes_);
    last_ = begin_ + (out_.room() - maxLineBytes_);
  }
  /// Where the next line goes.
  char* next() const { return next_; }
  /// Takes the line that ends at `end`. The room is checked after the line,
  /// for the next one: a line never takes more than the room left before it.
  kInlined void lineEndsAt(char* end) {
    next_ = end;
    if (next_ > last_) {
      close();
      out_.flushWhole(unit_);
      open();
    }
  }
  void close() { out_.commit(static_cast<std::size_t>(next_ - begin_)); }

 private:
  console::OutputWriter& out_;
  std::size_t maxLineBytes_;
  /// The part of the buffer handed over at a time: the largest power of two
  /// that leaves room for a line (64 KiB with the program's buffer).
  std::size_t unit_;
  char* begin_ = nullptr;
  char* next_ = nullptr;
  /// Where the last line that surely fits may start.
  char* last_ = nullptr;
};

}  // namespace garments
