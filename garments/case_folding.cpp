/*
 * Folds one character by binary search, which relies on the table's ascending order.
 */
#include "case_folding.h"

#include <algorithm>

namespace garments {

char32_t foldCase(char32_t character) {
  const CaseFolding* const end = kCaseFoldings + kCaseFoldingCount;
  const CaseFolding* const found =
      std::lower_bound(kCaseFoldings, end, character,
                       [](const CaseFolding& entry, char32_t c) { return entry.character < c; });
  // The search can stop at the end or at a larger character.
  return found != end && found->character == character ? found->folded : character;
}

}  // namespace garments
