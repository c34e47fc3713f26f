// The built program with keys piped in: what it writes must be what the model
// writes for the automaton that its own solution block shows.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "play_model.h"
#include "run_process.h"

namespace lamps {
namespace {

using console::testing::ProcessResult;
using console::testing::runProcess;
using testing::Table;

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

bool allReachable(const Table& t) {
  std::array<bool, 3> seen{true, false, false};
  for (int round = 0; round < 3; ++round)
    for (int s = 0; s < 3; ++s)
      if (seen[s]) seen[t.next[s][0]] = seen[t.next[s][1]] = true;
  return seen[1] && seen[2];
}

TEST(ProgramTest, PipedKeysFollowTheModel) {
  std::mt19937 random(4);
  const std::string alphabet = "0000011111rRsSx\r\b\x1b[A ";
  for (int run = 0; run < 20; ++run) {
    std::string keys;
    for (int i = 0; i < 60; ++i) keys += alphabet[random() % alphabet.size()];
    runAndCheck(keys + (run % 2 == 0 ? "q" : "Q") + "01");
  }
}

TEST(ProgramTest, EndOfInputEndsQuietlyWithStatusZero) {
  runAndCheck("");
  runAndCheck("0110r1");
  ProcessResult nothing = runLamps("");
  EXPECT_EQ(nothing.exitStatus, 0);
  EXPECT_EQ(nothing.standardOutput.substr(0, 30), "========Die Lumitrix========\r\n");
  EXPECT_EQ(nothing.standardOutput.size(), 34u);
}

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

TEST(ProgramTest, AWriteErrorIsReported) {
  console::testing::ProcessOptions options;
  options.timeoutSeconds = 20;
  options.standardOutputPath = "/dev/full";
  ProcessResult result = runProcess(LAMPS_PROGRAM, {}, "01q", options);
  EXPECT_NE(result.exitStatus, 0);
  EXPECT_EQ(result.standardError, "lamps: write error: No space left on device\n");
}

/// How a run whose reader closes the pipe after the first bytes ended.
struct EarlyCloseResult {
  int waitStatus = 0;
  bool ended = false;
  std::string standardError;
  /// How much of the keys the program had read when it ended.
  off_t keysRead = 0;
};

/// Runs the program with `keys` from a file and standard output into a pipe
/// from which only `bytes` are read before it is closed.
EarlyCloseResult runWithEarlyClose(const std::string& keys, std::size_t bytes,
                                   bool sigpipeIgnored) {
  EarlyCloseResult result;
  std::FILE* input = std::tmpfile();
  std::FILE* errors = std::tmpfile();
  int out[2];
  if (input == nullptr || errors == nullptr || ::pipe(out) != 0) return result;
  std::fwrite(keys.data(), 1, keys.size(), input);
  std::fflush(input);
  std::rewind(input);
  pid_t child = ::fork();
  if (child == 0) {
    ::dup2(fileno(input), STDIN_FILENO);
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(fileno(errors), STDERR_FILENO);
    ::close(out[0]);
    ::close(out[1]);
    ::signal(SIGPIPE, sigpipeIgnored ? SIG_IGN : SIG_DFL);
    ::execl(LAMPS_PROGRAM, LAMPS_PROGRAM, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  std::string got(bytes, '\0');
  std::size_t have = 0;
  while (have < bytes) {
    ssize_t n = ::read(out[0], got.data() + have, bytes - have);
    if (n <= 0) break;
    have += static_cast<std::size_t>(n);
  }
  ::close(out[0]);
  for (int waited = 0; waited < 10000 && !result.ended; ++waited) {
    result.ended = ::waitpid(child, &result.waitStatus, WNOHANG) == child;
    if (!result.ended) ::usleep(1000);
  }
  if (!result.ended) {
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
  }
  // The child shared the file offset of the keys.
  result.keysRead = ::lseek(fileno(input), 0, SEEK_CUR);
  std::rewind(errors);
  for (int c; (c = std::fgetc(errors)) != EOF;) result.standardError += static_cast<char>(c);
  std::fclose(input);
  std::fclose(errors);
  return result;
}

TEST(ProgramTest, AReaderThatClosesThePipeEndsTheProgramPromptlyAndQuietly) {
  // Each s writes its solution block again: far more output than a pipe holds.
  const std::string keys(200000, 's');
  for (bool sigpipeIgnored : {false, true}) {
    SCOPED_TRACE(sigpipeIgnored ? "SIGPIPE ignored" : "SIGPIPE default");
    EarlyCloseResult result = runWithEarlyClose(keys, 100, sigpipeIgnored);
    ASSERT_TRUE(result.ended) << "the program went on after its reader had gone";
    ASSERT_TRUE(WIFSIGNALED(result.waitStatus));
    EXPECT_EQ(WTERMSIG(result.waitStatus), SIGPIPE);
    EXPECT_EQ(result.standardError, "");
    EXPECT_LT(result.keysRead, static_cast<off_t>(keys.size()));
  }
}

TEST(ProgramTest, AnUnreadableInputIsReported) {
  // A directory as standard input: it opens, but cannot be read.
  ProcessResult result = runProcess("/bin/sh", {"-c", "exec \"$0\" < /", LAMPS_PROGRAM}, "");
  EXPECT_EQ(result.exitStatus, 217);
  EXPECT_EQ(result.standardError, "lamps: read error: Is a directory\n");
  EXPECT_EQ(result.standardOutput.substr(0, 30), "========Die Lumitrix========\r\n");
}

}  // namespace
}  // namespace lamps
