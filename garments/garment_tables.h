// The garments of one run and the precedence between them: the name table
// filled from the names line, and the two mirrored precedence tables filled
// from the pair lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace garments {

/// The most garments a names line can hold: 255 characters give at most 128
/// names, so a garment number always fits in one byte.
constexpr int kMaxGarments = 128;

struct GarmentTables {
  /// The garment names in input order; a garment is its position here.
  std::vector<std::string> garmentNames;
  /// The key of every name (name_key.h), which findGarment compares, and
  /// its hash, which findGarment compares first; filled by setNames.
  std::vector<std::string> nameKeys;
  std::vector<std::uint64_t> nameKeyHashes;
  /// For every garment, the garments put on before it, in pair line order.
  /// A row's count, element 0 of a row in the text, is the vector's size.
  std::vector<std::vector<int>> predecessors;
  /// For every garment, the garments put on after it, in pair line order
  /// (held like `predecessors`).
  std::vector<std::vector<int>> successors;

  int garmentCount() const { return static_cast<int>(garmentNames.size()); }

  /// Fills the name table from a names line (already echoed, blank appended)
  /// and gives every garment empty precedence rows. Each name ends at a
  /// blank, and the blanks and control characters after that blank are
  /// skipped; text that ends without a blank (a line cut at 255 characters)
  /// is the last name.
  void setNames(std::string_view namesLine);

  /// The number of the first garment whose name equals `text` when letter
  /// case is ignored, or -1: the first whose key equals that of `text`
  /// (name_key.h). For ASCII, A to Z match a to z.
  int findGarment(std::string_view text) const;

  /// Records that `first` is put on before `second`. Repeated pairs and a
  /// garment paired with itself are stored like any other pair.
  void addPair(int first, int second);
};

/// The names of a pair line: the text before the first blank, and the text
/// after it without leading blanks and control characters. A line without a
/// blank has an empty first name; the whole line, without its leading
/// control characters, is the second name.
struct PairNames {
  std::string_view first;
  std::string_view second;
};
PairNames splitPairLine(std::string_view line);

}  // namespace garments
