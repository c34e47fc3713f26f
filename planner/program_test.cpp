// The planner program as a user runs it, on the paths where its output goes
// wrong: a full device, and a reader that stops reading.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "run_process.h"

namespace {

/// Income 1 and the prices 1, 2, 4, ..., 2^19: a plan of 2^20 - 1 months,
/// some 60 MB of output.
std::string longPlanInput() {
  std::string input = "1\n";
  for (int bit = 0; bit < 20; ++bit) input += std::to_string(1 << bit) + "\n";
  return input;
}

TEST(PlannerWriteErrorTest, AFullDeviceIsReportedOnEveryPath) {
  struct Case {
    const char* name;
    std::string input;
  };
  const Case cases[] = {
      {"short plan, refused at the last flush", "10\n3\n5\n8\n"},
      {"long plan, refused in the middle", longPlanInput()},
      {"cut report", "10\n3\n20\n5\n"},
      {"error report", "10\n1.5\n"},
      {"income only", "10\n"},
  };
  for (const Case& c : cases) {
    console::testing::ProcessOptions options;
    options.standardOutputPath = "/dev/full";
    options.timeoutSeconds = 30;
    auto result = console::testing::runProcess(PLANNER_PROGRAM, {}, c.input, options);
    EXPECT_FALSE(result.timedOut) << c.name;
    EXPECT_EQ(result.signal, 0) << c.name;
    EXPECT_EQ(result.exitStatus, 217) << c.name;
    EXPECT_EQ(result.standardError, "planner: write error: No space left on device\n") << c.name;
  }
}

double now() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

/// How a run ended whose reader took the first bytes and closed the pipe.
struct EarlyCloseResult {
  std::string firstBytes;
  std::string standardError;
  bool ended = false;
  int exitStatus = -1;
  int signal = 0;
};

/// Runs the planner on `input` with its standard output a pipe that is
/// closed after the first read, as `planner < input | head -c 100` would.
/// With `ignoreSigpipe` the program starts with SIGPIPE ignored, as under a
/// parent that ignores it. Waits at most `timeoutSeconds` for the end.
EarlyCloseResult runWithEarlyClose(const std::string& input, bool ignoreSigpipe,
                                   int timeoutSeconds) {
  ::signal(SIGPIPE, SIG_IGN);  // writing the input must not end the test
  int in[2], out[2], err[2];
  EXPECT_EQ(::pipe2(in, O_CLOEXEC), 0);
  EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
  EXPECT_EQ(::pipe2(err, O_CLOEXEC), 0);
  pid_t child = ::fork();
  if (child == 0) {
    ::dup2(in[0], STDIN_FILENO);
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(err[1], STDERR_FILENO);
    ::signal(SIGPIPE, ignoreSigpipe ? SIG_IGN : SIG_DFL);
    ::execl(PLANNER_PROGRAM, PLANNER_PROGRAM, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  // The input is far smaller than a pipe's buffer.
  EXPECT_EQ(::write(in[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
  ::close(in[1]);

  EarlyCloseResult result;
  char buffer[4096];
  ssize_t got = ::read(out[0], buffer, 100);
  if (got > 0) result.firstBytes.assign(buffer, static_cast<std::size_t>(got));
  ::close(out[0]);

  double deadline = now() + timeoutSeconds;
  for (;;) {
    pollfd error{err[0], POLLIN, 0};
    int left = static_cast<int>((deadline - now()) * 1000);
    if (left <= 0 || ::poll(&error, 1, left) <= 0) break;
    got = ::read(err[0], buffer, sizeof buffer);
    if (got <= 0) break;
    result.standardError.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(err[0]);
  int status = 0;
  while (now() < deadline) {
    pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child) {
      result.ended = true;
      break;
    }
    ::usleep(10'000);
  }
  if (!result.ended) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
  }
  if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

TEST(PlannerWriteErrorTest, AReaderThatClosesEarlyEndsTheProgramQuietly) {
  for (bool ignoreSigpipe : {false, true}) {
    SCOPED_TRACE(ignoreSigpipe ? "SIGPIPE ignored" : "SIGPIPE default");
    // Death by SIGPIPE, or an end with status 0 and nothing said, is what
    // Unix tools do; a message, a hang or a plan printed to the end is not.
    EarlyCloseResult result = runWithEarlyClose(longPlanInput(), ignoreSigpipe, 30);
    ASSERT_TRUE(result.ended) << "still running 30 s after the reader left";
    EXPECT_TRUE(result.firstBytes.starts_with("==Kalvendor==\r\n")) << result.firstBytes;
    EXPECT_TRUE(result.signal == SIGPIPE || result.exitStatus == 0)
        << "signal " << result.signal << ", status " << result.exitStatus;
    EXPECT_EQ(result.standardError, "");
  }
}

TEST(PlannerReadErrorTest, UnreadableInputIsAReadErrorNotAnEmptyInput) {
  // A directory as standard input opens, but cannot be read.
  auto result =
      console::testing::runProcess("/bin/sh", {"-c", "exec \"$0\" < /", PLANNER_PROGRAM}, "");
  EXPECT_EQ(result.exitStatus, 217);
  EXPECT_EQ(result.standardError, "planner: read error: Is a directory\n");
  EXPECT_EQ(result.standardOutput, "==Kalvendor==\r\n");
}

}  // namespace
