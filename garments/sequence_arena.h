// Storage for the partial sequences of the all-orders mode: fixed-size
// records in chunks that never move, so a record keeps its place (and its
// address) while millions of others are appended behind it, and the list
// grows without ever copying what it holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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

  /// A new record at the end, its bytes not yet set.
  /// REQUIRES: room reserved for it.
  std::uint8_t* append() { return at(size_++); }

  /// Appends copies of records one after another, finding the chunk of the
  /// next one only when a chunk is full. Nothing else may change the arena
  /// while it is in use; finish() makes the new records part of it.
  class Appender {
   public:
    explicit Appender(SequenceArena& arena) : arena_(arena), index_(arena.size_) {}

    /// A new record at the end holding the bytes of `record`. The bytes are
    /// moved 16 at a time: past the end of the list (and of a chunk) there
    /// is room for that, and nothing there is kept. A record shorter than 16
    /// bytes may be copied to just behind itself, so that a block's source
    /// and destination overlap: each block is loaded whole before it is
    /// stored, which memcpy between the two places would not promise.
    /// REQUIRES: room reserved for it.
    std::uint8_t* appendCopyOf(const std::uint8_t* record) {
      if (leftInChunk_ == 0) {
        next_ = arena_.at(index_);
        leftInChunk_ = arena_.runFrom(index_);
      }
      std::uint8_t* copy = next_;
      next_ += arena_.recordSize_;
      --leftInChunk_;
      ++index_;
      for (std::size_t offset = 0; offset < arena_.recordSize_; offset += kSlack) {
        std::uint8_t block[kSlack];
        std::memcpy(block, record + offset, kSlack);
        std::memcpy(copy + offset, block, kSlack);
      }
      return copy;
    }

    void finish() { arena_.size_ = index_; }

   private:
    SequenceArena& arena_;
    std::size_t index_;
    std::uint8_t* next_ = nullptr;
    std::size_t leftInChunk_ = 0;
  };

  /// Calls `visit(record)` for the records `begin` to `end` - 1, in order.
  template <class Visit>
  void forEach(std::size_t begin, std::size_t end, Visit visit) const {
    while (begin < end) {
      std::uint8_t* record = at(begin);
      std::size_t stop = end - begin < runFrom(begin) ? end : begin + runFrom(begin);
      for (; begin < stop; ++begin, record += recordSize_) visit(record);
    }
  }

 private:
  std::uint8_t* at(std::size_t index) const {
    return chunks_[index >> kChunkShift].get() + (index & kChunkMask) * recordSize_;
  }

  /// How many records from `index` on lie one after another in memory.
  std::size_t runFrom(std::size_t index) const { return kChunkRecords - (index & kChunkMask); }

  static constexpr std::size_t kChunkShift = 18;
  static constexpr std::size_t kChunkRecords = std::size_t{1} << kChunkShift;
  static constexpr std::size_t kChunkMask = kChunkRecords - 1;
  /// Bytes behind the last record of a chunk that a whole-block move may use.
  static constexpr std::size_t kSlack = 16;
  static constexpr std::size_t kHugePage = std::size_t{2} << 20;

  struct Free {
    void operator()(std::uint8_t* memory) const { std::free(memory); }
  };

  std::size_t recordSize_;
  std::size_t size_ = 0;
  std::vector<std::unique_ptr<std::uint8_t[], Free>> chunks_;
};

}  // namespace garments
