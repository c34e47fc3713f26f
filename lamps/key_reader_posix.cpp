// KeyReader on POSIX systems: waits with poll(), or the terminal's own wait
// while KeyboardMode is active, and takes a terminal's keys from its bytes.
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "deadline.h"
#include "key_reader.h"
#include "terminal.h"

namespace lamps {

bool KeyReader::fill(int timeoutMilliseconds) {
  Deadline deadline(timeoutMilliseconds);
  KeyboardMode* terminal = terminal_ != nullptr && terminal_->active() ? terminal_ : nullptr;
  for (;;) {
    beforeWait_();
    // Poll before reading also when there is no time limit: a descriptor
    // left non-blocking by someone else would otherwise make the loop spin.
    int wait = deadline.millisecondsLeft();
    pollfd request{fd_, POLLIN, 0};
    int ready = terminal ? terminal->waitForInput(fd_, wait) : ::poll(&request, 1, wait);
    if (ready < 0) {
      if (errno == EINTR) continue;
      readError_ = errno;
      atEnd_ = true;
      return false;
    }
    if (ready == 0) return false;
    ssize_t got = terminal ? terminal->readInput(fd_, buffer_, sizeof buffer_)
                           : ::read(fd_, buffer_, sizeof buffer_);
    if (got > 0) {
      begin_ = 0;
      end_ = static_cast<std::size_t>(got);
      return true;
    }
    if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    // The end of a pipe or file, or a hung-up terminal (0 or EIO), ends the
    // keys; so does a descriptor that cannot be read, which is reported.
    if (got < 0 && errno != EIO) readError_ = errno;
    atEnd_ = true;
    return false;
  }
}

std::optional<Key> KeyReader::terminalKey() { return readTerminalKey(*this); }

}  // namespace lamps
