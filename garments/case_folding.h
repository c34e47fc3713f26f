// Simple case folding of Unicode characters: the mappings of statuses C and S
// of Unicode's CaseFolding.txt, which fold every character to one character.
// The table is generated (case_folding_table.cpp, by
// tools/generate-case-folding.sh); it needs no locale and reads nothing at
// run time, so a name folds the same everywhere.
#pragma once

#include <cstddef>

namespace garments {

/// One character that folds to another.
struct CaseFolding {
  char32_t character;
  char32_t folded;
};

/// The version of Unicode the table comes from, such as "15.0.0".
extern const char kCaseFoldingUnicodeVersion[];
/// Every character that simple case folding changes, with what it becomes,
/// in ascending order of the character.
extern const CaseFolding kCaseFoldings[];
extern const std::size_t kCaseFoldingCount;

/// `character` after simple case folding; itself when the table does not
/// change it.
char32_t foldCase(char32_t character);

}  // namespace garments
