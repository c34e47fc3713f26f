#include "terminal.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace lamps {

namespace {

// What the signal handlers need, set up before any handler is installed.
// Handlers only make async-signal-safe calls (tcgetpgrp, getpgrp, tcsetattr,
// sigaction, sigprocmask, raise) and set flags.
int terminalFd = -1;
termios savedSettings{};
termios rawSettings{};
volatile sig_atomic_t modeActive = 0;
volatile sig_atomic_t resumedInForeground = 0;

// Every catchable signal whose default action ends the process, with or
// without a core dump; the real-time signals are added when installing.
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

// The actions found at the start, by signal number, to put back at the end.
struct sigaction previousActions[NSIG];
bool installed[NSIG];

// Room for the handlers when a fault comes from a stack that has run out.
alignas(16) char alternateStack[64 * 1024];
stack_t previousStack{};
bool alternateStackInstalled = false;

void setAction(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART | SA_ONSTACK;
  ::sigaction(signal, &action, nullptr);
}

/// Delivers `signal` to ourselves with its default action, now.
void raiseWithDefaultAction(int signal) {
  setAction(signal, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signal);
}

/// Whether the program may set the terminal: it is in the terminal's
/// foreground process group, or the terminal is not its controlling one.
bool inForeground() {
  pid_t group = ::tcgetpgrp(terminalFd);
  return group < 0 || group == ::getpgrp();
}

void onEndingSignal(int signal) {
  if (modeActive && inForeground()) ::tcsetattr(terminalFd, TCSANOW, &savedSettings);
  // A fault (SIGSEGV and the like) ends the program here as well, instead
  // of running into the faulting instruction again.
  raiseWithDefaultAction(signal);
}

void onStop(int signal) {
  int savedErrno = errno;
  if (modeActive && inForeground()) ::tcsetattr(terminalFd, TCSANOW, &savedSettings);
  raiseWithDefaultAction(signal);
  // Running again: resumed (onContinue has run), or the kernel discarded the
  // stop, as it does in an orphaned process group. Either way the keys are
  // to be read one by one again.
  if (modeActive && inForeground()) ::tcsetattr(terminalFd, TCSANOW, &rawSettings);
  setAction(signal, onStop);
  errno = savedErrno;
}

void onContinue(int) {
  int savedErrno = errno;
  // In the background, setting the terminal would stop us again at once;
  // the next read stops us instead, and "fg" brings us back here.
  if (modeActive && inForeground()) {
    ::tcsetattr(terminalFd, TCSANOW, &rawSettings);
    resumedInForeground = 1;
  }
  errno = savedErrno;
}

/// Installs `handler` for `signal`, unless whoever started us ignores it.
void install(int signal, void (*handler)(int)) {
  if (installed[signal]) return;
  ::sigaction(signal, nullptr, &previousActions[signal]);
  if (previousActions[signal].sa_handler == SIG_IGN) return;
  installed[signal] = true;
  setAction(signal, handler);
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

}  // namespace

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

KeyboardMode::KeyboardMode(int fd) {
  if (!::isatty(fd) || ::tcgetattr(fd, &savedSettings) != 0) return;
  terminalFd = fd;
  rawSettings = keyboardSettings(savedSettings);
  installAlternateStack();
  for (int signal : kEndingSignals) install(signal, onEndingSignal);
#ifdef SIGRTMIN
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) install(signal, onEndingSignal);
#endif
  install(SIGTSTP, onStop);
  install(SIGCONT, onContinue);
  modeActive = 1;
  int result;
  do {
    result = ::tcsetattr(fd, TCSANOW, &rawSettings);
  } while (result != 0 && errno == EINTR);
  active_ = result == 0;
  if (!active_) modeActive = 0;
  // Started in the background and stopped by the setting until "fg": the
  // lamps are yet to be shown for the first time.
  resumedInForeground = 0;
}

KeyboardMode::~KeyboardMode() {
  if (terminalFd < 0) return;
  if (active_ && inForeground()) {
    while (::tcsetattr(terminalFd, TCSANOW, &savedSettings) != 0 && errno == EINTR) {
    }
  }
  modeActive = 0;
  for (int signal = 1; signal < NSIG; ++signal) {
    if (installed[signal]) ::sigaction(signal, &previousActions[signal], nullptr);
    installed[signal] = false;
  }
  if (alternateStackInstalled) ::sigaltstack(&previousStack, nullptr);
  alternateStackInstalled = false;
  terminalFd = -1;
}

bool KeyboardMode::takeResume() {
  if (resumedInForeground == 0) return false;
  resumedInForeground = 0;
  return true;
}

}  // namespace lamps
