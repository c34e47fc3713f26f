// libFuzzer target: the all-orders mode on garment tables built straight from
// the bytes, without the text input in between, checked byte for byte
// against the plain reference version. Any disagreement traps.
//
// Byte 0 gives the number of garments (1 to 128) and, in its top bit, the
// output buffer size; then one byte per garment gives its name length (0 to
// 33, around the 8, 16 and 32 byte slot sizes, or longer from 0xF0 on),
// within the 255 bytes of a names line; every two bytes after that are a
// pair, taken modulo the garment count, so repeats, cycles and garments
// paired with themselves all come up. A byte left over sets the memory the
// levels held whole may take: its low seven bits the records, its top bit
// room for a byte a sequence of the level after (without one, the program's
// own budget, which holds every level here). Tables whose partial sequences
// would exceed kMaxSequences are skipped, for the reference's sake.
#include <cstddef>
#include <cstdint>
#include <string>

#include "all_orders.h"
#include "all_orders_reference.h"
#include "capture_output.h"
#include "garment_tables.h"
#include "line_reader.h"
#include "output_writer.h"

namespace {

using garments::GarmentTables;

/// The most partial sequences, over all levels, a table may give: the
/// reference holds every one of them, and the output grows with them.
constexpr std::size_t kMaxSequences = 4096;

void check(bool condition) {
  if (!condition) __builtin_trap();
}

/// A name of `length` bytes that tells its garment apart from the others:
/// the garment number in letters, then dots.
std::string nameOf(int garment, std::size_t length) {
  std::string name;
  for (int rest = garment; name.size() < length; rest /= 26) {
    name += static_cast<char>('a' + rest % 26);
    if (rest < 26) break;
  }
  name.resize(length, '.');
  return name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static console::testing::OutputCapture output;
  if (size == 0) return 0;
  const int count = data[0] % garments::kMaxGarments + 1;
  const std::size_t capacity = data[0] & 0x80 ? std::size_t{1} << 16 : 1024;
  std::size_t at = 1;

  // Every name ends in a blank; the lengths share what the line has left.
  // The names go into the table directly: empty names anywhere, which a
  // names line gives only first, cost the mode nothing extra.
  std::size_t budget = console::LineReader::kMaxLine - static_cast<std::size_t>(count);
  GarmentTables tables;
  for (int g = 0; g < count; ++g) {
    std::size_t length = 0;
    if (at < size) {
      const std::uint8_t byte = data[at++];
      length = byte >= 0xF0 ? 34 + (byte & 0x0F) * 8u : byte % 34u;
    }
    if (length > budget) length = budget;
    budget -= length;
    tables.garmentNames.push_back(nameOf(g, length));
  }
  tables.predecessors.assign(static_cast<std::size_t>(count), {});
  tables.successors.assign(static_cast<std::size_t>(count), {});
  for (; at + 1 < size; at += 2) tables.addPair(data[at] % count, data[at + 1] % count);
  std::size_t storeBudget = garments::AllOrders::kStoreBudget;
  if (at < size) {
    storeBudget = (data[at] & 0x7F) * static_cast<std::size_t>(count + 1);
    if (data[at] & 0x80) storeBudget += kMaxSequences;
  }

  if (garments::countAdmissibleSequences(tables, kMaxSequences) > kMaxSequences) return 0;

  check(output.capture(
            [&](console::OutputWriter& out) {
              garments::AllOrders(tables, out, storeBudget).write();
            },
            capacity) == garments::allOrdersReference(tables));
  return 0;
}
