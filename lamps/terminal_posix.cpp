// KeyboardMode on POSIX systems: the terminal's settings and the handling of
// signals that terminal.h describes.
#include <fcntl.h>
#include <sys/select.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <iterator>
#include <vector>

#include "deadline.h"
#include "platform_features.h"
#include "terminal.h"
#if HAVE_SIGNALFD
#include <sys/signalfd.h>
#endif

namespace lamps {

namespace {

// What the handlers use, set up before any handler is installed. Handlers
// only make async-signal-safe calls (tcgetpgrp, getpgrp, tcsetattr,
// sigaction, sigprocmask, raise) and set a flag.
int terminalFd = -1;
termios savedSettings{};
/// Set by the SIGCONT handler, taken by settle().
volatile sig_atomic_t continued = 0;

// Every catchable signal whose default action ends the process, with or
// without a core dump; the real-time signals are added when catching.
constexpr int kEndingSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1, SIGSEGV,
    SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPOLL
    SIGPOLL,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGEMT
    SIGEMT,
#endif
#ifdef SIGLOST
    SIGLOST,
#endif
};

constexpr int kStopSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};

/// Where no descriptor tells of a pending stop signal, the key wait looks
/// for one this often.
constexpr int kStopCheckMilliseconds = 20;

/// A signal the program catches, and the action it had before.
struct CaughtSignal {
  int signal;
  struct sigaction previous;
};

/// The signals caught, one entry each: a list rather than a table by signal
/// number, whose size would differ from system to system (NSIG is 32 on
/// FreeBSD, where the real-time signals go up to 126).
std::vector<CaughtSignal> caughtSignals;

// Room for the handlers when a fault comes from a stack that has run out.
alignas(16) char alternateStack[64 * 1024];
stack_t previousStack{};
bool alternateStackInstalled = false;

/// Whether the program may set the terminal: it is in the terminal's
/// foreground process group, or the terminal is not its controlling one.
bool inForeground() {
  pid_t group = ::tcgetpgrp(terminalFd);
  return group < 0 || group == ::getpgrp();
}

// Runs with every other caught signal and the stop signals blocked, so that
// no handler runs and no stop comes within it, and ends the program: nothing
// sets the terminal after it.
void onEndingSignal(int signal) {
  if (inForeground()) ::tcsetattr(terminalFd, TCSANOW, &savedSettings);
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  ::sigaction(signal, &byDefault, nullptr);
  // Pending until unblocked: its handler blocks it. A fault ends the program
  // here as well, instead of running into the faulting instruction again.
  ::raise(signal);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
}

void onContinue(int) { continued = 1; }

bool hasDefaultAction(int signal) {
  struct sigaction current {};
  return ::sigaction(signal, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) == 0 &&
         current.sa_handler == SIG_DFL;
}

/// Catches `signal` with `handler`, unless whoever started the program
/// ignores it (SIGCONT continues the program all the same, so it is caught
/// even then).
void catchSignal(int signal, void (*handler)(int), const sigset_t& blockedWithin, int flags) {
  CaughtSignal caught{signal, {}};
  if (::sigaction(signal, nullptr, &caught.previous) != 0) return;
  bool ignored =
      (caught.previous.sa_flags & SA_SIGINFO) == 0 && caught.previous.sa_handler == SIG_IGN;
  if (ignored && signal != SIGCONT) return;
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_mask = blockedWithin;
  action.sa_flags = flags;
  if (::sigaction(signal, &action, nullptr) == 0) caughtSignals.push_back(caught);
}

template <typename Visit>
void forEachEndingSignal(Visit visit) {
  for (int signal : kEndingSignals) visit(signal);
#ifdef SIGRTMIN
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) visit(signal);
#endif
}

void catchSignals() {
  sigset_t blockedWhileEnding;
  sigemptyset(&blockedWhileEnding);
  sigaddset(&blockedWhileEnding, SIGCONT);
  for (int signal : kStopSignals) sigaddset(&blockedWhileEnding, signal);
  forEachEndingSignal([&](int signal) { sigaddset(&blockedWhileEnding, signal); });
  // Faults may come from a stack that has run out: the handler runs on the
  // alternate stack.
  forEachEndingSignal(
      [&](int signal) { catchSignal(signal, onEndingSignal, blockedWhileEnding, SA_ONSTACK); });
  // No SA_RESTART: a read or a setting of the terminal that the kernel has
  // stopped in the background comes back once resumed, to settle().
  sigset_t none;
  sigemptyset(&none);
  catchSignal(SIGCONT, onContinue, none, 0);
}

void installAlternateStack() {
  stack_t current{};
  // A stack that someone else installed (a sanitizer, say) serves as well.
  if (::sigaltstack(nullptr, &current) != 0 || (current.ss_flags & SS_DISABLE) == 0) return;
  stack_t ours{};
  ours.ss_sp = alternateStack;
  ours.ss_size = sizeof alternateStack;
  alternateStackInstalled = ::sigaltstack(&ours, &previousStack) == 0;
}

bool anyStopSignalIn(const sigset_t& signals) {
  return std::any_of(std::begin(kStopSignals), std::end(kStopSignals),
                     [&](int signal) { return sigismember(&signals, signal) == 1; });
}

[[maybe_unused]] bool allBlocked(const sigset_t& stopSignals) {
  sigset_t blocked;
  ::sigprocmask(SIG_BLOCK, nullptr, &blocked);
  return std::all_of(std::begin(kStopSignals), std::end(kStopSignals), [&](int signal) {
    return sigismember(&stopSignals, signal) == 0 || sigismember(&blocked, signal) == 1;
  });
}

bool anyPending(const sigset_t& signals) {
  sigset_t pending;
  if (::sigpending(&pending) != 0) return false;
  return std::any_of(std::begin(kStopSignals), std::end(kStopSignals), [&](int signal) {
    return sigismember(&signals, signal) == 1 && sigismember(&pending, signal) == 1;
  });
}

#if HAVE_SIGNALFD
/// `fd`, or a copy of it at 3 or above in its place when it has taken the
/// number of a standard stream that its starter left closed (`lamps >&-`):
/// there the output, or a message, would go into it instead of failing as
/// on a closed stream. -1 when `fd` is, or no copy can be had.
int aboveStandardStreams(int fd) {
  if (fd < 0 || fd > STDERR_FILENO) return fd;
  int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  ::close(fd);
  return moved;
}
#endif

timespec fromMilliseconds(int milliseconds) {
  return {milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000};
}

/// The settings for reading keys, made from the user's `saved` ones.
termios keyboardSettings(const termios& saved) {
  termios raw = saved;
  // Bytes arrive as typed: Enter stays 13, Ctrl+S and Ctrl+Q are keys, and
  // nothing is stripped, dropped or case-folded.
  raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP);
#ifdef IUCLC
  raw.c_iflag &= ~static_cast<tcflag_t>(IUCLC);
#endif
  // The program writes CR LF itself.
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  // ISIG stays for Ctrl+C; IEXTEN goes so that Ctrl+V and Ctrl+O are keys.
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  raw.c_cc[VQUIT] = _POSIX_VDISABLE;
  raw.c_cc[VSUSP] = _POSIX_VDISABLE;
  return raw;
}

}  // namespace

KeyboardMode::KeyboardMode(int fd) {
  // The key wait's descriptor set holds descriptors below FD_SETSIZE only.
  if (fd >= FD_SETSIZE || !::isatty(fd) || ::tcgetattr(fd, &savedSettings) != 0) return;
  terminalFd = fd;
  programSettings_ = keyboardSettings(savedSettings);
  // A terminal that is not the program's controlling one (setsid lamps)
  // sends the signals of its keys to the session it belongs to, never to
  // this program: here the interrupt key comes as a byte, and readInput
  // ends the program by SIGINT as the terminal's signal would.
  if (::tcgetpgrp(fd) < 0 && (programSettings_.c_lflag & ISIG) != 0) {
    programSettings_.c_lflag &= ~static_cast<tcflag_t>(ISIG);
    readsInterruptKey_ = programSettings_.c_cc[VINTR] != _POSIX_VDISABLE;
  }

  ::sigprocmask(SIG_BLOCK, nullptr, &originalMask_);
  sigemptyset(&watchedStops_);
  runningMask_ = originalMask_;
  for (int signal : kStopSignals) {
    if (sigismember(&originalMask_, signal) == 0 && hasDefaultAction(signal)) {
      sigaddset(&watchedStops_, signal);
      sigaddset(&runningMask_, signal);
    }
  }
  sigaddset(&runningMask_, SIGCONT);
  waitingMask_ = runningMask_;
  sigdelset(&waitingMask_, SIGCONT);
  stoppingMask_ = originalMask_;
  sigdelset(&stoppingMask_, SIGCONT);
  ::sigprocmask(SIG_SETMASK, &runningMask_, nullptr);

  installAlternateStack();
  catchSignals();
  openStopWatch();
  active_ = takeTerminal();
  if (!active_) {
    restoreSignals();
    terminalFd = -1;
    return;
  }
  // Started in the background and resumed by "fg": the lamps are yet to be
  // shown for the first time.
  continued = 0;
}

KeyboardMode::~KeyboardMode() {
  if (!active_) return;
  // With SIGCONT and the stops blocked and every other caught signal ending
  // the program, nothing can interrupt the setting of the terminal here.
  giveTerminalBack();
  restoreSignals();
  terminalFd = -1;
}

void KeyboardMode::openStopWatch() {
#if HAVE_SIGNALFD
  // Never read: reading would take the signal, which is left to the kernel.
  int fd = aboveStandardStreams(::signalfd(-1, &watchedStops_, SFD_CLOEXEC | SFD_NONBLOCK));
  if (fd >= FD_SETSIZE) {
    ::close(fd);
    fd = -1;
  }
  stopWatch_ = fd;
#endif
}

void KeyboardMode::restoreSignals() {
  for (const CaughtSignal& caught : caughtSignals)
    ::sigaction(caught.signal, &caught.previous, nullptr);
  caughtSignals.clear();
  if (stopWatch_ >= 0) ::close(stopWatch_);
  stopWatch_ = -1;
  // Last, so that a signal still pending meets the action it had before: a
  // stop signal stops the program now, with the user's settings on.
  ::sigprocmask(SIG_SETMASK, &originalMask_, nullptr);
  if (alternateStackInstalled) ::sigaltstack(&previousStack, nullptr);
  alternateStackInstalled = false;
}

bool KeyboardMode::takeTerminal() {
  for (;;) {
    if (inForeground()) {
      putSettingsOn();
      return programSettingsOn_;
    }
    // From the background a setting of the terminal stops the program
    // (SIGTTOU) until "fg": setting the settings it has now gets that stop
    // and changes nothing, however the program lands.
    termios current{};
    if (::tcgetattr(terminalFd, &current) != 0) return false;
    ::sigprocmask(SIG_SETMASK, &stoppingMask_, nullptr);
    int result = ::tcsetattr(terminalFd, TCSANOW, &current);
    int error = errno;
    ::sigprocmask(SIG_SETMASK, &runningMask_, nullptr);
    // EINTR: stopped and resumed, in the foreground or not. Otherwise the
    // kernel refuses the background (an orphaned group) or lets it set the
    // terminal (SIGTTOU ignored), which the program does not do to the job
    // in front.
    if (result != 0 && error != EINTR) return false;
    if (result == 0 && !inForeground()) return false;
  }
}

void KeyboardMode::putSettingsOn() {
  // REQUIRES: the watched stop signals blocked, so that no stop can find
  // these settings on the terminal.
  assert(allBlocked(watchedStops_));
  programSettingsOn_ = ::tcsetattr(terminalFd, TCSANOW, &programSettings_) == 0;
}

void KeyboardMode::giveTerminalBack() {
  if (!programSettingsOn_) return;
  if (inForeground()) ::tcsetattr(terminalFd, TCSANOW, &savedSettings);
  programSettingsOn_ = false;
}

void KeyboardMode::letStopsHappen() {
  giveTerminalBack();
  // The kernel stops the program here with the pending stop signal's default
  // action and resumes it on SIGCONT, whose handler runs before the call
  // returns; unless a SIGCONT has discarded the stop already, or the process
  // group is orphaned and the kernel discards it.
  ::sigprocmask(SIG_SETMASK, &stoppingMask_, nullptr);
  ::sigprocmask(SIG_SETMASK, &runningMask_, nullptr);
}

bool KeyboardMode::settle() {
  if (!active_) return false;
  bool resumed = false;
  for (;;) {
    // SIGCONT is blocked here: its handler cannot run between the test and
    // the reset.
    if (continued != 0) {
      continued = 0;
      resumed = true;
    }
    if (!anyPending(watchedStops_)) break;
    letStopsHappen();
  }
  // In the background the settings are the job's in front; the next read
  // stops the program (SIGTTIN), and "fg" resumes it here.
  if (!inForeground()) return false;
  if (resumed || !programSettingsOn_) putSettingsOn();
  return resumed;
}

const sigset_t& KeyboardMode::maskWhileWaiting() const {
  return programSettingsOn_ ? waitingMask_ : stoppingMask_;
}

int KeyboardMode::waitForInput(int fd, int timeoutMilliseconds) {
  // FD_SET writes within the descriptor set only below FD_SETSIZE.
  assert(fd >= 0 && fd < FD_SETSIZE);
  // With the program's settings on, a pending stop must end the wait: it is
  // left to settle(). Otherwise the kernel acts on it within the wait.
  bool watching = programSettingsOn_ && anyStopSignalIn(watchedStops_);
  bool lookingNowAndThen = watching && stopWatch_ < 0;
  console::Deadline deadline(timeoutMilliseconds);
  for (;;) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(fd, &readable);
    int highest = fd;
    if (watching && stopWatch_ >= 0) {
      FD_SET(stopWatch_, &readable);
      highest = std::max(fd, stopWatch_);
    }
    int wait = deadline.millisecondsLeft();
    bool shortened = lookingNowAndThen && (wait < 0 || wait > kStopCheckMilliseconds);
    if (shortened) wait = kStopCheckMilliseconds;
    timespec limit = fromMilliseconds(wait);
    int ready = ::pselect(highest + 1, &readable, nullptr, nullptr, wait >= 0 ? &limit : nullptr,
                          &maskWhileWaiting());
    if (ready < 0) return -1;
    if (FD_ISSET(fd, &readable)) return 1;
    if (ready > 0 || (lookingNowAndThen && anyPending(watchedStops_))) {
      errno = EINTR;
      return -1;
    }
    if (!shortened) return 0;
  }
}

ssize_t KeyboardMode::readInput(int fd, void* buffer, size_t size) {
  bool settingsOn = programSettingsOn_;
  if (!settingsOn) ::sigprocmask(SIG_SETMASK, &stoppingMask_, nullptr);
  ssize_t got = ::read(fd, buffer, size);
  int error = errno;
  if (!settingsOn) ::sigprocmask(SIG_SETMASK, &runningMask_, nullptr);
  if (got < 0 && error == EIO && settingsOn && !inForeground()) {
    // Put in the background with its settings on, which are the job's in
    // front now: the kernel refused the read, SIGTTIN being blocked. The
    // next read, with the stop signals unblocked, stops the program.
    programSettingsOn_ = false;
    error = EINTR;
  }
  if (got > 0 && readsInterruptKey_) {
    got = takeInterruptKeys(static_cast<char*>(buffer), got);
    // Nothing left of the bytes read: read again.
    if (got == 0) {
      got = -1;
      error = EINTR;
    }
  }
  errno = error;
  return got;
}

ssize_t KeyboardMode::takeInterruptKeys(char* bytes, ssize_t count) {
  const char key = static_cast<char>(programSettings_.c_cc[VINTR]);
  if (std::find(bytes, bytes + count, key) == bytes + count) return count;
  // As the terminal's signal, which comes when the key is typed: the
  // handler puts the user's settings back and ends the program, the keys
  // typed before it unread, as the terminal would have discarded them.
  ::raise(SIGINT);
  // Still here: whoever started the program ignores SIGINT (or blocks it),
  // and the key does nothing, as the terminal would have taken it.
  return std::remove(bytes, bytes + count, key) - bytes;
}

}  // namespace lamps
