#include "terminal.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace lamps {

namespace {

// What the signal handlers need, set up before any handler is installed.
// Only async-signal-safe calls touch these from a handler.
int terminalFd = -1;
termios savedSettings{};
termios rawSettings{};
volatile sig_atomic_t modeActive = 0;

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};
constexpr int kAllSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGTSTP, SIGCONT};
constexpr int kSignalCount = sizeof kAllSignals / sizeof kAllSignals[0];
struct sigaction previousActions[kSignalCount];
bool installed[kSignalCount];

void setAction(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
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

void onEndingSignal(int signal) {
  if (modeActive) ::tcsetattr(terminalFd, TCSANOW, &savedSettings);
  raiseWithDefaultAction(signal);
}

void onStop(int signal) {
  int savedErrno = errno;
  if (modeActive) ::tcsetattr(terminalFd, TCSANOW, &savedSettings);
  raiseWithDefaultAction(signal);
  // Running again: SIGCONT has taken the terminal back already.
  setAction(signal, onStop);
  errno = savedErrno;
}

void onContinue(int) {
  int savedErrno = errno;
  // In the background, setting the terminal would stop us again at once;
  // the next read stops us instead, and "fg" brings us back here.
  if (modeActive && ::tcgetpgrp(terminalFd) == ::getpgrp()) {
    ::tcsetattr(terminalFd, TCSANOW, &rawSettings);
  }
  errno = savedErrno;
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
  for (int i = 0; i < kSignalCount; ++i) {
    int signal = kAllSignals[i];
    ::sigaction(signal, nullptr, &previousActions[i]);
    // A signal ignored by whoever started us stays ignored.
    installed[i] = previousActions[i].sa_handler != SIG_IGN;
    if (!installed[i]) continue;
    bool ending = false;
    for (int ender : kEndingSignals) ending = ending || ender == signal;
    setAction(signal, ending ? onEndingSignal : signal == SIGTSTP ? onStop : onContinue);
  }
  modeActive = 1;
  int result;
  do {
    result = ::tcsetattr(fd, TCSANOW, &rawSettings);
  } while (result != 0 && errno == EINTR);
  active_ = result == 0;
  if (!active_) modeActive = 0;
}

KeyboardMode::~KeyboardMode() {
  if (terminalFd < 0) return;
  if (active_) {
    while (::tcsetattr(terminalFd, TCSANOW, &savedSettings) != 0 && errno == EINTR) {
    }
  }
  modeActive = 0;
  for (int i = 0; i < kSignalCount; ++i) {
    if (installed[i]) ::sigaction(kAllSignals[i], &previousActions[i], nullptr);
  }
  terminalFd = -1;
}

}  // namespace lamps
