// Keys from a file descriptor. From a pipe or file every byte is one key. From
// a terminal, the escape sequences that arrow, editing and function keys send
// (CSI "ESC [ ... final", SS3 "ESC O x", with modifiers, Alt+key as ESC and
// the key) and the strings a terminal sends in reply to a query ("ESC P",
// "ESC ]", "ESC _" or "ESC ^", up to "ESC \" or BEL) are read whole, as one
// key without a character, so that no byte of them is taken for a command.
// An Escape with nothing after it within kEscapeWaitMilliseconds is the key
// 27; once a sequence or string has begun, each of its further bytes may take
// up to kSequenceWaitMilliseconds, as on a slow or remote link.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <utility>

#include "game.h"

namespace lamps {

/// How long the byte after an ESC may take to count as part of the same key.
/// A lone Escape does nothing, so waiting does no harm; terminal programs
/// commonly wait about this long.
inline constexpr int kEscapeWaitMilliseconds = 100;
/// How long each further byte of a begun sequence or string may take.
inline constexpr int kSequenceWaitMilliseconds = 1000;

/// Bytes as a terminal delivers them, one at a time, with the time they take.
class TerminalBytes {
 public:
  /// What peekByte returns at the end of input.
  static constexpr int kEnd = -1;
  /// What peekByte returns when no byte came in time.
  static constexpr int kTimedOut = -2;

  virtual ~TerminalBytes() = default;
  /// The next byte (0..255) without taking it; kEnd at the end of input,
  /// kTimedOut when none came within `timeoutMilliseconds` (negative: wait
  /// without limit).
  virtual int peekByte(int timeoutMilliseconds) = 0;
  /// Takes the byte that peekByte has just returned.
  virtual void takeByte() = 0;
};

/// The next key of a terminal: a byte, or a whole escape sequence or string
/// as one key without a character. Nothing at the end of input. Uses no
/// system call of its own, so any source of terminal bytes can use it.
std::optional<Key> readTerminalKey(TerminalBytes& bytes);

class KeyReader : public KeySource, private TerminalBytes {
 public:
  /// Reads `fd`; `readsEscapeSequences` when it is a terminal. `beforeWait`
  /// runs each time before the reader waits for input, also when a signal
  /// has cut a wait short: there the program puts all of its output on the
  /// screen, and shows the lamps again after a resume.
  KeyReader(int fd, bool readsEscapeSequences, std::function<void()> beforeWait)
      : fd_(fd), readsEscapeSequences_(readsEscapeSequences), beforeWait_(std::move(beforeWait)) {}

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
  /// Set once the input has ended (or the terminal has hung up).
  bool atEnd_ = false;
  int readError_ = 0;
  unsigned char buffer_[4096];
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
};

}  // namespace lamps
