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
/// The table is held as plain values, not read through the object that owns
/// it: bytes written through a cursor may alias any object in memory, and
/// values in registers cannot be clobbered by them, so nothing is reloaded
/// between two names.
template <std::size_t kWidth>
struct NameSlots {
  const char* entries;
  std::size_t width;

  char* put(char* out, int entry) const {
    const std::size_t slotWidth = kWidth != 0 ? kWidth : width;
    const char* slot = entries + static_cast<std::size_t>(entry) * (slotWidth + 8);
    std::uint64_t length;
    std::memcpy(&length, slot + slotWidth, 8);
    std::memcpy(out, slot, kWidth != 0 ? kWidth : length);
    return out + length;
  }
};

/// The names of the filled positions are copied into a line in blocks of
/// this size, which may read and write up to a block less a byte past them.
constexpr std::size_t kTextBlock = 32;

/// How far past the end of what it writes a move may write: a block of text,
/// or a whole name slot, which is at most as wide (wider names are copied at
/// their own length).
constexpr std::size_t kSlack = kTextBlock;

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
    entries_.assign((kEmptyEntry + 1) * entrySize, ' ');
    for (std::size_t g = 0; g < names.size(); ++g) {
      for (std::size_t entry : {g, g + kFreesOthers}) {
        char* slot = entries_.data() + entry * entrySize;
        std::memcpy(slot, names[g].data(), names[g].size());
        const std::uint64_t length = names[g].size() + 1;
        std::memcpy(slot + width_, &length, 8);
      }
    }
    const std::uint64_t none = 0;
    std::memcpy(entries_.data() + kEmptyEntry * entrySize + width_, &none, 8);
  }

  /// The entry after those of the candidates: no name and no blank.
  static constexpr std::size_t kEmptyEntry = 2 * std::size_t{kFreesOthers};

  /// The bytes of all names with their blanks: no line holds more names.
  std::size_t allNames() const { return allNames_; }

  /// The most bytes a line of the mode takes, with the slack of its moves:
  /// every garment at most once, " + " and the marker.
  std::size_t maxLineBytes() const { return allNames_ + 3 + kLineMarker.size() + kSlack; }

  /// Calls `run(slots)` with the NameSlots of the table's width, so that
  /// every name is a move of a constant size.
  template <class Run>
  void withSlots(Run run) const {
    const char* entries = entries_.data();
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
  std::vector<char> entries_;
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
