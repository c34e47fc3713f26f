// Keys from a file descriptor. From a pipe or file every byte is one key;
// from a terminal, keys as readTerminalKey reads them, escape sequences whole;
// from a Windows console, the keys of its key events.
//
// key_reader.cpp holds what every platform shares, the bytes of a pipe or
// file; key_reader_posix.cpp and key_reader_windows.cpp wait, read and take
// a terminal's or console's keys.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "game.h"
#include "terminal_keys.h"
#ifdef _WIN32
#include "console_keys_windows.h"
#endif

namespace lamps {

class KeyboardMode;

class KeyReader : public KeySource, private TerminalBytes {
 public:
  /// Reads `fd`; `atTerminal` when it is a terminal (a console on Windows)
  /// in key-at-a-time mode. `beforeWait` runs each time before the reader
  /// waits for input, also when a signal has cut a wait short: there the
  /// program puts all of its output on the screen, and acts on the signals
  /// that came (KeyboardMode::settle). With `terminal` active, the waits and
  /// reads are its own (POSIX).
  KeyReader(int fd, bool atTerminal, std::function<void()> beforeWait,
            KeyboardMode* terminal = nullptr)
      : fd_(fd), atTerminal_(atTerminal), beforeWait_(std::move(beforeWait)), terminal_(terminal) {}

  std::optional<Key> readKey() override;

  /// The errno of a read that failed, other than a terminal's hang-up; 0 when
  /// the keys ended normally.
  int readError() const { return readError_; }

 private:
  int peekByte(int timeoutMilliseconds) override;
  void takeByte() override;
  /// Reads more input into the empty buffer; false on a timeout or the end.
  bool fill(int timeoutMilliseconds);
  /// The next key of the terminal or console; nothing at its end.
  std::optional<Key> terminalKey();

  int fd_;
  bool atTerminal_;
  std::function<void()> beforeWait_;
  KeyboardMode* terminal_;
  /// Set once the input has ended (or the terminal has hung up).
  bool atEnd_ = false;
  int readError_ = 0;
  /// The bytes read and not yet taken: from begin_ up to end_.
  unsigned char buffer_[4096];
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
#ifdef _WIN32
  /// The console's keys, made at its first key: its characters are given
  /// in its output code page, in which their echo shows them.
  std::optional<ConsoleKeys> consoleKeys_;
  /// A key the console has auto-repeated, still to be delivered this many
  /// more times.
  Key repeatedKey_;
  std::uint16_t repeatsLeft_ = 0;
#endif
};

}  // namespace lamps
