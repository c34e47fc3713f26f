// Key-at-a-time terminal input for the life of one object: no echo, no wait
// for Enter, no translation of input or output, and of the keyboard's signal
// keys only the interrupt key (Ctrl+C). The saved settings come back on every
// way out: when the object goes, and on SIGINT, SIGTERM, SIGHUP, SIGQUIT and
// SIGPIPE before the signal ends the program; a stop by SIGTSTP gives the
// terminal back while stopped and SIGCONT takes it again.
//
// On Windows (terminal_windows.cpp) the same object sets a console's input
// mode instead and restores it on Ctrl+C, Ctrl+Break and a closed window.
#pragma once

#ifndef _WIN32
#include <termios.h>
#endif

namespace lamps {

#ifndef _WIN32
/// The settings for reading keys, made from the user's `saved` ones.
termios keyboardSettings(const termios& saved);
#endif

class KeyboardMode {
 public:
  /// Takes over `fd` if it is a terminal; leaves anything else untouched.
  /// At most one object may exist at a time.
  explicit KeyboardMode(int fd);
  KeyboardMode(const KeyboardMode&) = delete;
  KeyboardMode& operator=(const KeyboardMode&) = delete;
  /// Puts the saved settings back and the signal actions as they were.
  ~KeyboardMode();

  /// Whether `fd` is a terminal in key-at-a-time mode.
  bool active() const { return active_; }

 private:
  bool active_ = false;
};

}  // namespace lamps
