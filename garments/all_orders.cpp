#include "all_orders.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <string_view>
#include <utility>

#include "marked_line.h"

namespace garments {

namespace {

/// The names of all garments, each with its blank, for building lines by
/// moves of one size. Entry g, at g * (width + 8), is a slot of `width` bytes
/// holding the name of g and its blank, padded with blanks, followed by the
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

  char* put(char* out, int garment) const {
    const std::size_t slotWidth = kWidth != 0 ? kWidth : width;
    const char* entry = entries + static_cast<std::size_t>(garment) * (slotWidth + 8);
    std::uint64_t length;
    std::memcpy(&length, entry + slotWidth, 8);
    std::memcpy(out, entry, kWidth != 0 ? kWidth : length);
    return out + length;
  }
};

char* putText(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

/// A trace line: the filled positions, " + ", the candidates in list order.
/// It also adds up the candidates, for the size of the next level.
template <class Names>
struct TraceLine {
  Names names;
  std::size_t total = 0;
  bool exhausted = false;

  char* operator()(char* out, PartialSequence record) {
    for (int j = 0; j < record.filled(); ++j) out = names.put(out, record.garment(j));
    out = putText(out, " + ");
    const int count = record.candidateCount();
    total += static_cast<std::size_t>(count);
    exhausted |= count == 0;
    for (int k = 0; k < count; ++k) out = names.put(out, record.candidate(k));
    return putText(out, kLineMarker);
  }
};

/// A line of the final listing. At the last level a record has one
/// candidate left, the garment its last position gets: the filled
/// positions and that candidate are the complete order.
template <class Names>
struct OrderLine {
  Names names;

  char* operator()(char* out, PartialSequence record) {
    for (int j = 0; j < record.filled(); ++j) out = names.put(out, record.garment(j));
    out = names.put(out, record.candidate(0));
    return putText(out, kLineMarker);
  }
};

}  // namespace

PartialSequence PartialSequence::startAt(std::uint8_t* bytes, int garmentCount) {
  std::memset(bytes, 0, 1 + static_cast<std::size_t>(garmentCount));
  return PartialSequence(bytes, 0, garmentCount);
}

GarmentSet PartialSequence::placed() const {
  GarmentSet set;
  for (int j = 0; j < filled_; ++j) set.add(garment(j));
  return set;
}

void PartialSequence::take(int k) {
  std::uint8_t* next = bytes_ + 1 + filled_;
  const int count = candidateCount();
  assert(k < count);
  std::swap(next[0], next[count - 1 - k]);
  bytes_[0] = static_cast<std::uint8_t>(count - 1);
  ++filled_;
}

void PartialSequence::addCandidate(int garment) {
  const int count = candidateCount();
  assert(filled_ + count < garmentCount_ && !holds(garment));
  // The end of the list is the front of the candidates.
  std::uint8_t* next = bytes_ + 1 + filled_;
  std::memmove(next + 1, next, static_cast<std::size_t>(count));
  next[0] = static_cast<std::uint8_t>(garment);
  bytes_[0] = static_cast<std::uint8_t>(count + 1);
}

bool PartialSequence::holds(int garment) const {
  const std::uint8_t* garments = bytes_ + 1;
  return std::find(garments, garments + filled_ + candidateCount(), garment) !=
         garments + filled_ + candidateCount();
}

AllOrders::AllOrders(const GarmentTables& tables, console::OutputWriter& out)
    : tables_(tables),
      out_(out),
      garmentCount_(tables.garmentCount()),
      sequences(static_cast<std::size_t>(tables.garmentCount()) + 1) {
  const std::size_t n = static_cast<std::size_t>(garmentCount_);
  distinctSuccessors_.resize(n);
  predecessorSets_.resize(n);
  for (std::size_t g = 0; g < n; ++g) {
    GarmentSet seen;
    for (int s : tables.successors[g]) {
      if (seen.has(s)) continue;
      seen.add(s);
      distinctSuccessors_[g].push_back(static_cast<std::uint8_t>(s));
    }
    for (int p : tables.predecessors[g]) predecessorSets_[g].add(p);
  }

  std::size_t longest = 0;
  std::size_t allNames = 0;
  for (const std::string& name : tables.garmentNames) {
    longest = std::max(longest, name.size() + 1);
    allNames += name.size() + 1;
  }
  slotWidth_ = longest <= 8 ? 8 : longest <= 16 ? 16 : longest <= 32 ? 32 : longest;
  const std::size_t entrySize = slotWidth_ + 8;
  nameEntries_.assign(n * entrySize, ' ');
  for (std::size_t g = 0; g < n; ++g) {
    const std::string& name = tables.garmentNames[g];
    char* entry = nameEntries_.data() + g * entrySize;
    std::memcpy(entry, name.data(), name.size());
    const std::uint64_t length = name.size() + 1;
    std::memcpy(entry + slotWidth_, &length, 8);
  }
  // A line holds every garment at most once, " + " and the marker.
  maxLineBytes_ = allNames + 3 + kLineMarker.size() + slotWidth_;
}

void AllOrders::write() {
  sequences.reserve(1);
  PartialSequence start = PartialSequence::startAt(sequences.append(), garmentCount_);
  for (int g = 0; g < garmentCount_; ++g)
    if (tables_.predecessors[static_cast<std::size_t>(g)].empty()) start.addCandidate(g);

  for (level = 0; level < garmentCount_; ++level) {
    std::size_t total = writeTrace();
    if (total == 0) return;
    if (level == garmentCount_ - 1) break;
    extend(total);
  }
  writeFinalListing();
}

template <class Line>
void AllOrders::writeLines(Line& line) {
  // Lines go into a block of the output buffer that is handed back when it
  // is nearly full: one bounds check per line, no call.
  const std::size_t block = std::min<std::size_t>(out_.capacity(), std::size_t{1} << 16);
  const std::ptrdiff_t room = static_cast<std::ptrdiff_t>(block - maxLineBytes_);
  const int filled = level;
  const int garmentCount = garmentCount_;
  char* begin = out_.reserve(block);
  char* next = begin;
  sequences.forEach(0, sequences.size(), [&](std::uint8_t* bytes) {
    if (next - begin > room) {
      out_.commit(static_cast<std::size_t>(next - begin));
      begin = next = out_.reserve(block);
    }
    next = line(next, PartialSequence(bytes, filled, garmentCount));
  });
  out_.commit(static_cast<std::size_t>(next - begin));
}

template <template <class> class Line, class Run>
void AllOrders::withNameSlots(Run run) const {
  const char* entries = nameEntries_.data();
  switch (slotWidth_) {
    case 8:
      return run(Line<NameSlots<8>>{{entries, slotWidth_}});
    case 16:
      return run(Line<NameSlots<16>>{{entries, slotWidth_}});
    case 32:
      return run(Line<NameSlots<32>>{{entries, slotWidth_}});
    default:
      return run(Line<NameSlots<0>>{{entries, slotWidth_}});
  }
}

std::size_t AllOrders::writeTrace() {
  out_.write("loop: ");
  out_.writeInt(level);
  out_.write(kLineMarker);
  writeMarkedLine(out_, "  current sequences and next arrays: ");
  std::size_t total = 0;
  withNameSlots<TraceLine>([&](auto line) {
    writeLines(line);
    total = line.exhausted ? 0 : line.total;
  });
  return total;
}

void AllOrders::writeFinalListing() {
  withNameSlots<OrderLine>([&](auto line) { writeLines(line); });
}

void AllOrders::extend(std::size_t total) {
  const std::size_t existing = sequences.size();
  const int position = level;
  const int garmentCount = garmentCount_;
  sequences.reserve(total);
  SequenceArena::Appender appender(sequences);
  sequences.forEach(0, existing, [&](std::uint8_t* bytes) {
    PartialSequence record(bytes, position, garmentCount);
    // Every candidate but the last goes to a copy of its own, in list order;
    // the record itself takes the last one.
    const int count = record.candidateCount();
    for (int k = 0; k < count - 1; ++k) {
      PartialSequence copy(appender.appendCopyOf(bytes), position, garmentCount);
      copy.take(k);
      addFreedSuccessors(copy);
    }
    record.take(count - 1);
    addFreedSuccessors(record);
  });
  appender.finish();
}

void AllOrders::addFreedSuccessors(PartialSequence record) {
  const std::vector<std::uint8_t>& successors =
      distinctSuccessors_[static_cast<std::size_t>(record.garment(record.filled() - 1))];
  if (successors.empty()) return;
  // A successor of the garment just placed was neither placed nor a
  // candidate before, as the garment was one of its predecessors; the
  // distinct successor lists name it once.
  const GarmentSet placed = record.placed();
  for (std::uint8_t s : successors)
    if (predecessorSets_[s].isSubsetOf(placed)) record.addCandidate(s);
}

}  // namespace garments
