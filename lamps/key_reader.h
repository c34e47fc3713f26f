// Keys from a file descriptor. From a pipe or file every byte is one key. From
// a terminal, the escape sequences that arrow, editing and function keys send
// (CSI "ESC [ ... final", SS3 "ESC O x", with modifiers, Alt+key as ESC and
// the key) are read whole, as one key without a character, so that no byte of
// them is taken for a command; an Escape with nothing after it within
// kEscapeWaitMilliseconds is the key 27.
#pragma once

#include <cstddef>
#include <optional>

#include "game.h"

namespace console {
class OutputWriter;
}

namespace lamps {

class KeyReader : public KeySource {
 public:
  /// How long a byte after ESC may take to count as part of the same key.
  static constexpr int kEscapeWaitMilliseconds = 50;

  /// Reads `fd`; `readsEscapeSequences` when it is a terminal. `flushBeforeWait`
  /// is flushed before every wait for input, so all output is on the screen
  /// while the program waits for a key.
  KeyReader(int fd, bool readsEscapeSequences, console::OutputWriter& flushBeforeWait)
      : fd_(fd), readsEscapeSequences_(readsEscapeSequences), flushBeforeWait_(flushBeforeWait) {}

  std::optional<Key> readKey() override;

  /// The errno of a read that failed, other than a terminal's hang-up; 0 when
  /// the keys ended normally.
  int readError() const { return readError_; }

 private:
  /// The next byte (0..255) without taking it; -1 at the end of input, -2 when
  /// none came within `timeoutMilliseconds` (negative: wait without limit).
  int peekByte(int timeoutMilliseconds);
  /// Reads more input into the empty buffer; false on a timeout or the end.
  bool fill(int timeoutMilliseconds);
  /// Takes the rest of an escape sequence whose ESC is already taken.
  void skipEscapeSequence();
  /// Takes the parameter bytes and the final byte of a CSI or SS3 sequence.
  void skipControlSequence();

  int fd_;
  bool readsEscapeSequences_;
  console::OutputWriter& flushBeforeWait_;
  /// Set once the input has ended (or the terminal has hung up).
  bool atEnd_ = false;
  int readError_ = 0;
  unsigned char buffer_[4096];
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
};

}  // namespace lamps
