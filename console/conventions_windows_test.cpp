// The conventions that garments, planner and lamps share, checked once on the
// Windows programs: a full device, a reader that goes away early (there is no
// SIGPIPE: the program ends quietly with the error status), an empty input,
// and the same bytes on two runs of a failing input. The POSIX-only cases
// (SIGPIPE, a directory as input, a non-blocking output) are in
// conventions_test.cpp.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>

#include "run_process.h"

namespace {

using console::testing::ProcessOptions;
using console::testing::ProcessResult;
using console::testing::runProcess;

struct Program {
  const char* name;
  const char* path;
  /// The first line of every run.
  std::string banner;
  /// The whole output on an empty input (lamps without its random lamps).
  std::string onEmptyInput;
  /// An input whose output is several times a pipe's capacity.
  std::string largeInput;
};

const Program kPrograms[] = {
    {"garments", GARMENTS_PROGRAM, "==== Eingabe ====\\n\r\n",
     "==== Eingabe ====\\n\r\n \\n\r\n\r\n==== Ausgabe ====\\n\r\n"
     "    gen.single.seq.:0: visited: FALSE\\n\r\n \\n\r\n\\n\r\n"
     "loop: 0\\n\r\n  current sequences and next arrays: \\n\r\n +  \\n\r\n \\n\r\n",
     "a b c d e f g\n"},
    {"planner", PLANNER_PROGRAM, "==Kalvendor==\r\n", "==Kalvendor==\r\n",
     "1\n1\n2\n4\n8\n16\n32\n64\n128\n256\n512\n1024\n2048\n4096\n8192\n"},
    {"lamps", LAMPS_PROGRAM, "========Die Lumitrix========\r\n", "========Die Lumitrix========\r\n",
     std::string(200000, 'x')},
};

ProcessOptions withTimeout() {
  ProcessOptions options;
  options.timeoutSeconds = 20;
  return options;
}

TEST(WindowsConventionsTest, AFullDeviceIsAWriteError) {
  for (const Program& program : kPrograms) {
    SCOPED_TRACE(program.name);
    // Wine's drive Z: is the host's root, so this is Linux's full device.
    ProcessOptions options = withTimeout();
    options.standardOutputPath = "Z:\\dev\\full";
    ProcessResult result = runProcess(program.path, {}, program.largeInput, options);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitStatus, 217);
    EXPECT_EQ(result.standardError,
              std::string(program.name) + ": write error: No space left on device\n");
  }
}

TEST(WindowsConventionsTest, AReaderThatClosesEarlyEndsTheRunQuietlyWithTheErrorStatus) {
  for (const Program& program : kPrograms) {
    SCOPED_TRACE(program.name);
    // As `program | head -c 100`.
    ProcessOptions options = withTimeout();
    options.stopReadingOutputAfter = 100;
    ProcessResult result = runProcess(program.path, {}, program.largeInput, options);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitStatus, 217);
    EXPECT_EQ(result.standardError, "");
    EXPECT_TRUE(result.standardOutput.starts_with(program.banner)) << result.standardOutput;
  }
}

TEST(WindowsConventionsTest, AnEmptyInputIsANormalRun) {
  for (const Program& program : kPrograms) {
    SCOPED_TRACE(program.name);
    ProcessResult result = runProcess(program.path, {}, "", withTimeout());
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.standardError, "");
    EXPECT_TRUE(result.standardOutput.starts_with(program.onEmptyInput)) << result.standardOutput;
  }
}

TEST(WindowsConventionsTest, TwoRunsOnAFailingInputGiveTheSameBytes) {
  // The code address in the report is the one the linker chose.
  for (auto [path, argument, input] : {std::tuple{GARMENTS_PROGRAM, "--all", "a b\nc a\n"},
                                       std::tuple{PLANNER_PROGRAM, "", "10\n1.5\n"}}) {
    SCOPED_TRACE(path);
    ProcessResult first = runProcess(path, {argument}, input);
    ProcessResult second = runProcess(path, {argument}, input);
    EXPECT_EQ(first.exitStatus, 217);
    EXPECT_NE(first.standardOutput.find("An unhandled exception occurred at $"), std::string::npos);
    EXPECT_EQ(first.standardOutput, second.standardOutput);
  }
}

}  // namespace
