// Test support: the key of a garment name worked out the plain way, to check
// the fast one against. The whole name is decoded into characters first, by
// the plain UTF-8 reading of utf8_reference.h; a byte that begins no
// well-formed sequence is its Windows-1252 character. Each character is then
// folded by a search through the whole table, and the result written as
// UTF-8.
#pragma once

#include <string>
#include <string_view>

#include "case_folding.h"
#include "utf8_reference.h"

namespace garments::testing {

/// Windows-1252 where it differs from Latin-1, byte and character.
inline constexpr char32_t kWindows1252Differences[][2] = {
    {0x80, 0x20AC}, {0x82, 0x201A}, {0x83, 0x0192}, {0x84, 0x201E}, {0x85, 0x2026}, {0x86, 0x2020},
    {0x87, 0x2021}, {0x88, 0x02C6}, {0x89, 0x2030}, {0x8A, 0x0160}, {0x8B, 0x2039}, {0x8C, 0x0152},
    {0x8E, 0x017D}, {0x91, 0x2018}, {0x92, 0x2019}, {0x93, 0x201C}, {0x94, 0x201D}, {0x95, 0x2022},
    {0x96, 0x2013}, {0x97, 0x2014}, {0x98, 0x02DC}, {0x99, 0x2122}, {0x9A, 0x0161}, {0x9B, 0x203A},
    {0x9C, 0x0153}, {0x9E, 0x017E}, {0x9F, 0x0178},
};

inline char32_t referenceWindows1252(unsigned char byte) {
  for (const auto& pair : kWindows1252Differences)
    if (pair[0] == byte) return pair[1];
  return byte;
}

inline std::u32string referenceCharacters(std::string_view name) {
  std::u32string characters;
  std::size_t at = 0;
  while (at < name.size()) {
    const auto byte = static_cast<unsigned char>(name[at]);
    const console::testing::Utf8Character character =
        console::testing::referenceUtf8Character(name.substr(at));
    if (byte < 0x80) {
      characters += byte;
      ++at;
    } else if (character.length > 0) {
      characters += character.code;
      at += character.length;
    } else {
      characters += referenceWindows1252(byte);
      ++at;
    }
  }
  return characters;
}

inline char32_t referenceFold(char32_t character) {
  for (std::size_t i = 0; i < kCaseFoldingCount; ++i)
    if (kCaseFoldings[i].character == character) return kCaseFoldings[i].folded;
  return character;
}

using console::testing::referenceUtf8;

inline std::string referenceNameKey(std::string_view name) {
  std::string key;
  for (char32_t character : referenceCharacters(name))
    key += referenceUtf8(referenceFold(character));
  return key;
}

}  // namespace garments::testing
