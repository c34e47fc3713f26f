#include "sequence_arena.h"

namespace garments {

SequenceArena::SequenceArena(std::size_t recordSize) : recordSize_(recordSize) {}

void SequenceArena::reserve(std::size_t count) {
  std::size_t chunksNeeded = (count + kChunkRecords - 1) >> kChunkShift;
  if (chunksNeeded > chunks_.size()) chunks_.reserve(chunksNeeded);
  while (chunks_.size() < chunksNeeded) {
    // for_overwrite: the bytes are written before they are read, and leaving
    // them untouched keeps unused pages of a chunk out of memory.
    chunks_.push_back(
        std::make_unique_for_overwrite<std::uint8_t[]>(kChunkRecords * recordSize_ + kSlack));
  }
}

}  // namespace garments
