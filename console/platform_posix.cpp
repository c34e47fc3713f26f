// The console layer's operating-system calls on POSIX systems.
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "platform.h"

namespace console::platform {

namespace {

/// Waits until `fd` is ready for `events`; returns 0 or the error of poll.
int waitFor(int fd, short events) {
  pollfd ready{fd, events, 0};
  while (::poll(&ready, 1, -1) < 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

bool wouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

}  // namespace

int writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t written = ::write(fd, data, size);
    if (written >= 0) {
      data += written;
      size -= static_cast<std::size_t>(written);
      continue;
    }
    if (errno == EINTR) continue;
    if (!wouldBlock(errno)) return errno;
    // A non-blocking descriptor whose reader is behind: wait for room rather
    // than fail or spin, and leave the descriptor's flags to their owner.
    if (int error = waitFor(fd, POLLOUT)) return error;
  }
  return 0;
}

ReadResult readSome(int fd, char* buffer, std::size_t size) {
  for (;;) {
    ssize_t got = ::read(fd, buffer, size);
    if (got >= 0) return {static_cast<std::size_t>(got), 0};
    if (errno == EINTR) continue;
    if (!wouldBlock(errno)) return {0, errno};
    if (int error = waitFor(fd, POLLIN)) return {0, error};
  }
}

void writeToStandardError(std::string_view text) {
  writeAll(STDERR_FILENO, text.data(), text.size());
}

void endIfReaderHasGone(int error) {
  if (error != EPIPE) return;
  // Reached with SIGPIPE ignored (else the kernel had already ended the
  // program): restore its default action and take it.
  ::signal(SIGPIPE, SIG_DFL);
  ::raise(SIGPIPE);
}

}  // namespace console::platform
