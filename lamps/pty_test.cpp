// The built program on a pseudo-terminal, as a user at a shell meets it. A
// small job-control "shell" runs inside the terminal's session and starts the
// program in a foreground process group of its own, the way an interactive
// shell does, so that stop signals and the interrupt key behave as they do
// for a user. Every wait is bounded.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "play_model.h"

namespace lamps {
namespace {

using testing::Table;

constexpr int kTimeoutMilliseconds = 5000;

std::int64_t nowMilliseconds() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

bool sameSettings(const termios& a, const termios& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

/// What the in-terminal shell reports about the program.
struct Event {
  /// 'p': started with pid `value`; 'w': a wait status `value`.
  int kind = 0;
  int value = 0;
};

/// Where the program's standard output goes, when not to the terminal.
struct ProgramOutput {
  /// Becomes the program's standard output; -1 leaves it on the terminal.
  int fd = -1;
  /// Closed in the shell and the program, such as the read end of a pipe
  /// that only the test may hold; -1 for none.
  int notForTheProgram = -1;
  /// The program starts with SIGPIPE ignored, as some launchers leave it.
  bool sigpipeIgnored = false;
};

class TerminalSession {
 public:
  explicit TerminalSession(const char* argument = nullptr, ProgramOutput output = {}) {
    int go[2];
    int events[2];
    if (::pipe(go) != 0 || ::pipe(events) != 0) throw std::runtime_error("pipe");
    winsize size{24, 80, 0, 0};
    pid_t pid = ::forkpty(&master_, nullptr, nullptr, &size);
    if (pid < 0) throw std::runtime_error("forkpty");
    if (pid == 0) {
      ::close(go[1]);
      ::close(events[0]);
      runShell(go[0], events[1], argument, output);
    }
    shell_ = pid;
    ::close(go[0]);
    ::close(events[1]);
    events_ = events[0];
    // Keep the terminal open on this side too, so that its settings can be
    // read after the program has gone.
    slave_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY);
    ::tcgetattr(slave_, &initial_);
    EXPECT_EQ(::write(go[1], "g", 1), 1);
    ::close(go[1]);
    std::optional<Event> started = nextEvent();
    if (started && started->kind == 'p') program_ = started->value;
  }

  ~TerminalSession() {
    if (program_ > 0 && !ended_) ::kill(program_, SIGKILL);
    if (master_ >= 0) ::close(master_);
    if (slave_ >= 0) ::close(slave_);
    ::close(events_);
    ::kill(shell_, SIGKILL);
    ::waitpid(shell_, nullptr, 0);
  }

  pid_t program() const { return program_; }
  const termios& initialSettings() const { return initial_; }
  termios settings() const {
    termios now{};
    ::tcgetattr(slave_, &now);
    return now;
  }

  void send(std::string_view bytes) {
    ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  /// Reads until at least `count` bytes have come or the time is up.
  std::string read(std::size_t count, int timeoutMilliseconds = kTimeoutMilliseconds) {
    std::string got;
    std::int64_t deadline = nowMilliseconds() + timeoutMilliseconds;
    while (got.size() < count) {
      std::int64_t left = deadline - nowMilliseconds();
      if (left <= 0) break;
      pollfd request{master_, POLLIN, 0};
      if (::poll(&request, 1, static_cast<int>(left)) <= 0) continue;
      char buffer[4096];
      ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
  }

  /// Closes every end of the terminal that the test holds: a hang-up.
  void hangUp() {
    ::close(master_);
    ::close(slave_);
    master_ = slave_ = -1;
  }

  /// Whatever comes within a short while: checks that nothing more is said.
  std::string readRest() { return read(SIZE_MAX, 200); }

  /// The next wait status of the program, if one comes in time.
  std::optional<int> waitStatus(int timeoutMilliseconds = kTimeoutMilliseconds) {
    std::optional<Event> event = nextEvent(timeoutMilliseconds);
    if (!event || event->kind != 'w') return std::nullopt;
    if (WIFEXITED(event->value) || WIFSIGNALED(event->value)) ended_ = true;
    return event->value;
  }

 private:
  /// The shell: waits for the go, starts the program in its own foreground
  /// process group and reports its pid and every change of its state.
  [[noreturn]] static void runShell(int go, int events, const char* argument,
                                    ProgramOutput output) {
    if (output.notForTheProgram >= 0) ::close(output.notForTheProgram);
    char byte;
    if (::read(go, &byte, 1) != 1) ::_exit(1);
    ::signal(SIGTTOU, SIG_IGN);
    // A hang-up is meant for the program; the shell stays to report it.
    ::signal(SIGHUP, SIG_IGN);
    pid_t child = ::fork();
    if (child == 0) {
      ::setpgid(0, 0);
      ::tcsetpgrp(STDIN_FILENO, ::getpid());
      ::signal(SIGTTOU, SIG_DFL);
      ::signal(SIGHUP, SIG_DFL);
      ::signal(SIGPIPE, output.sigpipeIgnored ? SIG_IGN : SIG_DFL);
      if (output.fd >= 0) {
        ::dup2(output.fd, STDOUT_FILENO);
        ::close(output.fd);
      }
      const char* argv[] = {LAMPS_PROGRAM, argument, nullptr};
      ::execv(LAMPS_PROGRAM, const_cast<char* const*>(argv));
      ::_exit(127);
    }
    ::setpgid(child, child);
    ::tcsetpgrp(STDIN_FILENO, child);
    Event started{'p', child};
    if (::write(events, &started, sizeof started) != sizeof started) ::_exit(1);
    for (;;) {
      int status = 0;
      pid_t got = ::waitpid(child, &status, WUNTRACED | WCONTINUED);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) ::_exit(1);
      Event changed{'w', status};
      if (::write(events, &changed, sizeof changed) != sizeof changed) ::_exit(1);
      if (WIFEXITED(status) || WIFSIGNALED(status)) {
        // Stay, keeping the terminal, until the test is done with it.
        ::pause();
        ::_exit(0);
      }
    }
  }

  std::optional<Event> nextEvent(int timeoutMilliseconds = kTimeoutMilliseconds) {
    pollfd request{events_, POLLIN, 0};
    if (::poll(&request, 1, timeoutMilliseconds) <= 0) return std::nullopt;
    Event event;
    if (::read(events_, &event, sizeof event) != static_cast<ssize_t>(sizeof event))
      return std::nullopt;
    return event;
  }

  int master_ = -1;
  int slave_ = -1;
  int events_ = -1;
  pid_t shell_ = -1;
  pid_t program_ = -1;
  bool ended_ = false;
  termios initial_{};
};

const std::string kBanner = "========Die Lumitrix========\r\n";

/// Plays a session key by key against the model. The automaton is learnt
/// from the first solution block, asked for with "s" right at the start.
class ModelledSession {
 public:
  explicit ModelledSession(TerminalSession& terminal) : terminal_(terminal) {
    // The first lamp line is on the screen while the program waits.
    transcript_ = terminal_.read(kBanner.size() + 4);
    EXPECT_EQ(transcript_.substr(0, kBanner.size()), kBanner);
    EXPECT_EQ(transcript_.size(), kBanner.size() + 4) << transcript_;
    terminal_.send("s");
    // "s\r\n", the six lines of the solution and the lamp line.
    transcript_ += terminal_.read(3 + 2 + 20 + 3 * 23 + 2 + 4);
    std::optional<Table> table = testing::tableFromTranscript(transcript_);
    EXPECT_TRUE(table.has_value()) << transcript_;
    if (table) table_ = *table;
    keys_.push_back('s');
    EXPECT_EQ(transcript_, testing::modelTranscript(table_, keys_));
  }

  /// Sends a key that produces a character; the output must be the model's.
  void key(char byte) {
    // Once the program is off the track, every further read would only time out.
    if (::testing::Test::HasFailure()) return;
    std::string before = testing::modelTranscript(table_, keys_);
    keys_ += byte;
    std::string expected = testing::modelTranscript(table_, keys_).substr(before.size());
    terminal_.send(std::string_view(&byte, 1));
    EXPECT_EQ(terminal_.read(expected.size()), expected) << "after key " << static_cast<int>(byte);
  }

  /// Sends the bytes of one key that produces no character: its echo is a
  /// line end and nothing else happens.
  void keyWithoutCharacter(std::string_view sequence) {
    if (::testing::Test::HasFailure()) return;
    terminal_.send(sequence);
    EXPECT_EQ(terminal_.read(2), "\r\n") << sequence.substr(1);
  }

  const Table& table() const { return table_; }

 private:
  TerminalSession& terminal_;
  std::string transcript_;
  std::string keys_;
  Table table_;
};

void expectExitedNormally(TerminalSession& terminal) {
  std::optional<int> status = terminal.waitStatus();
  ASSERT_TRUE(status.has_value()) << "the program did not end";
  EXPECT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 0);
  EXPECT_EQ(terminal.readRest(), "");
  EXPECT_TRUE(sameSettings(terminal.settings(), terminal.initialSettings()));
}

TEST(TerminalTest, KeysActAtOnceAndAreNotEchoedByTheTerminal) {
  TerminalSession terminal;
  ModelledSession session(terminal);
  for (char byte : std::string("01x1\r\b\x7f"
                               "0S10r1"))
    session.key(byte);
  EXPECT_EQ(terminal.readRest(), "");
  session.key('q');
  expectExitedNormally(terminal);
}

TEST(TerminalTest, ControlKeysOtherThanTheInterruptAreKeys) {
  TerminalSession terminal;
  ModelledSession session(terminal);
  // Ctrl+Z, Ctrl+S, Ctrl+Q, Ctrl+\, Ctrl+V, Ctrl+O, Ctrl+D, Ctrl+U, Ctrl+W,
  // Ctrl+R, Ctrl+Y: each is echoed and ignored, none stops, freezes, ends or
  // edits anything.
  for (char byte : std::string("\x1a\x13\x11\x1c\x16\x0f\x04\x15\x17\x12\x19")) {
    session.key(byte);
    session.key('1');
  }
  session.key('s');
  std::optional<int> status = terminal.waitStatus(100);
  EXPECT_FALSE(status.has_value()) << "the program changed state: " << *status;
  session.key('Q');
  expectExitedNormally(terminal);
}

TEST(TerminalTest, EscapeSequencesChangeNothing) {
  TerminalSession terminal;
  ModelledSession session(terminal);
  session.key('1');
  for (const char* sequence : {"\x1b[15~", "\x1b[A", "\x1b[1;5C", "\x1bOP", "\x1bOq", "\x1b[3~",
                               "\x1b[6~", "\x1b[1;2R", "\x1bq",
                               "\x1b"
                               "1"}) {
    session.keyWithoutCharacter(sequence);
  }
  // An Escape on its own is the key 27 once no more bytes follow it.
  session.key('\x1b');
  session.key('s');
  session.key('q');
  expectExitedNormally(terminal);
}

TEST(TerminalTest, InterruptKeyRestoresTheSettingsAndEndsBySigint) {
  TerminalSession terminal;
  ModelledSession session(terminal);
  session.key('0');
  EXPECT_FALSE(sameSettings(terminal.settings(), terminal.initialSettings()));
  terminal.send("\x03");
  std::optional<int> status = terminal.waitStatus();
  ASSERT_TRUE(status.has_value()) << "the program did not end";
  ASSERT_TRUE(WIFSIGNALED(*status));
  EXPECT_EQ(WTERMSIG(*status), SIGINT);
  EXPECT_EQ(terminal.readRest(), "");
  EXPECT_TRUE(sameSettings(terminal.settings(), terminal.initialSettings()));
}

TEST(TerminalTest, EndingSignalsRestoreTheSettings) {
  for (int signal : {SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(strsignal(signal));
    TerminalSession terminal;
    ModelledSession session(terminal);
    ::kill(terminal.program(), signal);
    std::optional<int> status = terminal.waitStatus();
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    ASSERT_TRUE(WIFSIGNALED(*status));
    EXPECT_EQ(WTERMSIG(*status), signal);
    EXPECT_TRUE(sameSettings(terminal.settings(), terminal.initialSettings()));
  }
}

TEST(TerminalTest, StopFromOutsideGivesTheTerminalBackUntilContinued) {
  TerminalSession terminal;
  ModelledSession session(terminal);
  session.key('1');
  termios playing = terminal.settings();
  ::kill(terminal.program(), SIGTSTP);
  std::optional<int> status = terminal.waitStatus();
  ASSERT_TRUE(status.has_value());
  ASSERT_TRUE(WIFSTOPPED(*status));
  EXPECT_TRUE(sameSettings(terminal.settings(), terminal.initialSettings()));

  ::kill(terminal.program(), SIGCONT);
  status = terminal.waitStatus();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFCONTINUED(*status));
  std::int64_t deadline = nowMilliseconds() + kTimeoutMilliseconds;
  while (!sameSettings(terminal.settings(), playing) && nowMilliseconds() < deadline)
    ::usleep(1000);
  EXPECT_TRUE(sameSettings(terminal.settings(), playing));
  session.key('0');
  session.key('s');
  session.key('q');
  expectExitedNormally(terminal);
}

TEST(TerminalTest, HangUpEndsTheProgram) {
  TerminalSession terminal;
  ModelledSession session(terminal);
  terminal.hangUp();
  std::optional<int> status = terminal.waitStatus();
  ASSERT_TRUE(status.has_value()) << "the program did not end";
  EXPECT_TRUE(WIFSIGNALED(*status) || (WIFEXITED(*status) && WEXITSTATUS(*status) == 0));
}

TEST(TerminalTest, AFullOutputDeviceIsReportedAfterTheSettingsAreBack) {
  int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  TerminalSession terminal(nullptr, {full});
  ::close(full);
  std::optional<int> status = terminal.waitStatus();
  ASSERT_TRUE(status.has_value()) << "the program did not end";
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 217);
  // The message comes on the restored terminal: its line feed is output as CR LF.
  EXPECT_EQ(terminal.readRest(), "lamps: write error: No space left on device\r\n");
  EXPECT_TRUE(sameSettings(terminal.settings(), terminal.initialSettings()));
}

/// Reads at least `count` bytes from `fd`, or what came before the time is up.
std::string readFrom(int fd, std::size_t count) {
  std::string got;
  std::int64_t deadline = nowMilliseconds() + kTimeoutMilliseconds;
  while (got.size() < count) {
    std::int64_t left = deadline - nowMilliseconds();
    pollfd request{fd, POLLIN, 0};
    if (left <= 0 || ::poll(&request, 1, static_cast<int>(left)) <= 0) break;
    char buffer[4096];
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, static_cast<std::size_t>(n));
  }
  return got;
}

TEST(TerminalTest, AReaderThatGoesAwayEndsTheGameQuietlyWithTheSettingsBack) {
  // With SIGPIPE at its default the signal ends the program; with SIGPIPE
  // ignored the write fails instead, and the program ends by SIGPIPE all
  // the same once the terminal is back.
  for (bool sigpipeIgnored : {false, true}) {
    SCOPED_TRACE(sigpipeIgnored ? "SIGPIPE ignored" : "SIGPIPE default");
    int pipeFds[2];
    ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
    TerminalSession terminal(nullptr, {pipeFds[1], pipeFds[0], sigpipeIgnored});
    ::close(pipeFds[1]);
    std::string shown = readFrom(pipeFds[0], kBanner.size() + 4);
    EXPECT_EQ(shown.substr(0, kBanner.size()), kBanner);
    ASSERT_EQ(shown.size(), kBanner.size() + 4);
    EXPECT_FALSE(sameSettings(terminal.settings(), terminal.initialSettings()));
    terminal.send("1");
    EXPECT_EQ(readFrom(pipeFds[0], 7).substr(0, 3), "1\r\n");
    ::close(pipeFds[0]);
    terminal.send("s");
    std::optional<int> status = terminal.waitStatus();
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    ASSERT_TRUE(WIFSIGNALED(*status));
    EXPECT_EQ(WTERMSIG(*status), SIGPIPE);
    EXPECT_EQ(terminal.readRest(), "");
    EXPECT_TRUE(sameSettings(terminal.settings(), terminal.initialSettings()));
  }
}

/// Runs the program from /bin/sh in a pseudo-terminal, with `stty -g`
/// before and after it, sends `keys` once the first lamp line is there, and
/// returns everything the terminal showed.
std::string runInShell(std::string_view keys) {
  int master = -1;
  pid_t shell = ::forkpty(&master, nullptr, nullptr, nullptr);
  if (shell < 0) return "forkpty failed";
  if (shell == 0) {
    // The trap keeps the shell itself alive through Ctrl+C; the program
    // starts with the default action all the same.
    const char* script =
        "trap : INT; echo \"before=$(stty -g)\"; \"$0\"; echo \"status=$?\"; "
        "echo \"after=$(stty -g)\"";
    ::execl("/bin/sh", "sh", "-c", script, LAMPS_PROGRAM, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  std::string shown;
  bool sent = false;
  std::int64_t deadline = nowMilliseconds() + kTimeoutMilliseconds;
  for (;;) {
    std::int64_t left = deadline - nowMilliseconds();
    pollfd request{master, POLLIN, 0};
    if (left <= 0 || ::poll(&request, 1, static_cast<int>(left)) <= 0) break;
    char buffer[4096];
    ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n <= 0) break;  // EIO: the shell is gone and the terminal with it
    shown.append(buffer, static_cast<std::size_t>(n));
    if (!sent && shown.find(kBanner) != std::string::npos &&
        shown.size() >= shown.find(kBanner) + kBanner.size() + 4) {
      EXPECT_EQ(::write(master, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
      sent = true;
    }
  }
  ::kill(shell, SIGKILL);
  ::waitpid(shell, nullptr, 0);
  ::close(master);
  return shown;
}

/// The text after `name` up to the line end, or "(missing)".
std::string field(const std::string& shown, const std::string& name) {
  std::size_t at = shown.find(name);
  if (at == std::string::npos) return "(missing " + name + ")";
  at += name.size();
  return shown.substr(at, shown.find('\r', at) - at);
}

TEST(TerminalTest, InAShellSttyShowsTheSameSettingsAfterQAndAfterCtrlC) {
  for (auto [keys, status] : {std::pair{"1q", "0"}, std::pair{"\x03", "130"}}) {
    std::string shown = runInShell(keys);
    EXPECT_EQ(field(shown, "status="), status) << shown;
    EXPECT_EQ(field(shown, "after="), field(shown, "before=")) << shown;
  }
}

}  // namespace
}  // namespace lamps
