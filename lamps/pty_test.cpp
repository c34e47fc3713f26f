// The built program on a pseudo-terminal, as a user at a shell meets it. A
// small job-control "shell" runs inside the terminal's session and starts the
// program in a foreground process group of its own, the way an interactive
// shell does, so that stop signals and the interrupt key behave as they do
// for a user. Every wait is bounded.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "deadline.h"
#include "descriptors.h"
#include "play_model.h"
#include "run_process.h"

namespace lamps {
namespace {

using console::Deadline;
using testing::kBanner;
using testing::Table;

constexpr int kTimeoutMilliseconds = 5000;

/// Polls `done` until it holds or the time is up; whether it held.
bool eventually(const std::function<bool()>& done) {
  Deadline deadline(kTimeoutMilliseconds);
  while (!done()) {
    if (deadline.millisecondsLeft() == 0) return false;
    ::usleep(200);
  }
  return true;
}

/// Reads `fd` until `done` says so of what came, the input ends (EIO: the
/// program is gone and the terminal with it), or the time is up.
std::string readUntil(int fd, const std::function<bool(const std::string&)>& done,
                      int timeoutMilliseconds = kTimeoutMilliseconds) {
  std::string got;
  Deadline deadline(timeoutMilliseconds);
  while (!done(got)) {
    int left = deadline.millisecondsLeft();
    if (left == 0) break;
    pollfd request{fd, POLLIN, 0};
    if (::poll(&request, 1, left) <= 0) continue;
    char buffer[4096];
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, static_cast<std::size_t>(n));
  }
  return got;
}

/// Reads at least `count` bytes from `fd`, or what came before the time is up.
std::string readFrom(int fd, std::size_t count, int timeoutMilliseconds = kTimeoutMilliseconds) {
  return readUntil(
      fd, [count](const std::string& got) { return got.size() >= count; }, timeoutMilliseconds);
}

/// Everything `fd` gives until its end or the time is up.
std::string readToEnd(int fd) {
  return readUntil(fd, [](const std::string&) { return false; });
}

/// Field by field: a byte comparison would also compare the padding, which
/// not every compiler clears.
bool sameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::equal(a.c_cc, a.c_cc + NCCS, b.c_cc) &&
         ::cfgetispeed(&a) == ::cfgetispeed(&b) && ::cfgetospeed(&a) == ::cfgetospeed(&b);
}

/// What the in-terminal shell reports about the program.
struct Event {
  /// 'p': started with pid `value`; 'w': a wait status `value`; 'o': the
  /// starter of an orphaned group, pid `value`, has ended.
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

/// How the in-terminal shell starts the program.
enum class Job {
  /// In a process group of its own, the terminal's foreground one, as a
  /// job-control shell starts a command.
  foreground,
  /// The same, but the process that started the group is gone, so that the
  /// group is orphaned: the kernel discards stop signals sent to it.
  orphaned,
  /// In a process group of its own that the shell keeps in the background,
  /// as "lamps &".
  background,
  /// In a session of its own, whose controlling terminal the terminal is
  /// not, as "setsid lamps" starts it; the shell keeps the foreground, and
  /// the terminal's signals go to the shell.
  otherSession,
};

/// The foreground group the shell gives the terminal on SIGUSR2.
volatile sig_atomic_t programGroup = 0;

class TerminalSession {
 public:
  /// `interruptKey`: the user's interrupt key, as "stty intr" sets it.
  explicit TerminalSession(ProgramOutput output = {}, Job job = Job::foreground,
                           cc_t interruptKey = 0x03) {
    int go[2];
    int events[2];
    if (::pipe(go) != 0 || ::pipe(events) != 0) throw std::runtime_error("pipe");
    winsize size{24, 80, 0, 0};
    pid_t pid = console::testing::forkOnPseudoTerminal(master_, &size);
    if (pid < 0) throw std::runtime_error("forkpty");
    if (pid == 0) {
      ::close(go[1]);
      ::close(events[0]);
      runShell(go[0], events[1], output, job);
    }
    shell_ = pid;
    ::close(go[0]);
    ::close(events[1]);
    events_ = events[0];
    // Keep the terminal open on this side too, so that its settings can be
    // read after the program has gone.
    slave_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY);
    ::tcgetattr(slave_, &initial_);
    initial_.c_cc[VINTR] = interruptKey;
    ::tcsetattr(slave_, TCSANOW, &initial_);
    EXPECT_EQ(::write(go[1], "g", 1), 1);
    ::close(go[1]);
    std::optional<Event> started = nextEvent();
    if (started && started->kind == 'p') program_ = started->value;
    // The starter's end, after which the program's group is orphaned.
    if (job == Job::orphaned) nextEvent();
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

  /// Has the shell make its own group or the program's the terminal's
  /// foreground group, as "bg" and "fg" do; true once it is.
  bool giveTerminalTo(bool program) {
    ::kill(shell_, program ? SIGUSR2 : SIGUSR1);
    pid_t wanted = program ? program_ : shell_;
    // The foreground group can be read on the master side of the terminal.
    return eventually([&] { return ::tcgetpgrp(master_) == wanted; });
  }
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
    return readFrom(master_, count, timeoutMilliseconds);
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
  /// process group and reports its pid and every change of its state. On
  /// SIGUSR1 it takes the terminal's foreground itself, on SIGUSR2 it gives
  /// it back to the program.
  [[noreturn]] static void runShell(int go, int events, ProgramOutput output, Job job) {
    if (output.notForTheProgram >= 0) ::close(output.notForTheProgram);
    char byte;
    if (::read(go, &byte, 1) != 1) ::_exit(1);
    ::signal(SIGTTOU, SIG_IGN);
    // A hang-up is meant for the program; the shell stays to report it.
    ::signal(SIGHUP, SIG_IGN);
    ::signal(SIGUSR1, [](int) { ::tcsetpgrp(STDIN_FILENO, ::getpgrp()); });
    ::signal(SIGUSR2, [](int) { ::tcsetpgrp(STDIN_FILENO, programGroup); });
    if (job == Job::orphaned) {
      pid_t starter = ::fork();
      if (starter == 0) {
        ::setpgid(0, 0);
        ::tcsetpgrp(STDIN_FILENO, ::getpid());
        pid_t child = ::fork();
        if (child == 0) runProgram(output);
        Event started{'p', child};
        if (::write(events, &started, sizeof started) != sizeof started) ::_exit(1);
        ::_exit(0);
      }
      ::waitpid(starter, nullptr, 0);
      Event gone{'o', starter};
      if (::write(events, &gone, sizeof gone) != sizeof gone) ::_exit(1);
      ::pause();
      ::_exit(0);
    }
    bool inFront = job == Job::foreground;
    bool ownSession = job == Job::otherSession;
    // Where the terminal's interrupt and quit keys reach the shell, it
    // outlives them; the program starts with their default actions.
    if (ownSession) {
      ::signal(SIGINT, [](int) {});
      ::signal(SIGQUIT, [](int) {});
    }
    pid_t child = ::fork();
    if (child == 0) {
      if (ownSession) {
        ::setsid();
      } else {
        ::setpgid(0, 0);
      }
      if (inFront) ::tcsetpgrp(STDIN_FILENO, ::getpid());
      runProgram(output);
    }
    // After setsid() the child cannot join a group; before it, a group of
    // its own would make setsid() fail.
    if (!ownSession) ::setpgid(child, child);
    programGroup = child;
    if (inFront) ::tcsetpgrp(STDIN_FILENO, child);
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

  /// Runs the program in the process that calls it, with the signal actions
  /// a shell gives a command, and without core dumps from signals that
  /// dump core.
  [[noreturn]] static void runProgram(ProgramOutput output) {
    for (int signal : {SIGTTOU, SIGHUP, SIGINT, SIGQUIT}) ::signal(signal, SIG_DFL);
    ::signal(SIGPIPE, output.sigpipeIgnored ? SIG_IGN : SIG_DFL);
    rlimit core{};
    ::getrlimit(RLIMIT_CORE, &core);
    // 1 byte: too small for a core file, and the limit at which the kernel
    // does not start a core_pattern pipe either.
    core.rlim_cur = core.rlim_max < 1 ? core.rlim_max : 1;
    ::setrlimit(RLIMIT_CORE, &core);
    if (output.fd >= 0) {
      ::dup2(output.fd, STDOUT_FILENO);
      ::close(output.fd);
    }
    console::testing::execProgram(LAMPS_PROGRAM, {});
    ::_exit(127);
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

const testing::Screen kOnTheTerminal{true, false};

/// Whether `shown` is all the program shows before it waits for its first
/// key: the banner and the first lamp line.
::testing::AssertionResult isFirstLampLine(const std::string& shown) {
  if (shown.size() == kBanner.size() + 4 && shown.compare(0, kBanner.size(), kBanner) == 0)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "not the banner and a lamp line: " << ::testing::PrintToString(shown);
}

/// Plays a session key by key against the model. The automaton is learnt
/// from the first solution block, asked for with "s" right at the start.
class ModelledSession {
 public:
  explicit ModelledSession(TerminalSession& terminal) : terminal_(terminal) {
    // The first lamp line is on the screen while the program waits.
    transcript_ = terminal_.read(kBanner.size() + 4);
    EXPECT_TRUE(isFirstLampLine(transcript_));
    terminal_.send("s");
    // "s\r\n", the six lines of the solution and the lamp line.
    transcript_ += terminal_.read(3 + 2 + 20 + 3 * 23 + 2 + 4);
    std::optional<Table> table = testing::tableFromTranscript(transcript_);
    EXPECT_TRUE(table.has_value()) << transcript_;
    if (table) table_ = *table;
    keys_.push_back('s');
    EXPECT_EQ(transcript_, testing::modelTranscript(table_, keys_, kOnTheTerminal));
  }

  /// Sends a key that produces a character; the output must be the model's.
  /// Returns what the terminal showed.
  std::string key(char byte) {
    // Once the program is off the track, every further read would only time out.
    if (::testing::Test::HasFailure()) return "";
    std::string expected = outputOf(std::string_view(&byte, 1));
    terminal_.send(std::string_view(&byte, 1));
    std::string shown = terminal_.read(expected.size());
    EXPECT_EQ(shown, expected) << "after key " << static_cast<int>(byte);
    return shown;
  }

  /// Sends a key as key() does, where the program may show the lamps again
  /// (after a resume) any number of times before and after its output.
  void keyAfterResumes(char byte) {
    if (::testing::Test::HasFailure()) return;
    std::string lamps = lampLine();
    std::string expected = outputOf(std::string_view(&byte, 1));
    terminal_.send(std::string_view(&byte, 1));
    Deadline deadline(kTimeoutMilliseconds);
    for (;;) {
      // A key's output starts with its echo, never with a lamp.
      dropShownLamps(lamps);
      int left = deadline.millisecondsLeft();
      if (unread_.size() >= expected.size() || left == 0) break;
      unread_ += terminal_.read(1, left);
    }
    EXPECT_EQ(unread_.substr(0, expected.size()), expected) << "after key " << byte;
    unread_.erase(0, std::min(unread_.size(), expected.size()));
  }

  /// Expects nothing more than the lamps shown again, any number of times,
  /// in what has come or comes within `milliseconds`.
  void expectOnlyResumesLeft(int milliseconds) {
    std::string lamps = lampLine();
    unread_ += terminal_.read(SIZE_MAX, milliseconds);
    dropShownLamps(lamps);
    EXPECT_EQ(unread_, "");
    unread_.clear();
  }

  /// Sends the bytes of one key that produces no character: its echo is a
  /// line end and nothing else happens.
  void keyWithoutCharacter(std::string_view sequence) {
    if (::testing::Test::HasFailure()) return;
    terminal_.send(sequence);
    EXPECT_EQ(terminal_.read(2), "\r\n") << sequence.substr(1);
  }

  /// The same, sent in pieces with `pauseMilliseconds` after each but the last:
  /// far below the wait for the rest of a sequence, so a slow machine only
  /// makes the pieces arrive together, which reads the same.
  void keyWithoutCharacterInPieces(const std::vector<std::string>& pieces, int pauseMilliseconds) {
    if (::testing::Test::HasFailure()) return;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      if (i > 0) ::usleep(static_cast<useconds_t>(pauseMilliseconds) * 1000);
      terminal_.send(pieces[i]);
    }
    EXPECT_EQ(terminal_.read(2), "\r\n") << pieces[0].substr(1);
  }

  /// What the program writes for `keys` after those so far, which they join.
  std::string outputOf(std::string_view keys) {
    std::string before = testing::modelTranscript(table_, keys_, kOnTheTerminal);
    keys_ += keys;
    return testing::modelTranscript(table_, keys_, kOnTheTerminal).substr(before.size());
  }

  /// The lamp line the screen shows now; the last key must have shown it.
  std::string lampLine() const {
    std::string shown = testing::modelTranscript(table_, keys_, kOnTheTerminal);
    return shown.substr(shown.size() - 4);
  }

 private:
  /// Drops the lamp line `lamps`, shown again any number of times, from the
  /// start of what was read.
  void dropShownLamps(const std::string& lamps) {
    while (unread_.compare(0, lamps.size(), lamps) == 0) unread_.erase(0, lamps.size());
  }

  TerminalSession& terminal_;
  std::string transcript_;
  std::string keys_;
  Table table_;
  /// Output read beyond what a key was expected to show.
  std::string unread_;
};

/// Waits for the program's end, past any stops and resumes, and expects it
/// ended by `signal` (0: exit status 0) with the user's settings back.
void expectEnded(TerminalSession& terminal, int signal) {
  std::optional<int> status;
  while ((status = terminal.waitStatus()) && (WIFSTOPPED(*status) || WIFCONTINUED(*status))) {
  }
  ASSERT_TRUE(status.has_value()) << "the program did not end";
  if (signal == 0) {
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
    EXPECT_EQ(WEXITSTATUS(*status), 0);
  } else {
    ASSERT_TRUE(WIFSIGNALED(*status)) << "exited with " << WEXITSTATUS(*status);
    EXPECT_EQ(WTERMSIG(*status), signal);
  }
  EXPECT_TRUE(sameSettings(terminal.settings(), terminal.initialSettings()));
}

/// Expects the program's end with status 0, the user's settings back, and
/// nothing more on the screen.
void expectExitedNormally(TerminalSession& terminal) {
  expectEnded(terminal, 0);
  EXPECT_EQ(terminal.readRest(), "");
}

TEST(PtyTest, KeysActAtOnceAndAreNotEchoedByTheTerminal) {
  TerminalSession terminal;
  ModelledSession session(terminal);
  for (char byte : std::string("01x1\r\b\x7f"
                               "0S10r1"))
    session.key(byte);
  EXPECT_EQ(terminal.readRest(), "");
  session.key('q');
  expectExitedNormally(terminal);
}

TEST(PtyTest, ControlKeysOtherThanTheInterruptAreKeys) {
  TerminalSession terminal;
  ModelledSession session(terminal);
  // Ctrl+Z, Ctrl+S, Ctrl+Q, Ctrl+\, Ctrl+V, Ctrl+O, Ctrl+D, Ctrl+U, Ctrl+W,
  // Ctrl+R, Ctrl+Y: each is echoed and ignored, none stops, freezes, ends or
  // edits anything.
  for (char byte : std::string("\x1a\x13\x11\x1c\x16\x0f\x04\x15\x17\x12\x19")) {
    session.key(byte);
    session.key('1');
  }
  // On the terminal they show in caret notation, Delete as backspace, and an
  // Escape that nothing follows as "^[", after which the next key is a key.
  EXPECT_EQ(session.key('\x1a'), "^Z\r\n");
  EXPECT_EQ(session.key('\x7f'), "\b\r\n");
  EXPECT_EQ(session.key('\x1b'), "^[\r\n");
  EXPECT_EQ(session.key('1').substr(0, 3), "1\r\n");
  session.key('s');
  std::optional<int> status = terminal.waitStatus(100);
  EXPECT_FALSE(status.has_value()) << "the program changed state: " << *status;
  session.key('Q');
  expectExitedNormally(terminal);
}

TEST(PtyTest, EscapeSequencesChangeNothing) {
  TerminalSession terminal;
  ModelledSession session(terminal);
  session.key('1');
  for (const char* sequence : {"\x1b[15~", "\x1b[A", "\x1b[1;5C", "\x1bOP", "\x1bOq", "\x1b[3~",
                               "\x1b[6~", "\x1b[1;2R", "\x1bq", "\x1b\x31"}) {
    session.keyWithoutCharacter(sequence);
  }
  // An Escape on its own is the key 27 once no more bytes follow it.
  session.key('\x1b');
  session.key('s');
  session.key('q');
  expectExitedNormally(terminal);
}

TEST(PtyTest, SequencesAndStringsInSlowPiecesChangeNothing) {
  TerminalSession terminal;
  ModelledSession session(terminal);
  session.key('1');
  const std::vector<std::string> pieces[] = {
      {"\x1bO", "Q"},                          // F2, whose Q would end the program
      {"\x1b[", "1;", "5C"},                   // Ctrl+Right, whose 1 would step
      {"\x1bP1;2|a0c", "\x1b", "\\"},          // a DCS string with its terminator
      {"\x1b]11;rgb:0000/0000/0000", "\x07"},  // an OSC reply ended by BEL
      {"\x1b_r", "s\x1b\\"},                   // an APC string
  };
  for (const std::vector<std::string>& sequence : pieces)
    session.keyWithoutCharacterInPieces(sequence, 50);
  EXPECT_EQ(terminal.readRest(), "");
  session.key('0');
  session.key('q');
  expectExitedNormally(terminal);
}

TEST(PtyTest, TheTerminalsInterruptKeyRestoresTheSettingsAndEndsBySigint) {
  // Ctrl+C, or Ctrl+X made the interrupt key ("stty intr ^X"), at the
  // program's controlling terminal, which sends SIGINT, and at a terminal
  // that is not ("setsid lamps"), where the program reads the key and ends
  // as by SIGINT all the same. The other of the two is an ordinary key
  // there, and so is the quit key, Ctrl+\.
  const std::pair<const char*, Job> jobs[] = {{"controlling terminal", Job::foreground},
                                              {"another session's terminal", Job::otherSession}};
  for (const auto& [where, job] : jobs) {
    for (char interrupt : {'\x03', '\x18'}) {
      SCOPED_TRACE(std::string(where) + ", interrupt key " + std::to_string(interrupt));
      TerminalSession terminal({}, job, static_cast<cc_t>(interrupt));
      ModelledSession session(terminal);
      session.key(interrupt == '\x03' ? '\x18' : '\x03');
      session.key('\x1c');
      session.key('0');
      EXPECT_FALSE(sameSettings(terminal.settings(), terminal.initialSettings()));
      terminal.send(std::string(1, interrupt));
      ASSERT_NO_FATAL_FAILURE(expectEnded(terminal, SIGINT));
      EXPECT_EQ(terminal.readRest(), "");
    }
  }
}

/// The signals whose default action ends a program: POSIX's, and those of
/// the system beyond them.
std::vector<int> endingSignals() {
  std::vector<int> signals = {SIGINT,  SIGTERM,   SIGHUP,  SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1,
                              SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGABRT, SIGSEGV,
                              SIGBUS,  SIGFPE,    SIGILL,  SIGTRAP, SIGSYS};
#ifdef SIGPWR
  signals.push_back(SIGPWR);
#endif
#ifdef SIGSTKFLT
  signals.push_back(SIGSTKFLT);
#endif
#ifdef SIGPOLL
  signals.push_back(SIGPOLL);
#endif
#ifdef SIGRTMIN
  signals.insert(signals.end(), {SIGRTMIN, SIGRTMIN + 1, SIGRTMAX});
#endif
  return signals;
}

TEST(PtyTest, EverySignalThatEndsTheProgramRestoresTheSettingsFirst) {
  std::string unsendable;
  for (int signal : endingSignals()) {
    SCOPED_TRACE(strsignal(signal));
    TerminalSession terminal;
    // Once the first lamp line is shown, the terminal is in the program's mode.
    EXPECT_TRUE(isFirstLampLine(terminal.read(kBanner.size() + 4)));
    EXPECT_FALSE(sameSettings(terminal.settings(), terminal.initialSettings()));
    if (::kill(terminal.program(), signal) != 0) {
      // A valid signal number refused: an emulator that has no host signal
      // for it (qemu-user has none for the last two real-time signals).
      ASSERT_EQ(errno, EINVAL) << std::strerror(errno);
      unsendable.append(" ").append(std::to_string(signal));
      continue;
    }
    ASSERT_NO_FATAL_FAILURE(expectEnded(terminal, signal));
  }
  if (!unsendable.empty())
    GTEST_SKIP() << "kill refuses these signals here (EINVAL):" << unsendable
                 << "; the others passed";
}

TEST(PtyTest, SignalsThatDoNotEndTheProgramChangeNothing) {
  TerminalSession terminal;
  ModelledSession session(terminal);
  for (int signal : {SIGWINCH, SIGCHLD, SIGURG}) {
    ::kill(terminal.program(), signal);
    session.key('1');
  }
  EXPECT_FALSE(terminal.waitStatus(100).has_value());
  session.key('q');
  expectExitedNormally(terminal);
}

/// Expects the shell to report the program stopped by `signal` next.
void expectStoppedBy(TerminalSession& terminal, int signal) {
  std::optional<int> status = terminal.waitStatus();
  ASSERT_TRUE(status.has_value());
  ASSERT_TRUE(WIFSTOPPED(*status));
  EXPECT_EQ(WSTOPSIG(*status), signal);
}

/// Stops the program from outside, as "kill -TSTP" does; true once stopped
/// with the terminal's settings back.
void stopFromOutside(TerminalSession& terminal) {
  ::kill(terminal.program(), SIGTSTP);
  expectStoppedBy(terminal, SIGTSTP);
  EXPECT_TRUE(sameSettings(terminal.settings(), terminal.initialSettings()));
}

void continueFromOutside(TerminalSession& terminal) {
  ::kill(terminal.program(), SIGCONT);
  std::optional<int> status = terminal.waitStatus();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFCONTINUED(*status));
}

/// "kill -TSTP", then "bg": stopped, and resumed in the background.
void stopAndResumeInTheBackground(TerminalSession& terminal) {
  stopFromOutside(terminal);
  ASSERT_TRUE(terminal.giveTerminalTo(false));
  continueFromOutside(terminal);
}

/// Expects what a resume in the foreground shows: the lamps again, once the
/// program's settings, `playing`, are back on the terminal.
void expectLampsAgain(TerminalSession& terminal, const ModelledSession& session,
                      const termios& playing) {
  EXPECT_EQ(terminal.read(4), session.lampLine());
  EXPECT_TRUE(sameSettings(terminal.settings(), playing));
}

TEST(PtyTest, AResumeInTheForegroundShowsTheLampsAgainInTheProgramsMode) {
  TerminalSession terminal;
  ModelledSession session(terminal);
  session.key('1');
  termios playing = terminal.settings();
  stopFromOutside(terminal);
  continueFromOutside(terminal);
  expectLampsAgain(terminal, session, playing);
  session.key('0');
  session.key('s');
  session.key('q');
  expectExitedNormally(terminal);
}

TEST(PtyTest, AResumeInTheBackgroundWritesNothingAndSetsNothing) {
  TerminalSession terminal;
  ModelledSession session(terminal);
  session.key('0');
  termios playing = terminal.settings();
  stopAndResumeInTheBackground(terminal);
  EXPECT_EQ(terminal.readRest(), "");
  EXPECT_TRUE(sameSettings(terminal.settings(), terminal.initialSettings()));

  // "fg": the terminal back to the program, and SIGCONT once more; the
  // program runs already, so no wait status tells of it.
  ASSERT_TRUE(terminal.giveTerminalTo(true));
  ::kill(terminal.program(), SIGCONT);
  expectLampsAgain(terminal, session, playing);
  session.key('1');
  session.key('q');
  expectExitedNormally(terminal);
}

TEST(PtyTest, BroughtBackAfterAReadInTheBackgroundItShowsTheLampsBeforeTheKeys) {
  TerminalSession terminal;
  ModelledSession session(terminal);
  session.key('1');
  termios playing = terminal.settings();
  // In the background the program waits for a key until a line typed for
  // the shell can be read, and the read stops it.
  stopAndResumeInTheBackground(terminal);
  terminal.send("0\r");
  expectStoppedBy(terminal, SIGTTIN);
  // The terminal echoes the line itself, in the user's settings.
  EXPECT_EQ(terminal.read(3), "0\r\n");
  EXPECT_TRUE(sameSettings(terminal.settings(), terminal.initialSettings()));

  // "fg": the lamps first, then the keys of the line, "0" and a line feed.
  ASSERT_TRUE(terminal.giveTerminalTo(true));
  continueFromOutside(terminal);
  std::string expected = session.lampLine();
  expected += session.outputOf("0\n");
  EXPECT_EQ(terminal.read(expected.size()), expected);
  EXPECT_TRUE(sameSettings(terminal.settings(), playing));
  session.key('s');
  session.key('q');
  expectExitedNormally(terminal);
}

TEST(PtyTest, ASigcontAfterSigstopOrWithoutAStopShowsTheLampsAgainInTheProgramsMode) {
  // SIGSTOP cannot be caught: the program stops as it is, and takes over
  // again once resumed. No program can tell a SIGCONT after it from one
  // that ends no stop ("kill -CONT" alone): the lamps come again after both.
  for (bool stopped : {true, false}) {
    SCOPED_TRACE(stopped ? "after SIGSTOP" : "without a stop");
    TerminalSession terminal;
    ModelledSession session(terminal);
    session.key('0');
    termios playing = terminal.settings();
    if (stopped) {
      ::kill(terminal.program(), SIGSTOP);
      expectStoppedBy(terminal, SIGSTOP);
      continueFromOutside(terminal);
    } else {
      ::kill(terminal.program(), SIGCONT);
    }
    expectLampsAgain(terminal, session, playing);
    session.key('1');
    session.key('q');
    expectExitedNormally(terminal);
  }
}

TEST(PtyTest, StartedInTheBackgroundItWaitsStoppedForTheForeground) {
  TerminalSession terminal({}, Job::background);
  // Stopped as the setting of the terminal from the background stops a
  // program, before it writes anything.
  expectStoppedBy(terminal, SIGTTOU);
  EXPECT_EQ(terminal.readRest(), "");
  EXPECT_TRUE(sameSettings(terminal.settings(), terminal.initialSettings()));
  // "fg": the banner and the lamps, once.
  ASSERT_TRUE(terminal.giveTerminalTo(true));
  continueFromOutside(terminal);
  ModelledSession session(terminal);
  session.key('1');
  session.key('q');
  expectExitedNormally(terminal);
}

TEST(PtyTest, ADiscardedStopLeavesTheProgramsMode) {
  TerminalSession terminal({}, Job::orphaned);
  ModelledSession session(terminal);
  session.key('1');
  termios playing = terminal.settings();
  // In an orphaned group the kernel discards the stop, which the program
  // leaves to it; nothing is shown, and the keys act at once as before.
  ::kill(terminal.program(), SIGTSTP);
  EXPECT_EQ(terminal.readRest(), "");
  EXPECT_TRUE(sameSettings(terminal.settings(), playing));
  session.key('0');
  session.key('q');
  // The program is not the shell's child here: no wait status to read.
  EXPECT_TRUE(
      eventually([&] { return sameSettings(terminal.settings(), terminal.initialSettings()); }));
}

TEST(PtyTest, HangUpEndsTheProgram) {
  TerminalSession terminal;
  ModelledSession session(terminal);
  terminal.hangUp();
  std::optional<int> status = terminal.waitStatus();
  ASSERT_TRUE(status.has_value()) << "the program did not end";
  EXPECT_TRUE(WIFSIGNALED(*status) || (WIFEXITED(*status) && WEXITSTATUS(*status) == 0));
}

TEST(PtyTest, AFullOutputDeviceIsReportedAfterTheSettingsAreBack) {
  if (console::testing::fullDevice() == nullptr) GTEST_SKIP() << "no full device here";
  int full = ::open(console::testing::fullDevice(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  TerminalSession terminal(ProgramOutput{full});
  ::close(full);
  std::optional<int> status = terminal.waitStatus();
  ASSERT_TRUE(status.has_value()) << "the program did not end";
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 217);
  // The message comes on the restored terminal: its line feed is output as CR LF.
  EXPECT_EQ(terminal.readRest(), "lamps: write error: No space left on device\r\n");
  EXPECT_TRUE(sameSettings(terminal.settings(), terminal.initialSettings()));
}

TEST(PtyTest, AReaderThatGoesAwayEndsTheGameQuietlyWithTheSettingsBack) {
  // With SIGPIPE at its default the signal ends the program; with SIGPIPE
  // ignored the write fails instead, and the program ends by SIGPIPE all
  // the same once the terminal is back.
  for (bool sigpipeIgnored : {false, true}) {
    SCOPED_TRACE(sigpipeIgnored ? "SIGPIPE ignored" : "SIGPIPE default");
    int pipeFds[2];
    console::testing::openPipe(pipeFds);
    TerminalSession terminal(ProgramOutput{pipeFds[1], pipeFds[0], sigpipeIgnored});
    ::close(pipeFds[1]);
    ASSERT_TRUE(isFirstLampLine(readFrom(pipeFds[0], kBanner.size() + 4)));
    EXPECT_FALSE(sameSettings(terminal.settings(), terminal.initialSettings()));
    terminal.send("1");
    EXPECT_EQ(readFrom(pipeFds[0], 7).substr(0, 3), "1\r\n");
    ::close(pipeFds[0]);
    terminal.send("s");
    ASSERT_NO_FATAL_FAILURE(expectEnded(terminal, SIGPIPE));
    EXPECT_EQ(terminal.readRest(), "");
  }
}

/// How a run with keys from a pipe and the output on a terminal went.
struct PipedKeysResult {
  std::string shown;
  int waitStatus = -1;
};

/// Runs the program with `keys` on a pipe and its output on a pseudo-terminal
/// that passes the bytes on as written, and returns everything shown.
PipedKeysResult runPipedKeysOntoATerminal(const std::string& keys) {
  PipedKeysResult result;
  auto [master, slave] = console::testing::openPseudoTerminal();
  int input[2];
  if (::pipe(input) != 0) return result;
  termios settings{};
  ::tcgetattr(slave, &settings);
  settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  ::tcsetattr(slave, TCSANOW, &settings);
  pid_t child = ::fork();
  if (child == 0) {
    ::dup2(input[0], STDIN_FILENO);
    ::dup2(slave, STDOUT_FILENO);
    ::close(input[0]);
    ::close(input[1]);
    ::close(master);
    ::close(slave);
    console::testing::execProgram(LAMPS_PROGRAM, {});
    ::_exit(127);
  }
  ::close(input[0]);
  ::close(slave);
  // A few bytes fit into the pipe, so the write cannot block.
  EXPECT_EQ(::write(input[1], keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  ::close(input[1]);
  result.shown = readToEnd(master);
  ::kill(child, SIGKILL);
  ::waitpid(child, &result.waitStatus, 0);
  ::close(master);
  return result;
}

TEST(PtyTest, PipedKeysOntoATerminalEndWithALineEnd) {
  for (std::string keys : {"s", "s10", "s1x", "s1\x1b\x7f"}) {
    SCOPED_TRACE(keys);
    PipedKeysResult result = runPipedKeysOntoATerminal(keys);
    ASSERT_TRUE(WIFEXITED(result.waitStatus));
    EXPECT_EQ(WEXITSTATUS(result.waitStatus), 0);
    std::optional<Table> table = testing::tableFromTranscript(result.shown);
    ASSERT_TRUE(table.has_value()) << result.shown;
    EXPECT_EQ(result.shown, testing::modelTranscript(*table, keys, {true, true}));
    EXPECT_EQ(result.shown.substr(result.shown.size() - 2), "\r\n");
  }
}

/// Runs the program from /bin/sh in a pseudo-terminal, with `stty -g`
/// before and after it, sends `keys` once the first lamp line is there, and
/// returns everything the terminal showed.
std::string runInShell(std::string_view keys) {
  int master = -1;
  pid_t shell = console::testing::forkOnPseudoTerminal(master);
  if (shell < 0) return "forkpty failed";
  if (shell == 0) {
    // The trap keeps the shell itself alive through Ctrl+C; the program
    // starts with the default action all the same.
    std::vector<std::string> words = {"/bin/sh", "-c",
                                      "trap : INT; echo \"before=$(stty -g)\"; \"$@\"; "
                                      "echo \"status=$?\"; echo \"after=$(stty -g)\"",
                                      "sh"};
    for (std::string& word : console::testing::programCommand(LAMPS_PROGRAM, {}))
      words.push_back(word);
    console::testing::execCommand(words);
    ::_exit(127);
  }
  bool sent = false;
  std::string shown = readUntil(master, [&](const std::string& got) {
    std::size_t banner = got.find(kBanner);
    if (!sent && banner != std::string::npos && got.size() >= banner + kBanner.size() + 4) {
      EXPECT_EQ(::write(master, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
      sent = true;
    }
    return false;
  });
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

TEST(PtyTest, InAShellSttyShowsTheSameSettingsAfterQAndAfterCtrlC) {
  for (auto [keys, status] : {std::pair{"1q", "0"}, std::pair{"\x03", "130"}}) {
    std::string shown = runInShell(keys);
    EXPECT_EQ(field(shown, "status="), status) << shown;
    EXPECT_EQ(field(shown, "after="), field(shown, "before=")) << shown;
  }
}

// Signals sent in tight loops at random moments, from a process of their
// own, against what the default actions would make of them: the program
// ends up stopped (with the user's settings on the terminal), running (with
// its own, and keys act at once) or ended by the signal sent, and one
// SIGCONT resumes it. Every run is bounded; every wait has a time limit that
// only a fault reaches.

/// One signal to send, and the pause before it.
struct Shot {
  int signal = 0;
  /// Microseconds after the shot before (or the start).
  int pauseMicroseconds = 0;
};
using Shots = std::vector<Shot>;

/// Busy-waits: a sleep would stretch pauses of a few microseconds.
void spin(int microseconds) {
  timespec start{};
  ::clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    std::int64_t elapsed =
        (now.tv_sec - start.tv_sec) * 1000000 + (now.tv_nsec - start.tv_nsec) / 1000;
    if (elapsed >= microseconds) return;
  }
}

/// Runs and signals sent in this test, told at its end.
struct Tally {
  int runs = 0;
  std::size_t signals = 0;
  ~Tally() { std::cout << runs << " runs, " << signals << " signals sent\n"; }
};

/// A child process that sends `shots` to `pid`, each after its pause.
class Sender {
 public:
  Sender(pid_t pid, const Shots& shots, Tally& tally) : sender_(::fork()) {
    if (sender_ != 0) {
      ++tally.runs;
      tally.signals += shots.size();
      return;
    }
    for (const Shot& shot : shots) {
      spin(shot.pauseMicroseconds);
      ::kill(pid, shot.signal);
    }
    ::_exit(0);
  }
  Sender(const Sender&) = delete;
  Sender& operator=(const Sender&) = delete;
  ~Sender() { finish(); }

  /// Waits until every shot is sent.
  void finish() {
    if (sender_ > 0) ::waitpid(sender_, nullptr, 0);
    sender_ = -1;
  }

 private:
  pid_t sender_;
};

bool isStopSignal(int signal) {
  return signal == SIGTSTP || signal == SIGTTIN || signal == SIGTTOU;
}

/// What the default actions make of `shots` once all have come: the last
/// stop or continue decides whether the program is stopped, and the first
/// signal that ends a program ends it (once continued, if stopped).
struct Outcome {
  bool stopped = false;
  int endingSignal = 0;
};

Outcome defaultOutcome(const Shots& shots) {
  Outcome outcome;
  for (const Shot& shot : shots) {
    if (isStopSignal(shot.signal)) {
      outcome.stopped = true;
    } else if (shot.signal == SIGCONT) {
      outcome.stopped = false;
    } else if (shot.signal != SIGWINCH && outcome.endingSignal == 0) {
      outcome.endingSignal = shot.signal;
    }
  }
  return outcome;
}

/// `count` shots of signals drawn from `signals`, with pauses of 0 to
/// `maxPause` microseconds.
Shots randomShots(std::mt19937& random, int count, const std::vector<int>& signals, int maxPause) {
  std::uniform_int_distribution<std::size_t> which(0, signals.size() - 1);
  std::uniform_int_distribution<int> pause(0, maxPause);
  Shots shots;
  for (int i = 0; i < count; ++i) shots.push_back({signals[which(random)], pause(random)});
  return shots;
}

/// `shots` with `signal` among them, anywhere.
Shots withSignalAnywhere(Shots shots, int signal, std::mt19937& random) {
  std::uniform_int_distribution<std::size_t> at(0, shots.size());
  shots.insert(shots.begin() + static_cast<std::ptrdiff_t>(at(random)), {signal, 0});
  return shots;
}

/// For the programs started while it lives: LeakSanitizer's check at exit,
/// in a sanitized build, stops the program with ptrace and waits for the
/// stop, which a SIGCONT sent then cancels, so that it would wait forever.
/// (The leaks are checked in the runs without signal floods.)
class NoLeakCheckAtExit {
 public:
  NoLeakCheckAtExit() {
    const char* options = std::getenv("ASAN_OPTIONS");
    if (options != nullptr) saved_ = options;
    std::string ours = saved_ ? *saved_ + ":detect_leaks=0" : "detect_leaks=0";
    ::setenv("ASAN_OPTIONS", ours.c_str(), 1);
  }
  NoLeakCheckAtExit(const NoLeakCheckAtExit&) = delete;
  NoLeakCheckAtExit& operator=(const NoLeakCheckAtExit&) = delete;
  ~NoLeakCheckAtExit() {
    if (saved_) {
      ::setenv("ASAN_OPTIONS", saved_->c_str(), 1);
    } else {
      ::unsetenv("ASAN_OPTIONS");
    }
  }

 private:
  std::optional<std::string> saved_;
};

/// How long the end of a run's output may take to come, once the program
/// has ended; a byte that comes later is missed, never taken for a fault.
constexpr int kRestMilliseconds = 20;

/// Expects the program's end by `signal` (0: exit status 0) with the
/// user's settings back, and no more output than the lamps shown again.
void expectEnded(TerminalSession& terminal, ModelledSession& session, int signal) {
  expectEnded(terminal, signal);
  if (!::testing::Test::HasFatalFailure()) session.expectOnlyResumesLeft(kRestMilliseconds);
}

/// Runs the program under `shots`, sent once its play has begun, and
/// checks it against defaultOutcome(): stopped with the user's settings,
/// where one SIGCONT brings it back; running with its own, keys acting at
/// once and q ending it; or ended by the signal.
void expectDefaultOutcome(const Shots& shots, Tally& tally) {
  NoLeakCheckAtExit noLeakCheck;
  TerminalSession terminal;
  ModelledSession session(terminal);
  if (::testing::Test::HasFailure()) return;
  termios playing = terminal.settings();
  Sender(terminal.program(), shots, tally).finish();
  Outcome outcome = defaultOutcome(shots);
  std::optional<int> last;
  auto stoppedWithTheUsersSettings = [&] {
    while (std::optional<int> status = terminal.waitStatus(0)) last = status;
    return last && WIFSTOPPED(*last) &&
           sameSettings(terminal.settings(), terminal.initialSettings());
  };
  if (outcome.stopped) {
    // Ended already, perhaps, if an ending signal came while it ran.
    if (outcome.endingSignal == 0) {
      EXPECT_TRUE(eventually(stoppedWithTheUsersSettings))
          << "not stopped with the user's settings";
    }
    ::kill(terminal.program(), SIGCONT);
  }
  if (outcome.endingSignal != 0) {
    expectEnded(terminal, session, outcome.endingSignal);
    return;
  }
  EXPECT_TRUE(eventually([&] { return sameSettings(terminal.settings(), playing); }))
      << "not running with the program's settings";
  session.keyAfterResumes('1');
  session.keyAfterResumes('q');
  expectEnded(terminal, session, 0);
}

/// The draws of one test: from a seed of its own, drawn at run time, or the
/// one PTY_SIGNAL_TIMING_SEED gives, which draws the shots of a failed run
/// again, signal for signal and pause for pause. Every failure while it
/// lives names its seed.
class ReplayableRandom : public std::mt19937 {
 public:
  ReplayableRandom() : ReplayableRandom(chosenSeed()) {}

 private:
  explicit ReplayableRandom(std::uint32_t seed)
      : std::mt19937(seed),
        trace_(__FILE__, __LINE__,
               "seed " + std::to_string(seed) + " (PTY_SIGNAL_TIMING_SEED=" + std::to_string(seed) +
                   " draws the same shots)") {}

  static std::uint32_t chosenSeed() {
    const char* given = std::getenv("PTY_SIGNAL_TIMING_SEED");
    if (given == nullptr || *given == '\0') return std::random_device{}();
    std::uint32_t seed = 0;
    const char* end = given + std::strlen(given);
    auto [stop, error] = std::from_chars(given, end, seed);
    if (error == std::errc{} && stop == end) return seed;
    ADD_FAILURE() << "PTY_SIGNAL_TIMING_SEED is no seed: " << given;
    return std::random_device{}();
  }

  ::testing::ScopedTrace trace_;
};

TEST(PtySignalTimingTest, AContinueWhileTheProgramEndsLeavesTheUsersSettings) {
  ReplayableRandom random;
  Tally tally;
  // q, Ctrl+C or SIGTERM among SIGCONTs (and SIGWINCHs) microseconds apart.
  const std::pair<const char*, int> ends[] = {{"q", 0}, {"Ctrl+C", SIGINT}, {"SIGTERM", SIGTERM}};
  for (const auto& [end, signal] : ends) {
    for (int run = 0; run < 20 && !::testing::Test::HasFailure(); ++run) {
      SCOPED_TRACE(std::string("ended by ") + end + ", run " + std::to_string(run));
      NoLeakCheckAtExit noLeakCheck;
      TerminalSession terminal;
      ModelledSession session(terminal);
      session.key('1');
      Shots shots = randomShots(random, 1500, {SIGCONT, SIGCONT, SIGCONT, SIGWINCH}, 20);
      if (signal == SIGTERM) shots = withSignalAnywhere(shots, SIGTERM, random);
      Sender sender(terminal.program(), shots, tally);
      std::uniform_int_distribution<int> moment(0, 10000);
      ::usleep(static_cast<useconds_t>(moment(random)));
      if (signal == 0) session.keyAfterResumes('q');
      if (signal == SIGINT) terminal.send("\x03");
      expectEnded(terminal, session, signal);
    }
  }
}

TEST(PtySignalTimingTest, StopsAndContinuesAlternatingNeverEndTheProgramByAnotherSignal) {
  ReplayableRandom random;
  Tally tally;
  std::uniform_int_distribution<int> pause(0, 30);
  for (int run = 0; run < 20 && !::testing::Test::HasFailure(); ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    Shots shots;
    for (int i = 0; i < 1000; ++i) shots.push_back({i % 2 == 0 ? SIGTSTP : SIGCONT, pause(random)});
    // Half of the runs end by a SIGTERM among them, the other half by q.
    if (run % 2 == 0) shots = withSignalAnywhere(shots, SIGTERM, random);
    expectDefaultOutcome(shots, tally);
  }
}

TEST(PtySignalTimingTest, StopsEndAsWithTheDefaultActions) {
  ReplayableRandom random;
  Tally tally;
  std::uniform_int_distribution<int> soon(10, 40);
  // Stopped once and resumed by one SIGCONT; or running, the SIGCONT
  // coming after the stop.
  auto twoStops = [&] { return Shots{{SIGTSTP, 0}, {SIGTSTP, soon(random)}}; };
  auto manyStops = [&] { return randomShots(random, 2000, {SIGTSTP, SIGTTIN, SIGTTOU}, 10); };
  auto stopThenContinue = [&] { return Shots{{SIGTSTP, 0}, {SIGCONT, soon(random)}}; };
  const std::pair<const char*, std::function<Shots()>> cases[] = {
      {"two SIGTSTPs", twoStops},
      {"a flood of stop signals", manyStops},
      {"SIGTSTP, then SIGCONT", stopThenContinue},
  };
  for (const auto& [name, shotsOf] : cases) {
    for (int run = 0; run < 20 && !::testing::Test::HasFailure(); ++run) {
      SCOPED_TRACE(std::string(name) + ", run " + std::to_string(run));
      expectDefaultOutcome(shotsOf(), tally);
    }
  }
}

TEST(PtySignalTimingTest, AnySignalsAtAnyMomentEndAsWithTheDefaultActions) {
  ReplayableRandom random;
  Tally tally;
  const std::vector<int> jobControl = {SIGTSTP, SIGTSTP, SIGCONT, SIGCONT,
                                       SIGCONT, SIGTTIN, SIGTTOU, SIGWINCH};
  const int ending[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1};
  std::uniform_int_distribution<int> count(1, 400);
  std::uniform_int_distribution<int> maxPause(0, 100);
  std::uniform_int_distribution<std::size_t> whichEnding(0, std::size(ending) - 1);
  std::bernoulli_distribution ends(0.3);
  for (int run = 0; run < 60 && !::testing::Test::HasFailure(); ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    Shots shots = randomShots(random, count(random), jobControl, maxPause(random));
    if (ends(random)) shots = withSignalAnywhere(shots, ending[whichEnding(random)], random);
    expectDefaultOutcome(shots, tally);
  }
}

// ---------------------------------------------------------------------------
// Characters of several bytes typed at a UTF-8 terminal.

TEST(PtyTest, ACharacterOfSeveralBytesIsOneKeyEchoedWhole) {
  TerminalSession terminal;
  ModelledSession session(terminal);
  session.key('1');
  for (std::string_view character : {"\u00E4", "\u20AC", "\U0001F600", "\u1E9E"}) {
    terminal.send(character);
    EXPECT_EQ(terminal.read(character.size() + 2), std::string(character) + "\r\n");
  }
  // Cut short by a byte that cannot go on, by a pause, or ill-formed: each
  // byte is a key of its own, shown as it is, and does nothing.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"\xE2\x82x", "\xE2\r\n\x82\r\nx\r\n"},
      {"\xF0\x9F\x98", "\xF0\r\n\x9F\r\n\x98\r\n"},
      {"\xC0\xAF", "\xC0\r\n\xAF\r\n"},
      {"\xED\xA0\x80", "\xED\r\n\xA0\r\n\x80\r\n"},
  };
  for (const auto& [typed, shown] : cases) {
    terminal.send(typed);
    EXPECT_EQ(terminal.read(shown.size()), shown) << ::testing::PrintToString(typed);
  }
  // The lamps are as they were.
  session.key('s');
  session.key('q');
  expectExitedNormally(terminal);
}

}  // namespace
}  // namespace lamps
