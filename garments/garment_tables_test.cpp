#include "garment_tables.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "name_key_reference.h"

namespace garments {
namespace {

using Names = std::vector<std::string>;

Names namesOf(const std::string& line) {
  GarmentTables tables;
  tables.setNames(line);
  return tables.garmentNames;
}

struct SplitCase {
  std::string line;
  Names names;
};

TEST(GarmentTablesTest, SplitsNamesLine) {
  const std::string full255 = std::string(250, 'a') + " bcde";
  const SplitCase cases[] = {
      {"socks trousers shoes belt ", {"socks", "trousers", "shoes", "belt"}},
      {" x y ", {"", "x", "y"}},
      {"a  b ", {"a", "b"}},
      {" ", {""}},
      {"    ", {""}},
      // After the blank that ends a name, blanks and control characters go.
      {"a \t\r\x01 b ", {"a", "b"}},
      // Elsewhere a control character is part of its name.
      {"\ta b\tc ", {"\ta", "b\tc"}},
      {std::string("a\0b c ", 6), {std::string("a\0b", 3), "c"}},
      {"\xC4rmel \xE4rmel ", {"\xC4rmel", "\xE4rmel"}},
      // A line cut at its full length need not end in a blank.
      {full255, {std::string(250, 'a'), "bcde"}},
      {"a b", {"a", "b"}},
  };
  for (const SplitCase& c : cases) EXPECT_EQ(namesOf(c.line), c.names) << c.line;
}

TEST(GarmentTablesTest, MostNamesFitTheLimit) {
  std::string line;
  while (line.size() < 255) line += "x ";
  line.resize(255);
  EXPECT_EQ(namesOf(line).size(), std::size_t{kMaxGarments});
  // A leading blank gives an empty first name, and room for one name less.
  std::string shifted(1, ' ');
  shifted.append(line, 0, 254);
  EXPECT_EQ(namesOf(shifted).size(), std::size_t{kMaxGarments});
}

TEST(GarmentTablesTest, SplitsPairLine) {
  struct Case {
    std::string line, first, second;
  };
  const Case cases[] = {
      {"socks shoes", "socks", "shoes"},
      {"socks   \t shoes", "socks", "shoes"},
      {"socks shoes ", "socks", "shoes "},
      {"a b c", "a", "b c"},
      {"shoes", "", "shoes"},
      {" shoes", "", "shoes"},
      {"   ", "", ""},
      {"a\tb c", "a\tb", "c"},
      // Without a blank, the whole line is the second name, and its leading
      // bytes of code 32 or less go as they do after a blank.
      {"\tshoes", "", "shoes"},
      {std::string("\0shoes", 6), "", "shoes"},
      {"\x01\x1f\r\tshoes\t", "", "shoes\t"},
      {"\t\x01", "", ""},
      {"\x7fshoes", "", "\x7fshoes"},
      {"\x80shoes", "", "\x80shoes"},
  };
  for (const Case& c : cases) {
    PairNames names = splitPairLine(c.line);
    EXPECT_EQ(names.first, c.first) << c.line;
    EXPECT_EQ(names.second, c.second) << c.line;
  }
}

struct LookupCase {
  std::string text;
  int garment;
};

struct LookupGroup {
  const char* what;
  std::string namesLine;
  std::vector<LookupCase> cases;
};

TEST(GarmentTablesTest, FindsFirstNameIgnoringLetterCase) {
  const LookupGroup groups[] = {
      {"ASCII",
       " Socks socks SOCKS @[ ",
       {{"", 0},
        {"socks", 1},
        {"sOCKS", 1},
        {"socks ", -1},
        {"sock", -1},
        // Only letters fold: '@' and '[' are not '`' and '{'.
        {"@[", 4},
        {"`{", -1},
        // The long s folds to s, as Unicode has it.
        {"\u017Focks", 1}}},
      {"umlauts and sharp s",
       "Hose Gürtel Ärmel Öse Straße Mütze ",
       {{"GÜRTEL", 1},
        {"gürtel", 1},
        {"ÄRMEL", 2},
        {"öSE", 3},
        {"MÜTZE", 5},
        {"Gurtel", -1},
        {"STRAẞE", 4},
        {"straße", 4},
        // Simple folding keeps one character one character: ß is not ss.
        {"STRASSE", -1}}},
      {"accented Latin",
       "Écharpe Jupe_à_plis Ñandú Øre Çedille Łódź ",
       {{"écharpe", 0},
        {"JUPE_À_PLIS", 1},
        {"ñANDÚ", 2},
        {"øRE", 3},
        {"çEDILLE", 4},
        {"ŁÓDŹ", 5},
        {"Echarpe", -1}}},
      {"Greek, final sigma",
       "χιτώνας σανδάλι ",
       {{"ΧΙΤΏΝΑΣ", 0}, {"χιτώνασ", 0}, {"ΣΑΝΔΆΛΙ", 1}, {"ΣΑΝΔΑΛΙ", -1}}},
      {"Cyrillic", "Рубашка Ёлка ", {{"РУБАШКА", 0}, {"рубашка", 0}, {"ёлка", 1}, {"ЕЛКА", -1}}},
      {"Windows-1252 against UTF-8",
       "Gürtel Šal €uro Œil ",
       {{"G\xFCrtel", 0},
        {"G\xDCRTEL", 0},
        {"\x8A"
         "AL",
         1},
        {"\x9A"
         "al",
         1},
        {"\x80uro", 2},
        {"\x9C"
         "IL",
         3}}},
      {"UTF-8 against Windows-1252",
       "G\xFCrtel \xC4rmel ",
       {{"GÜRTEL", 0}, {"ärmel", 1}, {"\xE4RMEL", 1}}},
      {"ill-formed UTF-8 is Windows-1252",
       // A lead byte without its continuation, a longer form of '/', a surrogate.
       "\xC3( \xC0\xAF / \xED\xA0\x80 ",
       {{"\xC3(", 0},
        {"ã(", 0},
        {"Ã(", 0},
        {"/", 2},
        {"à¯", 1},
        {"Í\u00A0€", 3},
        {"\xED\xA0", -1}}},
      {"names that differ in a non-letter",
       "Hose-1 Gürtel! ",
       {{"HOSE-1", 0}, {"Hose_1", -1}, {"GÜRTEL!", 1}, {"gürtel?", -1}}},
      {"Turkish dotted and dotless i",
       "Iglu İnci ılık ",
       {{"iglu", 0},
        {"IGLU", 0},
        {"İNCI", 1},
        {"inci", -1},
        {"INCI", -1},
        {"ıLık", 2},
        {"ILIK", -1},
        {"ilik", -1}}},
  };
  for (const LookupGroup& group : groups) {
    GarmentTables tables;
    tables.setNames(group.namesLine);
    for (const LookupCase& c : group.cases)
      EXPECT_EQ(tables.findGarment(c.text), c.garment) << group.what << ": " << c.text;
  }
}

TEST(GarmentTablesTest, FindsTheFirstNameWithTheSameKeyOnRandomNames) {
  // Spellings that fold alike, and some that do not.
  const std::string spellings[] = {"Ä", "ä", "\xC4", "\xE4", "ß", "ẞ", "ss", "SS",
                                   "σ", "ς", "Σ",    "i",    "I", "İ", "ı",  "\xC3"};
  std::mt19937 random(1812);
  auto randomName = [&] {
    std::string name;
    for (std::size_t n = random() % 3; n > 0; --n)
      name += spellings[random() % std::size(spellings)];
    return name;
  };
  for (int run = 0; run < 2000; ++run) {
    std::string line;
    for (std::size_t n = 1 + random() % 6; n > 0; --n) line += randomName() + " ";
    GarmentTables tables;
    tables.setNames(line);
    for (int probe = 0; probe < 10; ++probe) {
      const std::string text = randomName();
      int expected = -1;
      for (int g = 0; g < tables.garmentCount() && expected < 0; ++g)
        if (testing::referenceNameKey(tables.garmentNames[static_cast<std::size_t>(g)]) ==
            testing::referenceNameKey(text))
          expected = g;
      ASSERT_EQ(tables.findGarment(text), expected) << line << "| " << text;
    }
  }
}

TEST(GarmentTablesTest, AnyLengthOfTextIsLookedUp) {
  // A name of 255 bytes of Windows-1252 and its UTF-8 spelling, twice as long.
  GarmentTables tables;
  tables.setNames(std::string(255, '\xE4'));
  EXPECT_EQ(tables.findGarment(std::string(255, '\xC4')), 0);
  std::string utf8;
  for (int i = 0; i < 255; ++i) utf8 += "Ä";
  EXPECT_EQ(tables.findGarment(utf8), 0);
  EXPECT_EQ(tables.findGarment(utf8 + "Ä"), -1);
}

TEST(GarmentTablesTest, RowsGrowForRepeatedPairs) {
  GarmentTables tables;
  tables.setNames("a b ");
  for (int i = 0; i < 100; ++i) tables.addPair(0, 1);
  tables.addPair(1, 1);
  EXPECT_EQ(tables.predecessors[1].size(), 101u);
  EXPECT_EQ(tables.successors[0].size(), 100u);
  EXPECT_EQ(tables.successors[1], std::vector<int>{1});
  EXPECT_TRUE(tables.predecessors[0].empty());
}

}  // namespace
}  // namespace garments
