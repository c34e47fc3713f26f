// Keys from a file descriptor. From a pipe or file every byte is one key;
// from a terminal, keys as readTerminalKey reads them, escape sequences whole.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <utility>

#include "game.h"
#include "terminal.h"
#include "terminal_keys.h"

namespace lamps {

class KeyReader : public KeySource, private TerminalBytes {
 public:
  /// Reads `fd`; `readsEscapeSequences` when it is a terminal. `beforeWait`
  /// runs each time before the reader waits for input, also when a signal
  /// has cut a wait short: there the program puts all of its output on the
  /// screen, and acts on the signals that came (KeyboardMode::settle). With
  /// `terminal` active, the waits and reads are its own (POSIX).
  KeyReader(int fd, bool readsEscapeSequences, std::function<void()> beforeWait,
            KeyboardMode* terminal = nullptr)
      : fd_(fd),
        readsEscapeSequences_(readsEscapeSequences),
        beforeWait_(std::move(beforeWait)),
        terminal_(terminal) {}

  std::optional<Key> readKey() override;

  /// The errno of a read that failed, other than a terminal's hang-up; 0 when
  /// the keys ended normally.
  int readError() const { return readError_; }

 private:
  int peekByte(int timeoutMilliseconds) override;
  void takeByte() override { ++begin_; }
  /// Reads more input into the empty buffer; false on a timeout or the end.
  bool fill(int timeoutMilliseconds);

  int fd_;
  bool readsEscapeSequences_;
  std::function<void()> beforeWait_;
  KeyboardMode* terminal_;
  /// Set once the input has ended (or the terminal has hung up).
  bool atEnd_ = false;
  int readError_ = 0;
  unsigned char buffer_[4096];
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
};

}  // namespace lamps
