// Storage for the partial sequences of the all-orders mode: fixed-size
// records in chunks that never move, so a record keeps its place (and its
// address) while millions of others are appended behind it, and the list
// grows without ever copying what it holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace garments {

class SequenceArena {
 public:
  /// Records of `recordSize` bytes each (at least 1).
  explicit SequenceArena(std::size_t recordSize);
  SequenceArena(const SequenceArena&) = delete;
  SequenceArena& operator=(const SequenceArena&) = delete;

  std::size_t size() const { return size_; }
  std::size_t recordSize() const { return recordSize_; }

  /// Allocates room for `count` records in all, so that exhausted memory
  /// shows here (as std::bad_alloc) and not halfway through an update.
  void reserve(std::size_t count);

  /// A new record at the end, its bytes unspecified.
  /// REQUIRES: room reserved for it.
  std::uint8_t* append() { return at(size_++); }

  std::uint8_t* at(std::size_t index) const {
    return chunks_[index >> kChunkShift].get() + (index & kChunkMask) * recordSize_;
  }

  /// Calls `visit(record)` for the records `begin` to `end` - 1, in order.
  template <class Visit>
  void forEach(std::size_t begin, std::size_t end, Visit visit) const {
    while (begin < end) {
      std::uint8_t* record = at(begin);
      std::size_t inChunk = kChunkRecords - (begin & kChunkMask);
      std::size_t stop = end - begin < inChunk ? end : begin + inChunk;
      for (; begin < stop; ++begin, record += recordSize_) visit(record);
    }
  }

 private:
  static constexpr std::size_t kChunkShift = 15;
  static constexpr std::size_t kChunkRecords = std::size_t{1} << kChunkShift;
  static constexpr std::size_t kChunkMask = kChunkRecords - 1;

  std::size_t recordSize_;
  std::size_t size_ = 0;
  std::vector<std::unique_ptr<std::uint8_t[]>> chunks_;
};

}  // namespace garments
