#include "all_orders.h"

#include <algorithm>
#include <cstring>

#include "marked_line.h"

namespace garments {

namespace {

/// Copies the name of `garment` with its blank to `out`; returns the end.
/// With a slot size, a whole slot is moved at once (the bytes past the name
/// are overwritten by what follows); without one, the exact length.
template <std::size_t kSlot>
inline char* putName(char* out, const char* slots, std::size_t slotSize,
                     const std::uint32_t* lengths, std::uint8_t garment) {
  if constexpr (kSlot != 0) {
    std::memcpy(out, slots + garment * kSlot, kSlot);
  } else {
    std::memcpy(out, slots + garment * slotSize, lengths[garment]);
  }
  return out + lengths[garment];
}

inline char* putMarker(char* out) {
  std::memcpy(out, kLineMarker.data(), kLineMarker.size());
  return out + kLineMarker.size();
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
    for (int p : tables.predecessors[g]) predecessorSets_[g].add(p);
  }

  std::size_t longest = 0;
  std::size_t allNames = 0;
  for (const std::string& name : tables.garmentNames) {
    longest = std::max(longest, name.size() + 1);
    allNames += name.size() + 1;
  }
  slotSize_ = longest <= 8 ? 8 : longest <= 16 ? 16 : longest <= 32 ? 32 : longest;
  nameSlots_.assign(n * slotSize_, ' ');
  nameLengths_.resize(n);
  for (std::size_t g = 0; g < n; ++g) {
    const std::string& name = tables.garmentNames[g];
    std::memcpy(nameSlots_.data() + g * slotSize_, name.data(), name.size());
    nameLengths_[g] = static_cast<std::uint32_t>(name.size() + 1);
  }
  // A line holds every garment at most once, " + " and the marker; the last
  // slot copy may reach a slot's width past the line's end.
  maxLineBytes_ = allNames + 3 + kLineMarker.size() + slotSize_;
}

void AllOrders::write() {
  sequences.reserve(1);
  PartialSequence start(sequences.append());
  int first = 0;
  for (int g = 0; g < garmentCount_; ++g)
    if (tables_.predecessors[static_cast<std::size_t>(g)].empty())
      start.sequence()[first++] = static_cast<std::uint8_t>(g);
  start.setNextCount(first);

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

std::size_t AllOrders::writeTrace() {
  out_.write("loop: ");
  out_.writeInt(level);
  out_.write(kLineMarker);
  writeMarkedLine(out_, "  current sequences and next arrays: ");
  switch (slotSize_) {
    case 8:
      return writeTraceLines<8>();
    case 16:
      return writeTraceLines<16>();
    case 32:
      return writeTraceLines<32>();
    default:
      return writeTraceLines<0>();
  }
}

template <std::size_t kSlot>
std::size_t AllOrders::writeTraceLines() {
  const char* slots = nameSlots_.data();
  const std::uint32_t* lengths = nameLengths_.data();
  const std::size_t slotSize = slotSize_;
  const std::size_t maxLine = maxLineBytes_;
  const int filled = level;
  std::size_t total = 0;
  bool exhausted = false;
  sequences.forEach(0, sequences.size(), [&](std::uint8_t* bytes) {
    int candidates = bytes[0];
    const std::uint8_t* garments = bytes + 1;
    total += static_cast<std::size_t>(candidates);
    exhausted |= candidates == 0;
    char* line = out_.reserve(maxLine);
    char* out = line;
    for (int j = 0; j < filled; ++j)
      out = putName<kSlot>(out, slots, slotSize, lengths, garments[j]);
    std::memcpy(out, " + ", 3);
    out += 3;
    for (int j = filled; j < filled + candidates; ++j)
      out = putName<kSlot>(out, slots, slotSize, lengths, garments[j]);
    out = putMarker(out);
    out_.commit(static_cast<std::size_t>(out - line));
  });
  return exhausted ? 0 : total;
}

void AllOrders::extend(std::size_t total) {
  const std::size_t existing = sequences.size();
  const std::size_t recordSize = sequences.recordSize();
  const int position = level;
  sequences.reserve(total);
  sequences.forEach(0, existing, [&](std::uint8_t* bytes) {
    PartialSequence record(bytes);
    std::uint8_t* candidates = record.nextGarments(position);
    int count = record.nextCount();
    std::uint8_t last = candidates[count - 1];
    // Every candidate but the last goes to a copy of its own, in candidate
    // order; the copy keeps the others, the last one moved into the gap.
    for (int k = 0; k < count - 1; ++k) {
      std::uint8_t* copyBytes = sequences.append();
      std::memcpy(copyBytes, bytes, recordSize);
      PartialSequence copy(copyBytes);
      std::uint8_t* copyGarments = copy.sequence();
      copyGarments[position] = candidates[k];
      std::memcpy(copyGarments + position + 1, candidates, static_cast<std::size_t>(count - 1));
      copyGarments[position + 1 + k] = last;
      copy.setNextCount(count - 1);
      addFreedSuccessors(copy);
    }
    // The record itself takes the last candidate and keeps the others in
    // their order, one place further on.
    std::memmove(candidates + 1, candidates, static_cast<std::size_t>(count - 1));
    candidates[0] = last;
    record.setNextCount(count - 1);
    addFreedSuccessors(record);
  });
}

void AllOrders::addFreedSuccessors(PartialSequence record) {
  std::uint8_t* garments = record.sequence();
  const std::vector<std::uint8_t>& freed = distinctSuccessors_[garments[level]];
  if (freed.empty()) return;
  const int filled = level + 1;
  GarmentSet placed = record.placed(filled);
  GarmentSet taken = placed;
  int count = record.nextCount();
  for (int j = filled; j < filled + count; ++j) taken.add(garments[j]);
  for (std::uint8_t s : freed) {
    // A garment already placed or already a candidate is not added again:
    // repeated pairs must not put a garment into a sequence twice.
    if (taken.has(s) || !predecessorSets_[s].isSubsetOf(placed)) continue;
    garments[filled + count++] = s;
    taken.add(s);
  }
  record.setNextCount(count);
}

void AllOrders::writeFinalListing() {
  switch (slotSize_) {
    case 8:
      return writeFinalLines<8>();
    case 16:
      return writeFinalLines<16>();
    case 32:
      return writeFinalLines<32>();
    default:
      return writeFinalLines<0>();
  }
}

template <std::size_t kSlot>
void AllOrders::writeFinalLines() {
  const char* slots = nameSlots_.data();
  const std::uint32_t* lengths = nameLengths_.data();
  const std::size_t slotSize = slotSize_;
  const std::size_t maxLine = maxLineBytes_;
  const int n = garmentCount_;
  sequences.forEach(0, sequences.size(), [&](std::uint8_t* bytes) {
    const std::uint8_t* garments = bytes + 1;
    char* line = out_.reserve(maxLine);
    char* out = line;
    for (int j = 0; j < n; ++j) out = putName<kSlot>(out, slots, slotSize, lengths, garments[j]);
    out = putMarker(out);
    out_.commit(static_cast<std::size_t>(out - line));
  });
}

}  // namespace garments
