#include "all_orders.h"

#include <algorithm>
#include <cstring>

#include "marked_line.h"

namespace garments {

namespace {

/// Copies the names of `count` garments with their blanks to `out`, going
/// forward from `garments` (kStep 1) or backward (kStep -1); returns the end.
/// With a slot size, whole slots are moved (what lies past a name is
/// overwritten by what follows); without one, the exact lengths.
///
/// The table is taken apart into plain values: bytes written through `out`
/// may alias any object in memory, and values in registers cannot be
/// clobbered by them, so nothing is reloaded between two names.
template <std::size_t kSlot, int kStep>
inline char* putNames(char* out, const std::uint8_t* garments, int count, NameSlots names) {
  if constexpr (kSlot != 0) {
    // One entry per name: kSlot bytes of text, then its length in 8 bytes.
    const char* const entries = names.slots;
    for (int j = 0; j < count; ++j, garments += kStep) {
      const char* entry = entries + *garments * (kSlot + 8);
      std::uint64_t length;
      std::memcpy(out, entry, kSlot);
      std::memcpy(&length, entry + kSlot, 8);
      out += length;
    }
  } else {
    const char* const slots = names.slots;
    const std::uint32_t* const lengths = names.lengths;
    const std::size_t slotSize = names.slotSize;
    for (int j = 0; j < count; ++j, garments += kStep) {
      const std::uint8_t g = *garments;
      std::memcpy(out, slots + g * slotSize, lengths[g]);
      out += lengths[g];
    }
  }
  return out;
}

/// What follows the names of a run: " + " after the filled positions, the
/// marker after the candidates or a complete order.
enum Ending { kPlus = 0, kMarker = 1 };

/// The paired form of a run of names and what follows it: two names at a
/// time, and an odd last name joined with the ending in one move.
/// With kUniform, all names are names.uniformLength long (blank included),
/// so no length is looked up and every move's place is known in advance.
template <int kStep, bool kUniform>
inline char* putPairedNames(char* out, const std::uint8_t* garments, int count, NameSlots names,
                            Ending ending) {
  const char* const pairs = names.pairs;
  const int shift = names.pairShift;
  const std::size_t uniform = names.uniformLength;
  for (; count >= 2; count -= 2, garments += 2 * kStep) {
    std::size_t pair = (std::size_t{garments[0]} << shift) | garments[kStep];
    const char* entry = pairs + pair * kPairEntry;
    std::memcpy(out, entry, 16);
    if constexpr (kUniform) {
      out += 2 * uniform;
    } else {
      std::uint64_t length;
      std::memcpy(&length, entry + 16, 8);
      out += length;
    }
  }
  if (count == 1) {
    const char* entry = names.endings + (2 * std::size_t{garments[0]} + ending) * kPairEntry;
    std::memcpy(out, entry, 16);
    if constexpr (kUniform) return out + uniform + (ending == kPlus ? 3 : 4);
    std::uint64_t length;
    std::memcpy(&length, entry + 16, 8);
    return out + length;
  }
  if (ending == kPlus) {
    std::memcpy(out, " + ", 4);  // with its NUL, overwritten next
    return out + 3;
  }
  std::memcpy(out, kLineMarker.data(), 4);
  return out + 4;
}

inline char* putMarker(char* out) {
  std::memcpy(out, kLineMarker.data(), kLineMarker.size());
  return out + kLineMarker.size();
}

/// How names are copied: one at a time, or in pairs, or in pairs of names
/// that all have one length.
enum class Copying { kSingle, kPaired, kUniform };

/// A trace line: the filled positions, " + ", the candidates in list order.
/// It also adds up the candidates, for the size of the next level.
template <std::size_t kSlot, Copying kCopying>
struct TraceLine {
  NameSlots names;
  int filled;
  std::size_t total = 0;
  bool exhausted = false;

  char* operator()(char* out, const std::uint8_t* record) {
    const int candidates = record[0];
    total += static_cast<std::size_t>(candidates);
    exhausted |= candidates == 0;
    const std::uint8_t* garments = record + 1;
    if constexpr (kCopying != Copying::kSingle) {
      constexpr bool kUniform = kCopying == Copying::kUniform;
      out = putPairedNames<1, kUniform>(out, garments, filled, names, kPlus);
      return putPairedNames<-1, kUniform>(out, garments + filled + candidates - 1, candidates,
                                          names, kMarker);
    }
    out = putNames<kSlot, 1>(out, garments, filled, names);
    std::memcpy(out, " + ", 3);
    out += 3;
    out = putNames<kSlot, -1>(out, garments + filled + candidates - 1, candidates, names);
    return putMarker(out);
  }
};

/// A line of the final listing: all positions.
template <std::size_t kSlot, Copying kCopying>
struct OrderLine {
  NameSlots names;
  int garmentCount;

  char* operator()(char* out, const std::uint8_t* record) {
    if constexpr (kCopying != Copying::kSingle)
      return putPairedNames<1, kCopying == Copying::kUniform>(out, record + 1, garmentCount, names,
                                                              kMarker);
    return putMarker(putNames<kSlot, 1>(out, record + 1, garmentCount, names));
  }
};

/// Calls `run(Line<slot size, copying>{...})` with the slot size and the way
/// of copying that fit `names` as constants, so that the moves are
/// fixed-size.
template <template <std::size_t, Copying> class Line, class Run, class... Fields>
auto withSlotSize(NameSlots names, Run run, Fields... fields) {
  switch (names.slotSize) {
    case 8:
      if (names.pairs == nullptr) return run(Line<8, Copying::kSingle>{names, fields...});
      if (names.uniformLength != 0) return run(Line<8, Copying::kUniform>{names, fields...});
      return run(Line<8, Copying::kPaired>{names, fields...});
    case 16:
      return run(Line<16, Copying::kSingle>{names, fields...});
    case 32:
      return run(Line<32, Copying::kSingle>{names, fields...});
    default:
      return run(Line<0, Copying::kSingle>{names, fields...});
  }
}

}  // namespace

GarmentSet PartialSequence::placed(int filled) const {
  GarmentSet set;
  for (int j = 0; j < filled; ++j) set.add(sequence()[j]);
  return set;
}

AllOrders::AllOrders(const GarmentTables& tables, console::OutputWriter& out)
    : tables_(tables),
      out_(out),
      garmentCount_(tables.garmentCount()),
      sequences(static_cast<std::size_t>(tables.garmentCount()) + 1) {
  std::size_t n = static_cast<std::size_t>(garmentCount_);
  distinctSuccessors_.resize(n);
  predecessorSets_.resize(n);
  for (std::size_t g = 0; g < n; ++g) {
    GarmentSet seen;
    for (int s : tables.successors[g]) {
      if (seen.has(s)) continue;
      seen.add(s);
      distinctSuccessors_[g].push_back(static_cast<std::uint8_t>(s));
    }
    if (!distinctSuccessors_[g].empty()) withSuccessors_.add(static_cast<int>(g));
    for (int p : tables.predecessors[g]) predecessorSets_[g].add(p);
  }

  std::size_t longest = 0;
  std::size_t allNames = 0;
  for (const std::string& name : tables.garmentNames) {
    longest = std::max(longest, name.size() + 1);
    allNames += name.size() + 1;
  }
  slotSize_ = longest <= 8 ? 8 : longest <= 16 ? 16 : longest <= 32 ? 32 : longest;
  // Short names get fixed slots with their length behind the text; others
  // a slot each and a separate length.
  const bool fixed = slotSize_ <= 32;
  const std::size_t entrySize = fixed ? slotSize_ + 8 : slotSize_;
  nameSlots_.assign(n * entrySize, ' ');
  nameLengths_.resize(n);
  for (std::size_t g = 0; g < n; ++g) {
    const std::string& name = tables.garmentNames[g];
    char* entry = nameSlots_.data() + g * entrySize;
    std::memcpy(entry, name.data(), name.size());
    nameLengths_[g] = static_cast<std::uint32_t>(name.size() + 1);
    if (fixed) {
      std::uint64_t length = name.size() + 1;
      std::memcpy(entry + slotSize_, &length, 8);
    }
  }
  // With few short names, a table of all pairs of names is small enough to
  // stay in the fastest cache.
  if (slotSize_ == 8 && n <= kMaxPairedGarments) {
    while ((std::size_t{1} << pairShift_) < n) ++pairShift_;
    namePairs_.assign((n << pairShift_) * kPairEntry, ' ');
    for (std::size_t a = 0; a < n; ++a) {
      for (std::size_t b = 0; b < n; ++b) {
        char* entry = namePairs_.data() + ((a << pairShift_) | b) * kPairEntry;
        std::memcpy(entry, nameSlots_.data() + a * (slotSize_ + 8), 8);
        std::memcpy(entry + nameLengths_[a], nameSlots_.data() + b * (slotSize_ + 8), 8);
        std::uint64_t length = nameLengths_[a] + nameLengths_[b];
        std::memcpy(entry + 16, &length, 8);
      }
    }
    // And every name joined with each ending.
    nameEndings_.assign(2 * n * kPairEntry, ' ');
    for (std::size_t g = 0; g < n; ++g) {
      for (std::string_view ending : {std::string_view(" + "), kLineMarker}) {
        char* entry = nameEndings_.data() + (2 * g + (ending == kLineMarker)) * kPairEntry;
        std::memcpy(entry, nameSlots_.data() + g * (slotSize_ + 8), 8);
        std::memcpy(entry + nameLengths_[g], ending.data(), ending.size());
        std::uint64_t length = nameLengths_[g] + ending.size();
        std::memcpy(entry + 16, &length, 8);
      }
    }
  }
  if (std::all_of(nameLengths_.begin(), nameLengths_.end(),
                  [&](std::uint32_t length) { return length == nameLengths_[0]; }))
    uniformLength_ = nameLengths_.empty() ? 0 : nameLengths_[0];
  // A line holds every garment at most once, " + " and the marker; the last
  // slot move may reach a slot's width past the line's end.
  maxLineBytes_ = allNames + 3 + kLineMarker.size() + std::max<std::size_t>(slotSize_, 32);
}

void AllOrders::write() {
  sequences.reserve(1);
  PartialSequence start(sequences.append());
  std::vector<std::uint8_t> first;
  for (int g = 0; g < garmentCount_; ++g)
    if (tables_.predecessors[static_cast<std::size_t>(g)].empty())
      first.push_back(static_cast<std::uint8_t>(g));
  std::reverse_copy(first.begin(), first.end(), start.sequence());
  start.setNextCount(static_cast<int>(first.size()));

  for (level = 0; level < garmentCount_; ++level) {
    std::size_t total = writeTrace();
    if (total == 0) return;
    if (level == garmentCount_ - 1) break;
    extend(total);
  }
  // At the last level every record has exactly one candidate left, and it
  // already stands in the last position: the records are the orders.
  writeFinalListing();
}

template <class Line>
Line AllOrders::writeLines(Line line) {
  // Lines go into a block of the output buffer that is handed back when it
  // is nearly full: one bounds check per line, no call.
  const std::size_t block = std::min<std::size_t>(out_.capacity(), std::size_t{1} << 16);
  const std::size_t recordSize = sequences.recordSize();
  const std::size_t maxLine = maxLineBytes_;
  char* begin = out_.reserve(block);
  char* next = begin;
  char* limit = begin + (block - maxLine);
  for (std::size_t index = 0, size = sequences.size(); index < size;) {
    const std::uint8_t* record = sequences.at(index);
    std::size_t run = std::min(size - index, sequences.runFrom(index));
    index += run;
    for (; run > 0; --run, record += recordSize) {
      if (next > limit) {
        out_.commit(static_cast<std::size_t>(next - begin));
        begin = next = out_.reserve(block);
        limit = begin + (block - maxLine);
      }
      next = line(next, record);
    }
  }
  out_.commit(static_cast<std::size_t>(next - begin));
  return line;
}

NameSlots AllOrders::nameSlots() const {
  return {nameSlots_.data(), nameLengths_.data(),
          slotSize_,         namePairs_.empty() ? nullptr : namePairs_.data(),
          pairShift_,        nameEndings_.data(),
          uniformLength_};
}

std::size_t AllOrders::writeTrace() {
  out_.write("loop: ");
  out_.writeInt(level);
  out_.write(kLineMarker);
  writeMarkedLine(out_, "  current sequences and next arrays: ");
  NameSlots names = nameSlots();
  return withSlotSize<TraceLine>(
      names,
      [&](auto line) {
        line = writeLines(line);
        return line.exhausted ? std::size_t{0} : line.total;
      },
      level);
}

void AllOrders::writeFinalListing() {
  NameSlots names = nameSlots();
  withSlotSize<OrderLine>(
      names, [&](auto line) { writeLines(line); }, garmentCount_);
}

void AllOrders::extend(std::size_t total) {
  const std::size_t existing = sequences.size();
  const std::size_t recordSize = sequences.recordSize();
  const int position = level;
  const GarmentSet withSuccessors = withSuccessors_;
  sequences.reserve(total);
  SequenceArena::Appender appender(sequences);
  for (std::size_t index = 0; index < existing;) {
    std::uint8_t* bytes = sequences.at(index);
    std::size_t run = std::min(existing - index, sequences.runFrom(index));
    index += run;
    for (; run > 0; --run, bytes += recordSize) {
      const int count = bytes[0];
      // Every candidate but the last goes to a copy of its own, in list
      // order. Candidate k stands at count - 1 - k; trading it with the last
      // candidate, at 0, both fills the position and puts the last one into
      // the gap, as the list rule says.
      for (int k = 0; k < count - 1; ++k) {
        std::uint8_t* copy = appender.appendCopyOf(bytes);
        std::uint8_t* taken = copy + 1 + position;
        std::swap(taken[0], taken[count - 1 - k]);
        copy[0] = static_cast<std::uint8_t>(count - 1);
        if (withSuccessors.has(taken[0])) addFreedSuccessors(PartialSequence(copy), position);
      }
      // The record itself takes the last candidate, already in place.
      bytes[0] = static_cast<std::uint8_t>(count - 1);
      if (withSuccessors.has(bytes[1 + position]))
        addFreedSuccessors(PartialSequence(bytes), position);
    }
  }
  appender.finish();
}

void AllOrders::addFreedSuccessors(PartialSequence record, int position) {
  std::uint8_t* garments = record.sequence();
  const int filled = position + 1;
  const int count = record.nextCount();
  const GarmentSet placed = record.placed(filled);
  GarmentSet taken = placed;
  for (int j = filled; j < filled + count; ++j) taken.add(garments[j]);
  std::uint8_t added[kMaxGarments];
  int addedCount = 0;
  for (std::uint8_t s : distinctSuccessors_[garments[position]]) {
    // A garment already placed or already a candidate is not added again:
    // repeated pairs must not put a garment into a sequence twice.
    if (taken.has(s) || !predecessorSets_[s].isSubsetOf(placed)) continue;
    added[addedCount++] = s;
    taken.add(s);
  }
  if (addedCount == 0) return;
  // New candidates go to the end of the list, which is the front here.
  std::memmove(garments + filled + addedCount, garments + filled, static_cast<std::size_t>(count));
  for (int i = 0; i < addedCount; ++i) garments[filled + addedCount - 1 - i] = added[i];
  record.setNextCount(count + addedCount);
}

}  // namespace garments
