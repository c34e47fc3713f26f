#include "descriptors.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform_features.h"
#if HAVE_FORKPTY
#include <pty.h>
#endif

#include <stdexcept>
#include <string>

namespace console::testing {

namespace {

#if !HAVE_PIPE2
void closeOnExec(int fd) {
  if (::fcntl(fd, F_SETFD, FD_CLOEXEC) != 0) throw std::runtime_error("fcntl failed");
}
#endif

#if !HAVE_FORKPTY
/// Sets the window size of the terminal `fd`, where the system can.
void setSize(int fd, const winsize* size) {
#ifdef TIOCSWINSZ
  if (size != nullptr) ::ioctl(fd, TIOCSWINSZ, size);
#else
  (void)fd;
  (void)size;
#endif
}

/// Opens the master end of a new pseudo-terminal and its slave end.
bool openPair(PseudoTerminal& terminal) {
  terminal.master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (terminal.master < 0) return false;
  const char* name = nullptr;
  if (::grantpt(terminal.master) == 0 && ::unlockpt(terminal.master) == 0)
    name = ::ptsname(terminal.master);
  if (name != nullptr) terminal.slave = ::open(name, O_RDWR | O_NOCTTY);
  if (terminal.slave >= 0) return true;
  ::close(terminal.master);
  terminal.master = -1;
  return false;
}
#endif

}  // namespace

void openPipe(int fds[2]) {
#if HAVE_PIPE2
  if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
#else
  if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
  closeOnExec(fds[0]);
  closeOnExec(fds[1]);
#endif
}

PseudoTerminal openPseudoTerminal(const winsize* size) {
  PseudoTerminal terminal;
#if HAVE_FORKPTY
  if (::openpty(&terminal.master, &terminal.slave, nullptr, nullptr, size) != 0)
    throw std::runtime_error("openpty failed");
#else
  if (!openPair(terminal)) throw std::runtime_error("no pseudo-terminal");
  setSize(terminal.slave, size);
#endif
  return terminal;
}

pid_t forkOnPseudoTerminal(int& master, const winsize* size) {
#if HAVE_FORKPTY
  return ::forkpty(&master, nullptr, nullptr, size);
#else
  PseudoTerminal terminal;
  if (!openPair(terminal)) return -1;
  setSize(terminal.slave, size);
#ifndef TIOCSCTTY
  // Named before the fork: the child only opens it.
  const char* found = ::ptsname(terminal.master);
  const std::string slaveName = found != nullptr ? found : "";
#endif
  pid_t child = ::fork();
  if (child < 0) {
    ::close(terminal.master);
    ::close(terminal.slave);
    return -1;
  }
  if (child > 0) {
    ::close(terminal.slave);
    master = terminal.master;
    return child;
  }
  // The child: a session of its own, whose controlling terminal the slave
  // is made by TIOCSCTTY (Linux, the BSDs, macOS) or becomes when opened
  // again there (System V).
  ::close(terminal.master);
  ::setsid();
#ifdef TIOCSCTTY
  ::ioctl(terminal.slave, TIOCSCTTY, 0);
#else
  int controlling = slaveName.empty() ? -1 : ::open(slaveName.c_str(), O_RDWR);
  if (controlling >= 0) {
    ::close(terminal.slave);
    terminal.slave = controlling;
  }
#endif
  for (int fd = 0; fd < 3; ++fd) ::dup2(terminal.slave, fd);
  if (terminal.slave > 2) ::close(terminal.slave);
  return 0;
#endif
}

}  // namespace console::testing
