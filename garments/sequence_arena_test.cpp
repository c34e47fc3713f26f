#include "sequence_arena.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace garments {
namespace {

std::uint64_t contentOf(std::size_t index) { return index * 0x9E3779B97F4A7C15u; }

TEST(SequenceArenaTest, RecordsKeepTheirPlaceAcrossChunks) {
  // Records of 13 bytes, more than fit into one chunk, appended in three
  // rounds as the all-orders mode does: reserve, then copy through a cursor.
  // Every record must stay where it was made, with its bytes, in order.
  SequenceArena arena(13);
  const std::size_t total = 700000;
  arena.reserve(1);
  std::uint8_t* first = arena.append();
  std::memset(first, 0, 13);
  std::vector<std::uint8_t*> madeAt = {first};
  for (std::size_t round : {std::size_t{1000}, std::size_t{300000}, total}) {
    arena.reserve(round);
    SequenceArena::Appender appender(arena);
    for (std::size_t index = madeAt.size(); index < round; ++index) {
      std::uint8_t* record = appender.appendCopyOf(first);
      std::uint64_t content = contentOf(index);
      std::memcpy(record + 5, &content, 8);
      madeAt.push_back(record);
    }
    appender.finish();
    ASSERT_EQ(arena.size(), round);
  }

  std::size_t index = 0;
  bool allMatch = true;
  arena.forEach(1, total, [&](std::uint8_t* record) {
    ++index;
    std::uint64_t content;
    std::memcpy(&content, record + 5, 8);
    allMatch = allMatch && content == contentOf(index) && record == madeAt[index] &&
               record[0] == 0 && record[4] == 0;
  });
  EXPECT_EQ(index, total - 1);
  EXPECT_TRUE(allMatch);
}

TEST(SequenceArenaTest, ShortRecordCopiedJustBehindItself) {
  // With records shorter than a 16-byte move, the copy of the last record
  // starts inside the bytes the move reads. Every record size up to past
  // one move: the copies must hold their original's bytes.
  for (std::size_t size = 1; size <= 20; ++size) {
    SequenceArena arena(size);
    arena.reserve(3);
    std::uint8_t* original = arena.append();
    for (std::size_t i = 0; i < size; ++i) original[i] = static_cast<std::uint8_t>(i + 1);
    SequenceArena::Appender appender(arena);
    std::uint8_t* copy = appender.appendCopyOf(original);
    std::uint8_t* copyOfCopy = appender.appendCopyOf(copy);
    appender.finish();
    EXPECT_EQ(std::memcmp(copy, original, size), 0) << size;
    EXPECT_EQ(std::memcmp(copyOfCopy, original, size), 0) << size;
  }
}

}  // namespace
}  // namespace garments
