// The built program with keys piped in, on every platform: what it writes
// must be, byte for byte, what the model writes for the automaton that its
// own solution block shows, so that CR LF passes untranslated both ways.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "generation_model.h"
#include "play_model.h"
#include "run_process.h"

namespace lamps {
namespace {

using console::testing::ProcessResult;
using console::testing::runProcess;
using testing::allReachable;
using testing::Table;

// Under Wine each run of the program takes about 80 ms: there the random
// runs are fewer, and the many runs of the first argument's test are left
// out, since the option is compared by the same code on every platform.
#ifdef _WIN32
constexpr int kRandomRuns = 10;
#else
constexpr int kRandomRuns = 20;
#endif

ProcessResult runLamps(const std::string& keys, const std::vector<std::string>& arguments = {}) {
  console::testing::ProcessOptions options;
  options.timeoutSeconds = 20;
  return runProcess(LAMPS_PROGRAM, arguments, keys, options);
}

/// Runs with "s" first, so the transcript shows the automaton, then `keys`.
Table runAndCheck(const std::string& keys, const std::vector<std::string>& arguments = {}) {
  ProcessResult result = runLamps("s" + keys, arguments);
  EXPECT_FALSE(result.timedOut);
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.standardError, "");
  std::optional<Table> table = testing::tableFromTranscript(result.standardOutput);
  EXPECT_TRUE(table.has_value()) << result.standardOutput;
  if (!table) return {};
  EXPECT_EQ(result.standardOutput, testing::modelTranscript(*table, "s" + keys))
      << "keys s" << keys;
  return *table;
}

TEST(ProgramTest, PipedKeysFollowTheModel) {
  std::mt19937 random(4);
  // LF, CR and the bytes of an arrow key among them: nothing may translate.
  const std::string alphabet = "0000011111rRsSx\r\n\b\x1b[A ";
  for (int run = 0; run < kRandomRuns; ++run) {
    std::string keys;
    for (int i = 0; i < 60; ++i) keys += alphabet[random() % alphabet.size()];
    runAndCheck(keys + (run % 2 == 0 ? "q" : "Q") + "01");
  }
}

TEST(ProgramTest, PipedKeysAreOneKeyPerByteAlsoForCharactersOfSeveralBytes) {
  runAndCheck("1\u00E4\u20AC0\xC3\U0001F600q");
}

TEST(ProgramTest, EndOfInputEndsQuietlyWithStatusZero) {
  runAndCheck("");
  runAndCheck("0110r1");
}

#ifndef _WIN32
TEST(ProgramTest, OnlyTheExactFirstArgumentKeepsUnreachableStates) {
  // About a third of the drawn automata leave a state unreachable, so within
  // a few dozen runs with the option one of them shows; without the option
  // as the first argument, none may.
  bool sawUnreachable = false;
  for (int run = 0; run < 200 && !sawUnreachable; ++run)
    sawUnreachable = !allReachable(runAndCheck("q", {"--allow-not-visitable-states", "x"}));
  EXPECT_TRUE(sawUnreachable);
  const std::vector<std::vector<std::string>> others = {{},
                                                        {"x", "--allow-not-visitable-states"},
                                                        {"--allow-not-visitable-states="},
                                                        {"--ALLOW-NOT-VISITABLE-STATES"},
                                                        {""}};
  for (int run = 0; run < 40; ++run) {
    const std::vector<std::string>& arguments = others[run % others.size()];
    ASSERT_TRUE(allReachable(runAndCheck("q", arguments))) << "run " << run;
  }
}
#endif

}  // namespace
}  // namespace lamps
