// lamps.exe with keys piped in, under Windows: every byte is a key, and the
// output is, byte for byte, what the model writes for the automaton that the
// program's own solution block shows (so CR LF passes untranslated both ways).
// The same as the Linux program tests that need no POSIX facility.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "play_model.h"
#include "run_process.h"

namespace lamps {
namespace {

using console::testing::ProcessResult;

ProcessResult runLamps(const std::string& keys) {
  console::testing::ProcessOptions options;
  options.timeoutSeconds = 20;
  return console::testing::runProcess(LAMPS_PROGRAM, {}, keys, options);
}

TEST(PipedKeysTest, OutputFollowsTheModel) {
  std::mt19937 random(4);
  // LF, CR and the bytes of an arrow key among them: nothing may translate.
  const std::string alphabet = "0000011111rRsSx\r\n\b\x1b[A ";
  for (int run = 0; run < 10; ++run) {
    std::string keys = "s";
    for (int i = 0; i < 60; ++i) keys += alphabet[random() % alphabet.size()];
    keys += run % 2 == 0 ? "q01" : "";
    ProcessResult result = runLamps(keys);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.standardError, "");
    std::optional<testing::Table> table = testing::tableFromTranscript(result.standardOutput);
    ASSERT_TRUE(table.has_value()) << result.standardOutput;
    EXPECT_EQ(result.standardOutput, testing::modelTranscript(*table, keys)) << "run " << run;
  }
}

TEST(PipedKeysTest, EndOfInputEndsQuietlyWithStatusZero) {
  ProcessResult nothing = runLamps("");
  EXPECT_EQ(nothing.exitStatus, 0);
  EXPECT_EQ(nothing.standardOutput.substr(0, 30), "========Die Lumitrix========\r\n");
  EXPECT_EQ(nothing.standardOutput.size(), 34u);
}

}  // namespace
}  // namespace lamps
