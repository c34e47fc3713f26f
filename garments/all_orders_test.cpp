#include "all_orders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "all_orders_reference.h"
#include "line_reader.h"
#include "run_in_process.h"

namespace garments {
namespace {

using testing::crlf;

std::string allOrdersOf(const GarmentTables& tables,
                        std::size_t storeBudget = AllOrders::kStoreBudget) {
  return testing::captureOutput(
      [&](console::OutputWriter& out) { AllOrders(tables, out, storeBudget).write(); });
}

/// The store budgets under which the mode holds each level of `expected`,
/// its output, as the deepest level held whole (the one after it would not
/// fit), from level 0 to the last: a record takes a byte a garment and one.
/// Each comes once as tight as that and once with a byte to spare for every
/// sequence of the next level, which the walk from level N - 3 uses. The
/// last level's lines are counted with those of the listing after it, as
/// many again; after a cycle there is none, and that budget holds more.
std::vector<std::size_t> budgetsForEveryBaseLevel(const GarmentTables& tables,
                                                  const std::string& expected) {
  const std::size_t recordSize = tables.garmentNames.size() + 1;
  const std::string heading = "  current sequences and next arrays: ";
  std::vector<std::size_t> levelSizes;
  for (std::size_t at = 0; at < expected.size(); at = expected.find('\n', at) + 1) {
    if (expected.compare(at, 6, "loop: ") == 0) {
      levelSizes.push_back(0);
    } else if (expected.compare(at, heading.size(), heading) != 0) {
      ++levelSizes.back();
    }
  }
  levelSizes.back() /= 2;
  std::vector<std::size_t> budgets;
  for (std::size_t level = 0; level < levelSizes.size(); ++level) {
    budgets.push_back(levelSizes[level] * recordSize);
    if (level + 1 < levelSizes.size())
      budgets.push_back(levelSizes[level] * recordSize + levelSizes[level + 1]);
  }
  return budgets;
}

/// Checks the mode against the reference with the default budget, and with
/// `levels` of the levels as the deepest held whole, drawn with `random` (all
/// of them when there are no more); false after the first failure.
bool matchesReferenceAtBaseLevels(const GarmentTables& tables, const std::string& what,
                                  std::size_t levels, std::mt19937& random) {
  const std::string expected = allOrdersReference(tables);
  std::vector<std::size_t> budgets = budgetsForEveryBaseLevel(tables, expected);
  std::shuffle(budgets.begin(), budgets.end(), random);
  budgets.resize(std::min(levels, budgets.size()));
  budgets.push_back(AllOrders::kStoreBudget);
  for (std::size_t budget : budgets) {
    const std::string actual = allOrdersOf(tables, budget);
    if (actual != expected) {
      ADD_FAILURE() << what << ", store budget " << budget << "\nexpected:\n"
                    << expected.substr(0, 3000) << "\nactual:\n"
                    << actual.substr(0, 3000);
      return false;
    }
  }
  return true;
}

/// The same with every level as the deepest held whole, in turn.
bool matchesReferenceAtEveryBaseLevel(const GarmentTables& tables, const std::string& what) {
  std::mt19937 unused;
  return matchesReferenceAtBaseLevels(tables, what, kMaxGarments, unused);
}

/// What the all-orders mode writes after the output heading for `input`.
std::string allOrdersOf(const std::string& input) {
  return testing::outputAfterHeading(input, "--all");
}

TEST(AllOrdersTest, SmallCases) {
  struct Case {
    const char* what;
    std::string input, expected;
  };
  const Case cases[] = {
      {"one garment", "a\n",
       "loop: 0\\n\n"
       "  current sequences and next arrays: \\n\n"
       " + a \\n\n"
       "a \\n\n"},
      {"a repeated pair adds its garment once", "a b\na b\na b\n",
       "loop: 0\\n\n"
       "  current sequences and next arrays: \\n\n"
       " + a \\n\n"
       "loop: 1\\n\n"
       "  current sequences and next arrays: \\n\n"
       "a  + b \\n\n"
       "a b \\n\n"},
      {"repeated pairs, several ways open", "a b c\na c\nb c\na c\nb c\n",
       "loop: 0\\n\n"
       "  current sequences and next arrays: \\n\n"
       " + a b \\n\n"
       "loop: 1\\n\n"
       "  current sequences and next arrays: \\n\n"
       "b  + a \\n\n"
       "a  + b \\n\n"
       "loop: 2\\n\n"
       "  current sequences and next arrays: \\n\n"
       "b a  + c \\n\n"
       "a b  + c \\n\n"
       "b a c \\n\n"
       "a b c \\n\n"},
      {"a cycle of all garments ends the mode at once", "a b\na b\nb a\n",
       "loop: 0\\n\n"
       "  current sequences and next arrays: \\n\n"
       " + \\n\n"},
      {"a cycle ends the mode where the records run out", "a b c\nb c\nc b\n",
       "loop: 0\\n\n"
       "  current sequences and next arrays: \\n\n"
       " + a \\n\n"
       "loop: 1\\n\n"
       "  current sequences and next arrays: \\n\n"
       "a  + \\n\n"},
      {"a garment paired with itself, in the last position", "a b c\nc c\n",
       "loop: 0\\n\n"
       "  current sequences and next arrays: \\n\n"
       " + a b \\n\n"
       "loop: 1\\n\n"
       "  current sequences and next arrays: \\n\n"
       "b  + a \\n\n"
       "a  + b \\n\n"
       "loop: 2\\n\n"
       "  current sequences and next arrays: \\n\n"
       "b a  + \\n\n"
       "a b  + \\n\n"},
      {"empty and duplicate names", " x X\n",
       "loop: 0\\n\n"
       "  current sequences and next arrays: \\n\n"
       " +  x X \\n\n"
       "loop: 1\\n\n"
       "  current sequences and next arrays: \\n\n"
       "X  +  x \\n\n"
       "  + X x \\n\n"
       "x  +  X \\n\n"
       "loop: 2\\n\n"
       "  current sequences and next arrays: \\n\n"
       "X x  +  \\n\n"
       " x  + X \\n\n"
       "x X  +  \\n\n"
       "X   + x \\n\n"
       " X  + x \\n\n"
       "x   + X \\n\n"
       "X x  \\n\n"
       " x X \\n\n"
       "x X  \\n\n"
       "X  x \\n\n"
       " X x \\n\n"
       "x  X \\n\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(allOrdersOf(c.input), crlf(c.expected)) << c.what;
}

/// A random garment table: up to 7 garments whose names are 1 to 40 bytes
/// long, below a bound drawn for each table, so that every slot width comes
/// up (8, 16 and 32 bytes and the general path); names from a small pool or
/// of few letters, so duplicates and case variants are common; sometimes an
/// empty first name; and pairs that may repeat, close cycles or pair a
/// garment with itself, looked up by name as the input would be.
GarmentTables randomTables(std::mt19937& random, std::string& description) {
  static const char* const kPool[] = {"a", "b", "c", "d", "e", "f", "g", "A", "Sock", "sOCK", "h"};
  auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const int count = 1 + below(7);
  const int longest = 1 + below(40);
  std::vector<std::string> names;
  std::string line = below(8) == 0 ? " " : "";
  for (int g = 0; g < count; ++g) {
    std::string name = kPool[below(static_cast<int>(std::size(kPool)))];
    if (below(3) != 0) {
      name.assign(static_cast<std::size_t>(1 + below(longest)), 'a');
      for (char& c : name) c = "aAb"[below(3)];
    }
    // A names line holds at most 255 bytes.
    const std::size_t blanksLeft = static_cast<std::size_t>(count - g);
    name.resize(std::min(name.size(), console::LineReader::kMaxLine - blanksLeft - line.size()));
    names.push_back(name);
    line += name + " ";
  }
  GarmentTables tables;
  tables.setNames(line);
  description = "names line \"" + line + "\", pairs:";

  std::vector<int> rank(static_cast<std::size_t>(count));
  for (int g = 0; g < count; ++g) rank[static_cast<std::size_t>(g)] = g;
  std::shuffle(rank.begin(), rank.end(), random);
  const int style = below(4);  // none, forward only, forward with repeats, anything
  const int pairs = style == 0 ? 0 : below(3 * count);
  for (int p = 0; p < pairs; ++p) {
    int first = below(count), second = below(count);
    if (style < 3) {
      if (first == second) continue;
      if (rank[static_cast<std::size_t>(first)] > rank[static_cast<std::size_t>(second)])
        std::swap(first, second);
    }
    int repeats = style >= 2 && below(3) == 0 ? 2 : 1;
    for (int r = 0; r < repeats; ++r) {
      auto spelled = [&](int g) {
        std::string name = names[static_cast<std::size_t>(g)];
        for (char& c : name)
          if (below(2) == 0) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return name;
      };
      std::string a = spelled(first), b = spelled(second);
      int found = tables.findGarment(a), other = tables.findGarment(b);
      tables.addPair(found, other);
      description += " (" + a + " " + b + ")";
    }
  }
  return tables;
}

TEST(AllOrdersTest, MatchesReferenceOnRandomTables) {
  std::mt19937 random(20261222);
  for (int round = 0; round < 3000; ++round) {
    std::string description;
    GarmentTables tables = randomTables(random, description);
    if (!matchesReferenceAtBaseLevels(tables, "round " + std::to_string(round) + ": " + description,
                                      1, random))
      return;
  }
}

TEST(AllOrdersTest, MatchesReferenceWithoutPairs) {
  for (int count = 1; count <= 7; ++count) {
    GarmentTables tables;
    tables.setNames(std::string("a b c d e f g ").substr(0, 2 * static_cast<std::size_t>(count)));
    EXPECT_TRUE(matchesReferenceAtEveryBaseLevel(tables, std::to_string(count) + " garments"));
  }
}

TEST(AllOrdersTest, CountsAdmissibleSequencesUpToTheLimit) {
  GarmentTables free;
  free.setNames("a b c d ");
  EXPECT_EQ(countAdmissibleSequences(free, 1000), 1u + 4 + 12 + 24 + 24);
  EXPECT_EQ(countAdmissibleSequences(free, 10), 11u);

  GarmentTables chain;
  chain.setNames(testing::distinctOneByteNames(kMaxGarments));
  for (int g = 0; g + 1 < kMaxGarments; ++g) chain.addPair(g, g + 1);
  EXPECT_EQ(countAdmissibleSequences(chain, 1000), std::size_t{kMaxGarments} + 1);

  // A garment paired with itself never follows all its predecessors.
  GarmentTables self;
  self.setNames("a b c ");
  self.addPair(2, 2);
  self.addPair(0, 1);
  EXPECT_EQ(countAdmissibleSequences(self, 1000), 1u + 1 + 1);
}

/// A random table of a shape that the walk of the levels must get right:
/// narrow ones (one or more chains, a chain with free garments: few
/// sequences a level, most combinations of halves empty), wide ones (few
/// pairs), layers of pairs from earlier to later garments, with some pairs
/// repeated, and now and then a pair that closes a cycle or pairs a garment
/// with itself. Garment numbers are shuffled against the chains, and up to
/// 128 garments bring numbers of both words of a GarmentSet.
GarmentTables shapedTables(std::mt19937& random, std::string& description) {
  auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const int shape = below(4);  // chains, chain and free garments, wide, layers
  const int count = shape == 2 ? 1 + below(7) : 2 + below(shape == 3 ? 12 : 127);
  GarmentTables tables;
  tables.setNames(testing::distinctOneByteNames(count));
  std::vector<int> order(static_cast<std::size_t>(count));
  for (int g = 0; g < count; ++g) order[static_cast<std::size_t>(g)] = g;
  std::shuffle(order.begin(), order.end(), random);
  auto at = [&](int i) { return order[static_cast<std::size_t>(i)]; };

  std::vector<std::pair<int, int>> pairs;
  if (shape == 0) {
    // Chains side by side: order is cut into up to three runs.
    const int chains = 1 + below(3);
    for (int i = 0; i + 1 < count; ++i)
      if ((i + 1) % ((count + chains - 1) / chains) != 0) pairs.push_back({at(i), at(i + 1)});
  } else if (shape == 1) {
    const int free = 1 + below(3);
    for (int i = 0; i + 1 < count - free; ++i) pairs.push_back({at(i), at(i + 1)});
  } else {
    const int wanted = shape == 2 ? below(3) : below(2 * count);
    for (int p = 0; p < wanted; ++p) {
      int first = below(count), second = below(count);
      if (first == second) continue;
      if (first > second) std::swap(first, second);
      pairs.push_back({at(first), at(second)});
    }
  }
  for (std::size_t p = 0, n = pairs.size(); p < n; ++p)
    if (below(6) == 0) pairs.push_back(pairs[p]);
  std::shuffle(pairs.begin(), pairs.end(), random);
  if (below(8) == 0) {
    // A cycle: a pair against the order, or a garment before itself.
    const int first = below(count), second = below(count);
    pairs.insert(pairs.begin() + below(static_cast<int>(pairs.size()) + 1),
                 {at(std::max(first, second)), at(std::min(first, second))});
  }

  description = std::to_string(count);
  description += " garments, shape ";
  description += std::to_string(shape);
  description += ", pairs:";
  for (auto [first, second] : pairs) {
    tables.addPair(first, second);
    description += ' ';
    description += std::to_string(first);
    description += '>';
    description += std::to_string(second);
  }
  return tables;
}

TEST(AllOrdersTest, MatchesReferenceOnNarrowWideAndCyclicTables) {
  std::mt19937 random(20270105);
  int rounds = 0;
  while (rounds < 600) {
    std::string description;
    GarmentTables tables = shapedTables(random, description);
    // The reference holds every sequence of every level.
    if (countAdmissibleSequences(tables, 20000) > 20000) continue;
    ++rounds;
    if (!matchesReferenceAtBaseLevels(tables, description, 2, random)) return;
  }
}

TEST(AllOrdersTest, MatchesReferenceOnNineGarments) {
  // Nine garments without pairs, 986,410 lines: walked from the start
  // sequence, 2^8 combinations of halves at the last level, each walked to
  // depth 8; walked from level 4, whose 3,024 records are loaded again for
  // each combination; and held whole.
  GarmentTables tables;
  tables.setNames("a b c d e f g h i ");
  const std::string expected = allOrdersReference(tables);
  for (std::size_t budget : {std::size_t{0}, std::size_t{3024 * 10}, AllOrders::kStoreBudget})
    EXPECT_TRUE(allOrdersOf(tables, budget) == expected) << "store budget " << budget;
}

TEST(AllOrdersTest, MatchesReferenceWithMostGarmentsAndLongNames) {
  // 128 garments in a chain but one free garment: high garment numbers and
  // one-byte names. Then a few long names, copied without fixed slots.
  std::string names = testing::distinctOneByteNames(kMaxGarments);
  GarmentTables chain;
  chain.setNames(names);
  for (int g = 1; g + 1 < kMaxGarments; ++g) chain.addPair(g, g + 1);
  std::mt19937 random(20270102);
  EXPECT_TRUE(matchesReferenceAtBaseLevels(chain, "128 garments", 4, random));

  // Names that need 16-byte and 32-byte slots, of different lengths.
  for (const char* line :
       {"jacket vest shirt undershirt tie ", "a-rather-long-coat-name-here vest hat "}) {
    GarmentTables middle;
    middle.setNames(line);
    middle.addPair(1, 0);
    EXPECT_TRUE(matchesReferenceAtEveryBaseLevel(middle, line));
  }

  GarmentTables longNames;
  longNames.setNames(std::string(40, 'x') + " " + std::string(20, 'y') + " z " +
                     std::string(100, 'w') + " ");
  longNames.addPair(2, 0);
  EXPECT_TRUE(matchesReferenceAtEveryBaseLevel(longNames, "long names"));
}

}  // namespace
}  // namespace garments
