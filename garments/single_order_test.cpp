/*
 * Runs the garments program in process in its single-order mode and compares the text it writes,
 * trace lines and final order line, with exact expectations. Input goes through singleOrderOf,
 * which drops everything up to the output heading. The first test covers small tables with cycles,
 * repeated pairs and duplicate names; the second drives the recursion through a full table.
 */
#include "single_order.h"

#include <gtest/gtest.h>

#include <string>

#include "run_in_process.h"

namespace garments {
namespace {

using testing::crlf;

/// What the single-order mode writes after the output heading for `input`.
std::string singleOrderOf(const std::string& input) {
  // Also expects exit status 0. If the heading is absent, the result starts with "(no heading) ",
  // so the comparison fails and shows the whole output.
  return testing::outputAfterHeading(input, "--only-one");
}

TEST(SingleOrderTest, TracesEveryVisit) {
  struct Case {
    const char* what;
    std::string input, expected;
  };
  // Each table garment is visited once from the top loop and once per stored pair naming it as
  // predecessor, so a trace has garments plus pairs lines. In the cycle case, 2 garments and 2
  // pairs give 4 lines: a enters b, b meets a again and is placed first, then the loop meets b
  // again.
  const Case cases[] = {
      {"no pairs: table order, all first visits", "c a b\n",
       "    gen.single.seq.:0:c visited: FALSE\\n\n"
       "    gen.single.seq.:1:a visited: FALSE\\n\n"
       "    gen.single.seq.:2:b visited: FALSE\\n\n"
       "c a b \\n\n"},
      {"one garment with an empty name", "",
       "    gen.single.seq.:0: visited: FALSE\\n\n"
       " \\n\n"},
      {"a cycle: the closing pair is not honoured", "a b\na b\nb a\n",
       "    gen.single.seq.:0:a visited: FALSE\\n\n"
       "    gen.single.seq.:1:b visited: FALSE\\n\n"
       "    gen.single.seq.:0:a visited: TRUE\\n\n"
       "    gen.single.seq.:1:b visited: TRUE\\n\n"
       "b a \\n\n"},
      {"a garment paired with itself", "a b\na a\n",
       "    gen.single.seq.:0:a visited: FALSE\\n\n"
       "    gen.single.seq.:0:a visited: TRUE\\n\n"
       "    gen.single.seq.:1:b visited: FALSE\\n\n"
       "a b \\n\n"},
      {"a repeated pair: one line per stored copy, more copies than garments",
       "a b\na b\nA B\na b\n",
       "    gen.single.seq.:0:a visited: FALSE\\n\n"
       "    gen.single.seq.:1:b visited: FALSE\\n\n"
       "    gen.single.seq.:0:a visited: TRUE\\n\n"
       "    gen.single.seq.:0:a visited: TRUE\\n\n"
       "    gen.single.seq.:0:a visited: TRUE\\n\n"
       "a b \\n\n"},
      {"duplicate names: pairs refer to the first", "x y X\ny x\n",
       "    gen.single.seq.:0:x visited: FALSE\\n\n"
       "    gen.single.seq.:1:y visited: FALSE\\n\n"
       "    gen.single.seq.:1:y visited: TRUE\\n\n"
       "    gen.single.seq.:2:X visited: FALSE\\n\n"
       "y x X \\n\n"},
      {"a chain deeper than the table order", "d c b a\nb a\nc b\nd c\n",
       "    gen.single.seq.:0:d visited: FALSE\\n\n"
       "    gen.single.seq.:1:c visited: FALSE\\n\n"
       "    gen.single.seq.:0:d visited: TRUE\\n\n"
       "    gen.single.seq.:2:b visited: FALSE\\n\n"
       "    gen.single.seq.:1:c visited: TRUE\\n\n"
       "    gen.single.seq.:3:a visited: FALSE\\n\n"
       "    gen.single.seq.:2:b visited: TRUE\\n\n"
       "d c b a \\n\n"},
  };
  // The "\\n" in the expectations is a literal backslash and n, which crlf leaves alone; only real
  // line feeds gain a CR.
  for (const Case& c : cases) EXPECT_EQ(singleOrderOf(c.input), crlf(c.expected)) << c.what;
}

TEST(SingleOrderTest, LongestChainIsFollowedToItsEnd) {
  // 128 one-byte names, each garment put on after the next one in the table:
  // the search goes down the whole chain from the first garment.
  std::string names = testing::distinctOneByteNames(kMaxGarments);
  std::string input = names + "\n";
  // Names sit at even offsets with blanks between, so name g is names[2 * g]. Each line puts
  // garment g + 1 before garment g.
  for (int g = 0; g + 1 < kMaxGarments; ++g) input += {names[2 * g + 2], ' ', names[2 * g], '\n'};
  std::string output = singleOrderOf(input);

  std::string order;
  // Garments are placed as the recursion unwinds, so the last in the table comes first.
  for (int g = kMaxGarments - 1; g >= 0; --g) order += {names[2 * g], ' '};
  order += "\\n\r\n";
  // Without this stop, a shorter output would make the unsigned subtraction below wrap and substr
  // throw.
  ASSERT_GE(output.size(), order.size());
  EXPECT_EQ(output.substr(output.size() - order.size()), order);
  auto count = [&](const std::string& word) {
    std::size_t n = 0;
    for (std::size_t at = output.find(word); at != std::string::npos;
         at = output.find(word, at + 1))
      ++n;
    return n;
  };
  EXPECT_EQ(count(" visited: FALSE"), 128u);
  // The visit of garment 0 reaches all the others, so the top loop meets garments 1 to 127 a
  // second time.
  EXPECT_EQ(count(" visited: TRUE"), 127u);
}

}  // namespace
}  // namespace garments
