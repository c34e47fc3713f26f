#include "garment_tables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

TEST(GarmentTablesTest, FindsFirstNameIgnoringAsciiCase) {
  GarmentTables tables;
  tables.setNames(" Socks socks SOCKS \xC4rmel \xE4rmel @[ ");
  ASSERT_EQ(tables.garmentCount(), 7);
  EXPECT_EQ(tables.findGarment(""), 0);
  EXPECT_EQ(tables.findGarment("socks"), 1);
  EXPECT_EQ(tables.findGarment("sOCKS"), 1);
  EXPECT_EQ(tables.findGarment("socks "), -1);
  EXPECT_EQ(tables.findGarment("sock"), -1);
  // Bytes above ASCII are compared as they are: no guess at a character set.
  EXPECT_EQ(tables.findGarment("\xC4RMEL"), 4);
  EXPECT_EQ(tables.findGarment("\xE4rmel"), 5);
  // Only letters are folded: '@' and '[' are not '`' and '{'.
  EXPECT_EQ(tables.findGarment("@["), 6);
  EXPECT_EQ(tables.findGarment("`{"), -1);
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
