#include "sequence_arena.h"

#include <new>

#include "platform.h"

namespace garments {

SequenceArena::SequenceArena(std::size_t recordSize) : recordSize_(recordSize) {}

void SequenceArena::reserve(std::size_t count) {
  std::size_t chunksNeeded = (count + kChunkRecords - 1) >> kChunkShift;
  if (chunksNeeded > chunks_.size()) chunks_.reserve(chunksNeeded);
  while (chunks_.size() < chunksNeeded) {
    // Aligned to a huge page and marked for huge pages where the system has
    // them: millions of records then cost a few hundred page faults instead
    // of thousands. Pages never touched stay out of memory.
    const std::size_t bytes = kChunkRecords * recordSize_ + kSlack;
    void* memory = console::platform::allocateAligned(bytes, kHugePage);
    if (memory == nullptr) throw std::bad_alloc();
    chunks_.emplace_back(static_cast<std::uint8_t*>(memory));
  }
}

}  // namespace garments
