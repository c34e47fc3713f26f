// KeyReader on POSIX systems: reads through the console layer's read loop,
// with the terminal's own wait and read while KeyboardMode is active, and
// takes a terminal's keys from its bytes.
#include <cerrno>
#include <functional>

#include "key_reader.h"
#include "platform.h"
#include "terminal.h"

namespace lamps {

namespace {

/// The key reader's waits and reads: the plain ones, or the terminal's own
/// while it reads keys; before every wait, what the program does there.
class KeyReaderCalls : public console::platform::ReadCalls {
 public:
  KeyReaderCalls(const std::function<void()>& beforeWait, KeyboardMode* terminal)
      : beforeWait_(beforeWait), terminal_(terminal) {}

  void beforeWait() override { beforeWait_(); }
  int waitForInput(int fd, int timeoutMilliseconds) override {
    return terminal_ ? terminal_->waitForInput(fd, timeoutMilliseconds)
                     : ReadCalls::waitForInput(fd, timeoutMilliseconds);
  }
  ssize_t readInput(int fd, void* buffer, std::size_t size) override {
    return terminal_ ? terminal_->readInput(fd, buffer, size)
                     : ReadCalls::readInput(fd, buffer, size);
  }

 private:
  const std::function<void()>& beforeWait_;
  KeyboardMode* terminal_;
};

}  // namespace

bool KeyReader::fill(int timeoutMilliseconds) {
  KeyReaderCalls calls(beforeWait_,
                       terminal_ != nullptr && terminal_->active() ? terminal_ : nullptr);
  console::platform::ReadResult got = console::platform::readSome(
      fd_, reinterpret_cast<char*>(buffer_), sizeof buffer_, calls, timeoutMilliseconds);
  if (got.count > 0) {
    begin_ = 0;
    end_ = got.count;
    return true;
  }
  if (got.timedOut) return false;
  // The end of a pipe or file, or a hung-up terminal (0 or EIO), ends the
  // keys; so does a descriptor that cannot be read, which is reported.
  if (got.error != EIO) readError_ = got.error;
  atEnd_ = true;
  return false;
}

std::optional<Key> KeyReader::terminalKey() { return readTerminalKey(*this); }

}  // namespace lamps
