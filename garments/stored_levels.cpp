#include "stored_levels.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace garments {

void addFreedSuccessors(const Precedence& precedence, PartialSequence record, Candidate placed) {
  // A successor of the garment just placed was neither placed nor a
  // candidate before, as that garment was one of its predecessors. The
  // placement is read once, when a successor has other predecessors.
  PartialSequence::Placement placement;
  bool placementIsRead = false;
  for (Candidate s : precedence.successorsOf(placed)) {
    if (!precedence.onePredecessor[static_cast<std::size_t>(garmentOf(s))]) {
      if (!placementIsRead) {
        placement = record.placement();
        placementIsRead = true;
      }
      if (!placement.frees(precedence, s)) continue;
    }
    record.addCandidate(s);
  }
}

/// Appends copies of records one after another, moving on to the next chunk
/// only when one is full; the new records become part of the level when the
/// appender is finished.
class StoredLevel::Appender {
 public:
  explicit Appender(StoredLevel& level) : level_(level), index_(level.size_) {
    // The chunk where the records end, and the room left in it.
    std::size_t before = 0;
    while (chunk_ < level.chunks_.size() && before + level.chunks_[chunk_].records <= index_)
      before += level.chunks_[chunk_++].records;
    if (chunk_ < level.chunks_.size()) {
      next_ = level.chunks_[chunk_].bytes.get() + (index_ - before) * level.recordSize_;
      leftInChunk_ = before + level.chunks_[chunk_].records - index_;
      ++chunk_;
    }
  }

  /// A new record at the end holding the bytes of `record` (copyRecord:
  /// past the end of the records and of a chunk there is room for its
  /// blocks). REQUIRES: room reserved for it.
  std::uint8_t* appendCopyOf(const std::uint8_t* record) {
    if (leftInChunk_ == 0) {
      const Chunk& chunk = level_.chunks_[chunk_++];
      next_ = chunk.bytes.get();
      leftInChunk_ = chunk.records;
    }
    std::uint8_t* copy = next_;
    next_ += level_.recordSize_;
    --leftInChunk_;
    ++index_;
    copyRecord(copy, record, level_.recordSize_);
    return copy;
  }

  void finish() {
    assert(index_ <= level_.capacity_);
    level_.size_ = index_;
  }

 private:
  StoredLevel& level_;
  std::size_t index_;
  /// The chunk after the one `next_` points into.
  std::size_t chunk_ = 0;
  std::uint8_t* next_ = nullptr;
  std::size_t leftInChunk_ = 0;
};

StoredLevel::StoredLevel(const Precedence& precedence, std::size_t budget)
    : precedence_(precedence),
      garmentCount_(precedence.garmentCount()),
      recordSize_(1 + static_cast<std::size_t>(garmentCount_)),
      maxRecords_(std::max<std::size_t>(1, budget / recordSize_)) {
  if (!reserve(1)) throw std::bad_alloc();
  // The start sequence: the garments without predecessors as candidates,
  // the others behind them.
  std::uint8_t* start = chunks_[0].bytes.get();
  const std::vector<Candidate>& candidates = precedence.startCandidates;
  start[0] = static_cast<std::uint8_t>(candidates.size());
  std::reverse_copy(candidates.begin(), candidates.end(), start + 1);
  std::uint8_t* blocked = start + 1 + candidates.size();
  for (Candidate garment : precedence.candidates)
    if (std::find(candidates.begin(), candidates.end(), garment) == candidates.end())
      *blocked++ = garment;
  assert(blocked == start + recordSize_);
  size_ = 1;
}

bool StoredLevel::reserve(std::size_t count) {
  if (count > maxRecords_) return false;
  const std::size_t leastRecords = std::max<std::size_t>(1, kMinChunkBytes / recordSize_);
  const std::size_t mostRecords = (kMaxChunkBytes - kCopyBlock) / recordSize_;
  while (capacity_ < count) {
    const std::size_t records = chunks_.empty() ? leastRecords : mostRecords;
    const std::size_t bytes =
        records == mostRecords ? kMaxChunkBytes : records * recordSize_ + kCopyBlock;
    void* memory = console::platform::allocateAligned(
        bytes, records == mostRecords ? kMaxChunkBytes : alignof(std::max_align_t));
    if (memory == nullptr) return false;
    chunks_.push_back(
        {std::unique_ptr<std::uint8_t[], Free>(static_cast<std::uint8_t*>(memory)), records});
    capacity_ += records;
  }
  return true;
}

bool StoredLevel::extend(std::size_t total) {
  assert(level_ < garmentCount_ - 1 && total >= size_);
  if (!reserve(total)) return false;
  const int position = level_;
  Appender appender(*this);
  forEach([&](PartialSequence record) {
    // Every candidate but the last goes to a copy of its own, in list order;
    // the record itself takes the last one.
    const int count = record.candidateCount();
    assert(count >= 1);
    for (int k = 0; k < count - 1; ++k) {
      PartialSequence copy(appender.appendCopyOf(record.bytes()), position, garmentCount_);
      takeCandidate(precedence_, copy, k);
    }
    takeCandidate(precedence_, record, count - 1);
  });
  appender.finish();
  ++level_;
  assert(size_ == total);
  return true;
}

}  // namespace garments
