#include "garments.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "run_in_process.h"
#include "run_process.h"

namespace garments {
namespace {

using testing::crlf;
using testing::runGarments;

// The comparison with this text is exact, so runGarments has to return the address after the
// dollar sign as eight literal X characters. The real digits are not predictable enough to
// compare.
const char kReport[] =
    "An unhandled exception occurred at $XXXXXXXX :\n"
    "Exception : Invalid Garment at line start\n";

// An unknown name ends the run while pairs are still being read: the offending line is echoed, the
// report follows, and the "Ausgabe" heading never appears. An argument that selects no mode still
// reads and checks the input, prints both headings and ends with 0.
TEST(GarmentsTest, ReadsEchoesAndSelectsByFirstArgument) {
  struct Case {
    const char* what;
    std::string input;
    // No value and an empty string are different cases: std::nullopt runs both modes, while "" is
    // an argument that matches neither mode and selects nothing.
    std::optional<std::string> argument;
    // Written with bare LF and passed through crlf before comparing. The "\\n" in front of each
    // line end is the visible backslash and n that the program prints itself.
    std::string expected;
    int status;
  };
  // 250 + 5 = 255 characters, exactly the longest line kept. A shorter names line is echoed with a
  // blank added at its end; here there is no room for one, so "bcde" must be taken as a name
  // without it.
  const std::string full255 = std::string(250, 'a') + " bcde";
  const Case cases[] = {
      {"an argument differing in case selects nothing", "socks shoes\nsocks shoes\n", "--ALL",
       "==== Eingabe ====\\n\nsocks shoes \\n\nsocks shoes\\n\n\n==== Ausgabe ====\\n\n", 0},
      {"an empty argument selects nothing", "a\n", "",
       "==== Eingabe ====\\n\na \\n\n\n==== Ausgabe ====\\n\n", 0},
      {"an unknown first name stops after its echo", "socks shoes\nsocks shoes\nhat shoes\nx\n",
       "--all",
       "==== Eingabe ====\\n\nsocks shoes \\n\nsocks shoes\\n\nhat shoes\\n\n" +
           std::string(kReport),
       217},
      {"an unknown second name", "socks shoes\nSOCKS hat\n", "--all",
       "==== Eingabe ====\\n\nsocks shoes \\n\nSOCKS hat\\n\n" + std::string(kReport), 217},
      {"a blank after the second name is part of it", "a b\na b \n", "--all",
       "==== Eingabe ====\\n\na b \\n\na b \\n\n" + std::string(kReport), 217},
      {"three words: the second name holds a blank", "a b c\na b c\n", "--all",
       "==== Eingabe ====\\n\na b c \\n\na b c\\n\n" + std::string(kReport), 217},
      {"a line of blanks does not end the pairs", "a b\n   \na b\n", "--all",
       "==== Eingabe ====\\n\na b \\n\n   \\n\n" + std::string(kReport), 217},
      {"a line without blank: the empty name first, the line second", " a\na\n", "--only-one",
       "==== Eingabe ====\\n\n a \\n\na\\n\n\n==== Ausgabe ====\\n\n"
       "    gen.single.seq.:0: visited: FALSE\\n\n"
       "    gen.single.seq.:1:a visited: FALSE\\n\n"
       "    gen.single.seq.:0: visited: TRUE\\n\n"
       " a \\n\n",
       0},
      {"control bytes before the only name of a line without blank go",
       " a\n\ta\n\x01\x1f"
       "a\n",
       "--only-one",
       "==== Eingabe ====\\n\n a \\n\n\ta\\n\n\x01\x1f"
       "a\\n\n\n==== Ausgabe ====\\n\n"
       "    gen.single.seq.:0: visited: FALSE\\n\n"
       "    gen.single.seq.:1:a visited: FALSE\\n\n"
       "    gen.single.seq.:0: visited: TRUE\\n\n"
       "    gen.single.seq.:0: visited: TRUE\\n\n"
       " a \\n\n",
       0},
      {"a NUL before the only name of a line without blank goes", std::string(" a\n\0a\n", 6),
       "--only-one",
       "==== Eingabe ====\\n\n a \\n\n" + std::string("\0a", 2) +
           "\\n\n\n==== Ausgabe ====\\n\n"
           "    gen.single.seq.:0: visited: FALSE\\n\n"
           "    gen.single.seq.:1:a visited: FALSE\\n\n"
           "    gen.single.seq.:0: visited: TRUE\\n\n"
           " a \\n\n",
       0},
      {"without the empty name, a line without blank fails on its first name", "a\n\ta\n", "--all",
       "==== Eingabe ====\\n\na \\n\n\ta\\n\n" + std::string(kReport), 217},
      {"nothing after the ending empty line is read", "a b\nb a\n\nhat coat\n", "--only-one",
       "==== Eingabe ====\\n\na b \\n\nb a\\n\n\n==== Ausgabe ====\\n\n"
       "    gen.single.seq.:0:a visited: FALSE\\n\n"
       "    gen.single.seq.:1:b visited: FALSE\\n\n"
       "    gen.single.seq.:1:b visited: TRUE\\n\n"
       "b a \\n\n",
       0},
      {"the end of input ends the pairs, also without a line end", "a b\nb a", "--only-one",
       "==== Eingabe ====\\n\na b \\n\nb a\\n\n\n==== Ausgabe ====\\n\n"
       "    gen.single.seq.:0:a visited: FALSE\\n\n"
       "    gen.single.seq.:1:b visited: FALSE\\n\n"
       "    gen.single.seq.:1:b visited: TRUE\\n\n"
       "b a \\n\n",
       0},
      {"no input at all: one garment with an empty name, both modes", "", std::nullopt,
       "==== Eingabe ====\\n\n \\n\n\n==== Ausgabe ====\\n\n"
       "    gen.single.seq.:0: visited: FALSE\\n\n"
       " \\n\n"
       "\\n\n"
       "loop: 0\\n\n"
       "  current sequences and next arrays: \\n\n"
       " +  \\n\n"
       " \\n\n",
       0},
      {"a full names line without a final blank: its rest is the last name", full255 + "\n",
       "--only-one",
       "==== Eingabe ====\\n\n" + full255 + "\\n\n\n==== Ausgabe ====\\n\n" +
           "    gen.single.seq.:0:" + std::string(250, 'a') + " visited: FALSE\\n\n" +
           "    gen.single.seq.:1:bcde visited: FALSE\\n\n" + std::string(250, 'a') + " bcde \\n\n",
       0},
      {"a longer names line is cut to 255 characters, its rest discarded",
       std::string(260, 'n') + " x\n", "--only-one",
       "==== Eingabe ====\\n\n" + std::string(255, 'n') + "\\n\n\n==== Ausgabe ====\\n\n" +
           "    gen.single.seq.:0:" + std::string(255, 'n') + " visited: FALSE\\n\n" +
           std::string(255, 'n') + " \\n\n",
       0},
  };
  for (const Case& c : cases) {
    testing::RunResult result = runGarments(c.input, c.argument);
    // The label is streamed because every case fails on this same line, and only the text tells
    // which one it was.
    EXPECT_EQ(result.output, crlf(c.expected)) << c.what;
    EXPECT_EQ(result.status, c.status) << c.what;
  }
}

TEST(GarmentsTest, AllLineEndsReadAlike) {
  const std::string lf = "a b c\nb a\nc b\n\nignored\n";
  // The baseline comes from the program itself, so this test shows only that the variants agree
  // with it; the table above is what pins the text. In the third variant "\n\r" counts as two line
  // ends, LF and then a lone CR, which makes the empty line that stops the reading.
  const std::string expected = runGarments(lf).output;
  const std::string variants[] = {
      "a b c\r\nb a\r\nc b\r\n\r\nignored\r\n",
      "a b c\rb a\rc b\r\rignored\r",
      "a b c\rb a\r\nc b\n\rignored",
      "a b c\nb a\nc b",
  };
  for (const std::string& input : variants) EXPECT_EQ(runGarments(input).output, expected) << input;
}

// The build has to define GARMENTS_PROGRAM as a string holding the path of the program, or this
// does not compile.
const std::string kProgram = GARMENTS_PROGRAM;

TEST(GarmentsProcessTest, OddInputNeverCrashesOrHangs) {
  // The explicit length of 12, two lines of 6 bytes, is needed because construction from a plain
  // literal would stop at the first NUL.
  const std::string nulName("a\0b c\na\0b c\n", 12);
  const std::string cases[] = {
      "",
      "\n",
      "\r",
      "\r\n\r\n",
      std::string(100000, 'x'),
      std::string(1000, ' ') + "\n" + std::string(1000, ' ') + "\n",
      "a b\n" + std::string(5000, 'a') + " b\n",
      "a b\na " + std::string(5000, 'b') + "\n",
      nulName,
      std::string("\0\0\0\n\0\0\0\n", 8),
      "\xff\xfe \x80\x81\n\xff\xfe \x80\x81\n",
      "\ta\tb\t\n\ta\tb\t\n",
      "\x01\x02\x1b[2J \x7f\n\x01\x02\x1b[2J \x7f\n",
      "a b\ra b\r\nb a\n\r\n",
      "a b c",
      "a b\na b",
  };
  for (const std::string& input : cases) {
    // Both modes run on each input, since a name or pair that one handles well may still trip the
    // other.
    for (const char* argument : {"--only-one", "--all"}) {
      console::testing::ProcessOptions options;
      options.timeoutSeconds = 20;
      auto result = console::testing::runProcess(kProgram, {argument}, input, options);
      EXPECT_FALSE(result.timedOut);
      EXPECT_EQ(result.signal, 0);
      // Either ending is accepted because some of these inputs name unknown garments; what matters
      // is that the program chose to end.
      EXPECT_TRUE(result.exitStatus == 0 || result.exitStatus == 217) << result.exitStatus;
      // rfind with position 0 can match only at the start, so this is a prefix test. The CR LF is
      // spelled out because this output does not go through crlf.
      EXPECT_EQ(result.standardOutput.rfind("==== Eingabe ====\\n\r\n", 0), 0u);
      EXPECT_EQ(result.standardError, "");
    }
  }
}

// Visiting b looks at a once for each stored pair, and a is already visited by then, so 20000 pair
// lines give 20000 TRUE lines. Dropping duplicates would leave just one.
TEST(GarmentsProcessTest, ManyRepeatedPairsAreAllKept) {
  std::string input = "a b\n";
  for (int i = 0; i < 20000; ++i) input += "a b\n";
  auto result = console::testing::runProcess(kProgram, {"--only-one"}, input);
  EXPECT_EQ(result.exitStatus, 0);
  std::size_t trueLines = 0;
  for (std::size_t at = result.standardOutput.find("0:a visited: TRUE"); at != std::string::npos;
       at = result.standardOutput.find("0:a visited: TRUE", at + 1))
    ++trueLines;
  EXPECT_EQ(trueLines, 20000u);
}

#if !defined(SANITIZED_BUILD)
// Sanitizers such as AddressSanitizer reserve far more address space than 16 MiB, so this test and
// the next exist only in builds without them.
TEST(GarmentsProcessTest, ExhaustedMemoryEndsInReportAfterCompleteOutput) {
  if (!console::testing::addressSpaceLimitIsEnforced())
    GTEST_SKIP() << "an address-space limit holds no program here";
  // Millions of copies of one pair, every copy kept: the precedence tables
  // grow with the input until a small address-space limit stops them.
  const std::size_t copies = 4000000;
  const std::string pairLine = "a b\n";
  std::string input = "a b\n";
  // The names line and 4,000,000 pair lines of 4 bytes each make 16,000,004 bytes; reserving them
  // once avoids repeated copying.
  input.reserve(pairLine.size() * (copies + 1));
  for (std::size_t i = 0; i < copies; ++i) input += pairLine;
  console::testing::ProcessOptions options;
  options.addressSpaceLimit = std::size_t{16} << 20;
  auto result = console::testing::runProcess(kProgram, {"--all"}, input, options);
  // An unknown garment gives 217 too, so the status alone does not prove that memory ran out; the
  // check of the tail below does.
  EXPECT_EQ(result.exitStatus, 217);
  EXPECT_EQ(result.standardError, "");

  // The heading and the echo of the names and of every pair line read, up
  // to the one whose pair found no room, each line whole; then the report.
  const std::string& out = result.standardOutput;
  // The names line is echoed with its added blank, a pair line without one, which is why head and
  // echo differ.
  const std::string head = "==== Eingabe ====\\n\r\na b \\n\r\n";
  const std::string echo = "a b\\n\r\n";
  const std::string tail = "EOutOfMemory : Out of memory\r\n";
  ASSERT_EQ(out.compare(0, head.size(), head), 0);
  const std::size_t report = out.find("An unhandled exception occurred at $");
  ASSERT_NE(report, std::string::npos);
  // 48 is the rest of the report's first line: 36 characters up to the dollar sign, 8 address
  // digits, and 4 for " :" with CR LF. Nothing may follow the tail.
  EXPECT_EQ(out.size(), report + 48 + tail.size());
  EXPECT_EQ(out.compare(out.size() - tail.size(), tail.size(), tail), 0);
  // Cannot wrap below zero: the output was just asserted to start with head, which does not
  // contain the report text.
  const std::size_t echoed = (report - head.size()) / echo.size();
  // The division rounds down, so multiplying back detects a line cut short. With a head of 29
  // bytes and echoes of 7, a report at 50 means 3 whole lines, while one at 52 also gives 3 but
  // fails here.
  EXPECT_EQ(head.size() + echoed * echo.size(), report);
  EXPECT_GT(echoed, 0u);
  // Memory has to run out partway; if every copy were echoed, the limit would no longer be testing
  // the growth of the tables.
  EXPECT_LT(echoed, copies);
  std::size_t wholeLines = 0;
  // The length check alone would accept wrong bytes of the right count, so each echoed line is
  // compared as well.
  for (std::size_t at = head.size(); at < report && out.compare(at, echo.size(), echo) == 0;
       at += echo.size())
    ++wholeLines;
  EXPECT_EQ(wholeLines, echoed);
}

TEST(GarmentsProcessTest, IntoAFileTheSameBytesAsThroughAPipe) {
  // Into a regular file the output goes in larger units (several here:
  // 8 garments without pairs write 2.4 MB).
  const std::string input = "a b c d e f g h\n";
  auto piped = console::testing::runProcess(kProgram, {"--all"}, input);
  ASSERT_EQ(piped.exitStatus, 0);
  char path[] = "/tmp/garments-output-XXXXXX";
  const int fd = ::mkstemp(path);
  ASSERT_GE(fd, 0);
  console::testing::ProcessOptions options;
  options.standardOutputPath = path;
  auto result = console::testing::runProcess(kProgram, {"--all"}, input, options);
  std::string written;
  char buffer[1 << 16];
  for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
    written.append(buffer, static_cast<std::size_t>(got));
  ::close(fd);
  ::unlink(path);
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_GT(written.size(), std::size_t{2} << 20);
  EXPECT_TRUE(written == piped.standardOutput);
}

TEST(GarmentsProcessTest, AllOrdersNeedLittleMemoryHoweverManyThereAre) {
  if (!console::testing::addressSpaceLimitIsEnforced())
    GTEST_SKIP() << "an address-space limit holds no program here";
  // Ten garments without pairs: 3,628,800 orders and 255 MB of output, under
  // a 16 MiB address-space limit; the orders alone, a byte a garment, would
  // take 36 MB.
  console::testing::ProcessOptions options;
  options.addressSpaceLimit = std::size_t{16} << 20;
  // The output is discarded because holding 255 MB of it would serve no check here.
  options.standardOutputPath = "/dev/null";
  auto result = console::testing::runProcess(kProgram, {"--all"}, "a b c d e f g h i j\n", options);
  // Running out of memory would end in 217, so a status of 0 is the proof that the orders were
  // written within the limit.
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.standardError, "");
}
#endif

}  // namespace
}  // namespace garments
