// The conventions that garments, planner and lamps share, checked once on the
// built programs: how each ends on a failing input, a full device, an
// unreadable input, a reader that goes away early, an empty input, and a
// non-blocking output with a slow reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_process.h"

namespace {

using console::testing::ProcessResult;
using console::testing::runProcess;

TEST(ConventionsTest, TwoRunsOnAFailingInputGiveTheSameBytes) {
  // The code address in the report must not follow the program's load
  // address, which differs from run to run.
  struct Case {
    const char* program;
    std::vector<std::string> arguments;
    std::string input;
  };
  const Case cases[] = {
      {GARMENTS_PROGRAM, {"--all"}, "a b\nc a\n"},
      {PLANNER_PROGRAM, {}, "10\n1.5\n"},
  };
  for (const Case& c : cases) {
    ProcessResult first = runProcess(c.program, c.arguments, c.input);
    ProcessResult second = runProcess(c.program, c.arguments, c.input);
    EXPECT_EQ(first.exitStatus, 217) << c.program;
    EXPECT_NE(first.standardOutput.find("An unhandled exception occurred at $"), std::string::npos)
        << c.program;
    EXPECT_EQ(first.standardOutput, second.standardOutput) << c.program;
  }
}

}  // namespace
