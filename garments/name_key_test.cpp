#include "name_key.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>

#include "case_folding.h"
#include "name_key_reference.h"

namespace garments {
namespace {

TEST(NameKeyTest, CaseFoldingTableIsAscendingNamesItsVersionAndFoldsOnce) {
  // A version: numbers and the two dots between them.
  const std::string_view version = kCaseFoldingUnicodeVersion;
  EXPECT_EQ(std::count(version.begin(), version.end(), '.'), 2) << version;
  EXPECT_TRUE(std::all_of(version.begin(), version.end(), [](char c) {
    return c == '.' || (c >= '0' && c <= '9');
  })) << version;
  ASSERT_GT(kCaseFoldingCount, 1000u);
  for (std::size_t i = 0; i < kCaseFoldingCount; ++i) {
    const CaseFolding& entry = kCaseFoldings[i];
    if (i > 0) {
      EXPECT_LT(kCaseFoldings[i - 1].character, entry.character) << i;
    }
    EXPECT_NE(entry.character, entry.folded) << i;
    EXPECT_EQ(foldCase(entry.character), entry.folded) << i;
    // What a character folds to is folded already.
    EXPECT_EQ(foldCase(entry.folded), entry.folded) << i;
  }
  // In ASCII only the letters A to Z fold, which the key makes without the table.
  for (char32_t c = 0; c < 0x80; ++c)
    EXPECT_EQ(foldCase(c), c >= 'A' && c <= 'Z' ? c + 32 : c) << static_cast<int>(c);
}

/// A name of random pieces: ASCII, any byte above it, well-formed UTF-8 of
/// characters that fold or sit at the edges of the encoding's ranges, and
/// the sequences UTF-8 rules out: cut short, longer forms, surrogates, beyond
/// U+10FFFF.
std::string randomName(std::mt19937& random) {
  static const std::string kPieces[] = {
      "\xC2\x80",         "\xDF\xBF",         "\xE0\xA0\x80", "\xEF\xBF\xBF",
      "\xF0\x90\x80\x80", "\xF4\x8F\xBF\xBF", "\xC0\xAF",     "\xC1\xBF",
      "\xE0\x9F\xBF",     "\xF0\x8F\xBF\xBF", "\xED\xA0\x80", "\xED\xBF\xBF",
      "\xF4\x90\x80\x80", "\xF5\x80\x80\x80", "\xC3",         "\xE2\x82",
      "\xF0\x9F\x98",     "\xE2\x82\xAC",     "\xC3\x9F",     "\xE1\xBA\x9E",
      "\xCF\x82",         "\xC4\xB0",         "\xC4\xB1",     "\xE2\x84\xAA",
  };
  std::string name;
  const int pieces = static_cast<int>(random() % 8);
  for (int i = 0; i < pieces; ++i) {
    switch (random() % 5) {
      case 0:
        name += static_cast<char>(random() % 0x80);
        break;
      case 1:
        name += static_cast<char>(0x80 + random() % 0x80);
        break;
      case 2:
        name += kPieces[random() % std::size(kPieces)];
        break;
      case 3: {
        // A character of the table, or what it folds to.
        const CaseFolding& entry = kCaseFoldings[random() % kCaseFoldingCount];
        name += testing::referenceUtf8(random() % 2 == 0 ? entry.character : entry.folded);
        break;
      }
      default:
        name += testing::referenceUtf8(static_cast<char32_t>(random() % 0x110000));
        break;
    }
  }
  return name;
}

TEST(NameKeyTest, AgreesWithThePlainReadingOnRandomNames) {
  std::mt19937 random(18);
  for (int run = 0; run < 50000; ++run) {
    const std::string name = randomName(random);
    const std::string key = nameKey(name);
    ASSERT_EQ(key, testing::referenceNameKey(name)) << ::testing::PrintToString(name);
    ASSERT_LE(key.size(), maxNameKeySize(name.size()));
  }
}

TEST(NameKeyTest, EveryByteAboveAsciiStandsForItsWindows1252Character) {
  for (int byte = 0x80; byte < 0x100; ++byte) {
    const auto b = static_cast<unsigned char>(byte);
    EXPECT_EQ(windows1252Character(b), testing::referenceWindows1252(b)) << byte;
    // Alone, no such byte is UTF-8.
    EXPECT_EQ(nameKey(std::string(1, static_cast<char>(b))),
              testing::referenceUtf8(foldCase(testing::referenceWindows1252(b))))
        << byte;
  }
}

}  // namespace
}  // namespace garments
