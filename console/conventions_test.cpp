// The conventions that garments, planner and lamps share, checked once on the
// built programs, on POSIX systems and on Windows: how each ends on a full
// device, an unreadable input (also with standard error on the output's
// file), a standard stream left closed (also at a terminal), a reader that
// goes away early, an empty input, a non-blocking output with a slow reader,
// and (garments and planner) a failing input run twice. What only POSIX
// systems can run stands under `#ifndef _WIN32`, with the reason: Windows
// has no SIGPIPE, no non-blocking pipes, no directory that opens as an
// input, no closed descriptors to hand over, no pseudo-terminals and no
// POSIX shell.
#include <gtest/gtest.h>
#include <signal.h>
#ifndef _WIN32
#include <dirent.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform_features.h"
#include "run_process.h"
#ifndef _WIN32
#include "deadline.h"
#include "descriptors.h"
#endif

namespace {

using console::testing::ProcessOptions;
using console::testing::ProcessResult;
using console::testing::programCommand;
using console::testing::runProcess;

struct Program {
  const char* name;
  const char* path;
  /// The first line of every run.
  std::string banner;
  /// Everything written before the first read, lamps' start lamps masked.
  std::string beforeFirstRead;
  /// The whole output on an empty input, lamps' start lamps masked.
  std::string onEmptyInput;
  /// Arguments and an input whose output is several times a pipe's capacity.
  std::vector<std::string> arguments;
  std::string largeInput;
  /// Whether the input is read while the output is written (lamps' keys): a
  /// run that ends promptly then leaves most of a large input unread.
  bool readsAsItWrites = false;
  /// Whether the start lamps, drawn at random, follow the banner (lamps).
  bool startLampsAtRandom = false;
  /// What a user types at a terminal to end a run normally once the program
  /// waits for input: the end of input, or lamps' q.
  std::string endAtTerminal = "\x04";
};

/// Income 1 and the prices 1, 2, 4, ..., 2^13: a plan of 2^14 - 1 months.
std::string plannerLargeInput() {
  std::string input = "1\n";
  for (int bit = 0; bit < 14; ++bit) input += std::to_string(1 << bit) + "\n";
  return input;
}

const Program kGarments{
    .name = "garments",
    .path = GARMENTS_PROGRAM,
    .banner = "==== Eingabe ====\\n\r\n",
    .beforeFirstRead = "==== Eingabe ====\\n\r\n",
    // One garment with the empty name, both modes.
    .onEmptyInput =
        "==== Eingabe ====\\n\r\n \\n\r\n\r\n==== Ausgabe ====\\n\r\n"
        "    gen.single.seq.:0: visited: FALSE\\n\r\n \\n\r\n\\n\r\n"
        "loop: 0\\n\r\n  current sequences and next arrays: \\n\r\n +  \\n\r\n \\n\r\n",
    // Both modes: one order, then all 5040 orders.
    .arguments = {},
    .largeInput = "a b c d e f g\n",
};

const Program kPlanner{
    .name = "planner",
    .path = PLANNER_PROGRAM,
    .banner = "==Kalvendor==\r\n",
    .beforeFirstRead = "==Kalvendor==\r\n",
    .onEmptyInput = "==Kalvendor==\r\n",
    .arguments = {},
    .largeInput = plannerLargeInput(),
};

const Program kLamps{
    .name = "lamps",
    .path = LAMPS_PROGRAM,
    .banner = "========Die Lumitrix========\r\n",
    .beforeFirstRead = "========Die Lumitrix========\r\n??? ",
    .onEmptyInput = "========Die Lumitrix========\r\n??? ",
    .arguments = {},
    // Keys that are echoed and ignored: the same output whatever was drawn.
    .largeInput = std::string(200000, 'x'),
    .readsAsItWrites = true,
    .startLampsAtRandom = true,
    .endAtTerminal = "q",
};

const std::reference_wrapper<const Program> kPrograms[] = {kGarments, kPlanner, kLamps};

/// `output` with the start lamps that follow the banner shown as "???".
std::string masked(const Program& program, std::string output) {
  if (!program.startLampsAtRandom) return output;
  for (std::size_t at = program.banner.size(); at < program.banner.size() + 3; ++at)
    if (at < output.size() && (output[at] == 'O' || output[at] == 'X')) output[at] = '?';
  return output;
}

ProcessOptions withTimeout() {
  ProcessOptions options;
  options.timeoutSeconds = 20;
  return options;
}

TEST(ConventionsTest, AFullDeviceIsAWriteErrorOnEveryPath) {
  if (console::testing::fullDevice() == nullptr) GTEST_SKIP() << "no full device here";
  struct Case {
    const Program& program;
    const char* what;
    std::vector<std::string> arguments;
    std::string input;
  };
  const Case cases[] = {
      {kGarments, "both modes, refused at the last flush", {}, "a b c d e f\n"},
      {kGarments, "one order", {"--only-one"}, "a b\nb a\n"},
      {kGarments, "all orders, refused while running", {"--all"}, "a b c d e f g h i\n"},
      {kGarments, "the report of an unknown garment", {"--all"}, "a b\nc a\n"},
      {kPlanner, "short plan, refused at the last flush", {}, "10\n3\n5\n8\n"},
      {kPlanner, "long plan, refused while running", {}, plannerLargeInput()},
      {kPlanner, "cut report", {}, "10\n3\n20\n5\n"},
      {kPlanner, "error report", {}, "10\n1.5\n"},
      {kPlanner, "income only", {}, "10\n"},
      {kLamps, "keys and q", {}, "01q"},
      {kLamps, "many keys, refused while running", {}, std::string(200000, 's')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program.name) + ": " + c.what);
    ProcessOptions options = withTimeout();
    options.standardOutputPath = console::testing::fullDevice();
    ProcessResult result = runProcess(c.program.path, c.arguments, c.input, options);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exitStatus, 217);
    EXPECT_EQ(result.standardError,
              std::string(c.program.name) + ": write error: No space left on device\n");
  }
}

#ifndef _WIN32
// POSIX only: a directory does not open as an input on Windows, the second
// test runs a POSIX shell, and the others start programs with a standard
// stream closed and on a pseudo-terminal.
TEST(ConventionsTest, AnUnreadableInputIsAReadError) {
  for (const Program& program : kPrograms) {
    SCOPED_TRACE(program.name);
    // A directory opens, but cannot be read.
    ProcessOptions options = withTimeout();
    options.standardInputPath = "/";
    ProcessResult result = runProcess(program.path, {}, "", options);
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exitStatus, 217);
    EXPECT_EQ(result.standardError, std::string(program.name) + ": read error: Is a directory\n");
    EXPECT_EQ(masked(program, result.standardOutput), program.beforeFirstRead);
  }
}

TEST(ConventionsTest, AMessageToTheFileOfTheOutputStartsOnALineOfItsOwn) {
  // Standard error as the output's own pipe ("2>&1"), and as the same file
  // opened a second time: only lamps has left a line unfinished, its lamps,
  // and there a line end goes in front of the message. The bytes of the
  // output are those of a run with standard error apart.
  // The program's words follow the script ("$@"): through the emulator of
  // a cross build, as every test starts a program.
  const char* const scripts[] = {
      "exec \"$@\" < / 2>&1",
      "f=$(mktemp) && \"$@\" < / >> \"$f\" 2>> \"$f\"; s=$?; cat \"$f\"; rm -f \"$f\"; exit $s",
  };
  for (const Program& program : kPrograms) {
    for (const char* script : scripts) {
      SCOPED_TRACE(std::string(program.name) + ": " + script);
      std::vector<std::string> words = {"-c", script, "sh"};
      for (std::string& word : programCommand(program.path, {})) words.push_back(std::move(word));
      ProcessOptions options = withTimeout();
      options.hostProgram = true;
      ProcessResult result = runProcess("/bin/sh", words, "", options);
      EXPECT_EQ(result.exitStatus, 217);
      const std::string lineEnd = program.startLampsAtRandom ? "\r\n" : "";
      EXPECT_EQ(
          masked(program, result.standardOutput),
          program.beforeFirstRead + lineEnd + program.name + ": read error: Is a directory\n");
    }
  }
}

/// The standard streams a shell can leave closed, as `<&-`, `>&-` and `2>&-`.
struct ClosedStream {
  int fd;
  const char* shell;
  const char* what;
};
const ClosedStream kClosedStreams[] = {
    {0, "<&-", "read"}, {1, ">&-", "write"}, {2, "2>&-", nullptr}};

/// The message of a read or write on a closed stream, which names it.
std::string closedStreamMessage(const Program& program, const ClosedStream& closed) {
  return std::string(program.name) + ": " + closed.what + " error: Bad file descriptor\n";
}

TEST(ConventionsTest, AClosedStandardStreamFailsAsClosed) {
  // Each stream closed, with pipes for the others: a closed input or output
  // is reported as such, and with standard error closed a failure says
  // nothing, anywhere.
  for (const Program& program : kPrograms) {
    for (const ClosedStream& closed : kClosedStreams) {
      SCOPED_TRACE(std::string(program.name) + " " + closed.shell);
      ProcessOptions options = withTimeout();
      options.closedStream = closed.fd;
      // With standard error closed, an input that cannot be read.
      if (closed.fd == 2) options.standardInputPath = "/";
      ProcessResult result = runProcess(program.path, {}, "", options);
      EXPECT_EQ(result.signal, 0);
      EXPECT_EQ(result.exitStatus, 217);
      EXPECT_EQ(result.standardError, closed.what ? closedStreamMessage(program, closed) : "");
      EXPECT_EQ(masked(program, result.standardOutput),
                closed.fd == 1 ? "" : program.beforeFirstRead);
    }
  }
}

/// How a run at a pseudo-terminal went.
struct TerminalRun {
  /// Everything the terminal showed, its output passed on as written.
  std::string shown;
  int waitStatus = -1;
  /// The terminal's settings at the end are those it had at the start.
  bool settingsBack = false;
  /// The descriptors the program held while it waited for input, as
  /// /proc/PID/fd shows them; empty where that cannot be seen.
  std::vector<int> descriptorsWhileWaiting;
};

/// The descriptors that /proc/`pid`/fd lists, in no order.
std::vector<int> openDescriptors(pid_t pid) {
  std::vector<int> descriptors;
  std::string directory = "/proc/" + std::to_string(pid) + "/fd";
  if (DIR* listing = ::opendir(directory.c_str())) {
    while (const dirent* entry = ::readdir(listing))
      if (entry->d_name[0] != '.') descriptors.push_back(std::atoi(entry->d_name));
    ::closedir(listing);
  }
  return descriptors;
}

/// Runs `program` in a session of its own whose controlling terminal is a
/// new pseudo-terminal, with every standard stream but `closed` on it, as a
/// user at a terminal starts `program >&-`. The terminal passes output on
/// as written (no OPOST). Once `waitFor` has been shown (nothing to wait
/// for when empty), the descriptors are looked at and `keys` typed.
TerminalRun runAtTerminal(const Program& program, int closed, const std::string& waitFor,
                          const std::string& keys) {
  TerminalRun run;
  int master = -1;
  pid_t child = console::testing::forkOnPseudoTerminal(master);
  if (child < 0) throw std::runtime_error("no pseudo-terminal");
  if (child == 0) {
    termios settings{};
    ::tcgetattr(STDIN_FILENO, &settings);
    settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &settings);
    ::close(closed);
    console::testing::execProgram(program.path, {});
    ::_exit(127);
  }
  // The settings the program starts with, whether the child has cleared
  // OPOST yet or not.
  termios initial{};
  ::tcgetattr(master, &initial);
  initial.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  bool typed = waitFor.empty();
  // Until every end of the terminal in the program is closed (EIO) or, only
  // if the program hangs, the time is up.
  console::Deadline deadline(20000);
  for (;;) {
    if (!typed && masked(program, run.shown).starts_with(waitFor)) {
      run.descriptorsWhileWaiting = openDescriptors(child);
      EXPECT_EQ(::write(master, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
      typed = true;
    }
    int left = deadline.millisecondsLeft();
    pollfd request{master, POLLIN, 0};
    if (left == 0 || ::poll(&request, 1, left) < 0) break;
    char buffer[4096];
    ssize_t got = ::read(master, buffer, sizeof buffer);
    if (got <= 0) break;
    run.shown.append(buffer, static_cast<std::size_t>(got));
  }
  if (deadline.millisecondsLeft() == 0) ::kill(child, SIGKILL);
  while (::waitpid(child, &run.waitStatus, 0) < 0 && errno == EINTR) {
  }
  termios now{};
  ::tcgetattr(master, &now);
  run.settingsBack = now.c_iflag == initial.c_iflag && now.c_oflag == initial.c_oflag &&
                     now.c_lflag == initial.c_lflag &&
                     std::equal(now.c_cc, now.c_cc + NCCS, initial.c_cc);
  ::close(master);
  return run;
}

TEST(ConventionsTest, AClosedStandardStreamAtATerminalFailsAsClosed) {
  // The streams not closed are a terminal, and so standard input is, but
  // where it is the one closed: no descriptor the program opens for itself
  // (lamps' terminal handling has one) may take the closed one's number,
  // or the output or a message would go into it.
  const bool descriptorsSeen = !openDescriptors(::getpid()).empty();
  for (const Program& program : kPrograms) {
    for (const ClosedStream& closed : kClosedStreams) {
      SCOPED_TRACE(std::string(program.name) + " " + closed.shell + " at a terminal");
      const bool waits = closed.fd == 2;
      TerminalRun run = runAtTerminal(program, closed.fd, waits ? program.beforeFirstRead : "",
                                      program.endAtTerminal);
      std::string shown = masked(program, run.shown);
      if (waits) {
        // Nothing fails: the run ends as the user ends it.
        ASSERT_TRUE(WIFEXITED(run.waitStatus)) << shown;
        EXPECT_EQ(WEXITSTATUS(run.waitStatus), 0) << shown;
        EXPECT_TRUE(shown.starts_with(program.beforeFirstRead)) << shown;
        if (descriptorsSeen) {
          EXPECT_EQ(std::count(run.descriptorsWhileWaiting.begin(),
                               run.descriptorsWhileWaiting.end(), closed.fd),
                    0)
              << "descriptor " << closed.fd << " taken";
        }
      } else {
        ASSERT_TRUE(WIFEXITED(run.waitStatus)) << shown;
        EXPECT_EQ(WEXITSTATUS(run.waitStatus), 217);
        // With standard input closed, lamps ends the lamp line on the
        // terminal before the message, as at the end of piped keys.
        const std::string lineEnd = program.startLampsAtRandom ? "\r\n" : "";
        const std::string before = closed.fd == 0 ? program.beforeFirstRead + lineEnd : "";
        EXPECT_EQ(shown, before + closedStreamMessage(program, closed));
      }
      EXPECT_TRUE(run.settingsBack);
    }
  }
  if (!descriptorsSeen) GTEST_SKIP() << "no /proc/PID/fd here: the descriptors were not looked at";
}

#endif

TEST(ConventionsTest, AReaderThatClosesEarlyEndsTheRunAtOnceAndQuietly) {
#ifdef _WIN32
  const bool sigpipeCases[] = {false};
#else
  // POSIX only: a launcher can hand a program SIGPIPE ignored.
  const bool sigpipeCases[] = {false, true};
#endif
  for (const Program& program : kPrograms) {
    for (bool sigpipeIgnored : sigpipeCases) {
      SCOPED_TRACE(std::string(program.name) + (sigpipeIgnored ? ", SIGPIPE ignored" : ""));
      // As `program | head -c 100`.
      ProcessOptions options = withTimeout();
      options.stopReadingOutputAfter = 100;
      options.sigpipeIgnored = sigpipeIgnored;
      ProcessResult result =
          runProcess(program.path, program.arguments, program.largeInput, options);
      EXPECT_FALSE(result.timedOut);
#ifdef _WIN32
      // No SIGPIPE: the program ends quietly with the error status.
      EXPECT_EQ(result.exitStatus, 217);
#else
      EXPECT_EQ(result.signal, SIGPIPE);
#endif
      EXPECT_EQ(result.standardError, "");
      EXPECT_TRUE(result.standardOutput.starts_with(program.banner)) << result.standardOutput;
      if (program.readsAsItWrites) {
        EXPECT_LT(result.inputSent, program.largeInput.size()) << "went on reading";
      }
    }
  }
}

TEST(ConventionsTest, AnEmptyInputIsANormalRun) {
#ifdef _WIN32
  const char* const inputPaths[] = {"", "NUL"};
#else
  const char* const inputPaths[] = {"", "/dev/null"};
#endif
  for (const Program& program : kPrograms) {
    for (const char* inputPath : inputPaths) {
      SCOPED_TRACE(std::string(program.name) +
                   (*inputPath ? " < the null device" : ", closed pipe"));
      ProcessOptions options = withTimeout();
      options.standardInputPath = inputPath;
      ProcessResult result = runProcess(program.path, {}, "", options);
      EXPECT_EQ(result.signal, 0);
      EXPECT_EQ(result.exitStatus, 0);
      EXPECT_EQ(result.standardError, "");
      EXPECT_EQ(masked(program, result.standardOutput), program.onEmptyInput);
    }
  }
}

#ifndef _WIN32
// POSIX only: Windows pipes have no non-blocking mode.
TEST(ConventionsTest, ANonBlockingOutputWithASlowReaderGetsTheWholeOutput) {
  for (const Program& program : kPrograms) {
    SCOPED_TRACE(program.name);
    ProcessResult blocking = runProcess(program.path, program.arguments, program.largeInput);
    ASSERT_EQ(blocking.exitStatus, 0);
    ASSERT_GT(blocking.standardOutput.size(), std::size_t{4} << 16) << "too little to fill a pipe";

    ProcessOptions options = withTimeout();
    options.nonBlockingOutput = true;
    options.slowReaderPauseMilliseconds = 1;
    ProcessResult result = runProcess(program.path, program.arguments, program.largeInput, options);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.standardError, "");
    EXPECT_EQ(result.standardOutput.size(), blocking.standardOutput.size());
    EXPECT_TRUE(masked(program, result.standardOutput) == masked(program, blocking.standardOutput));
  }
}

#endif

TEST(ConventionsTest, TwoRunsOnAFailingInputGiveTheSameBytes) {
#if !HAVE_DL_ITERATE_PHDR && !defined(_WIN32)
  GTEST_SKIP() << "this build reports the run-time address, which follows the load address";
#endif
  // The code address in the report must not follow the program's load
  // address, which differs from run to run.
  struct Case {
    const Program& program;
    std::vector<std::string> arguments;
    std::string input;
  };
  const Case cases[] = {
      {kGarments, {"--all"}, "a b\nc a\n"},
      {kPlanner, {}, "10\n1.5\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program.name);
    ProcessResult first = runProcess(c.program.path, c.arguments, c.input);
    ProcessResult second = runProcess(c.program.path, c.arguments, c.input);
    EXPECT_EQ(first.exitStatus, 217);
    EXPECT_NE(first.standardOutput.find("An unhandled exception occurred at $"), std::string::npos);
    EXPECT_EQ(first.standardOutput, second.standardOutput);
  }
}

}  // namespace
