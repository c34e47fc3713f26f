// Key-at-a-time terminal input for the life of one object: no echo, no wait
// for Enter, no translation of input or output, and of the keyboard's signal
// keys only the interrupt key (Ctrl+C). The saved settings come back on every
// way out: when the object goes, and before any signal whose default action
// ends the program does so (the program then ends by that signal). A stop
// (SIGTSTP from outside) gives the terminal back while stopped; running
// again in the terminal's foreground, after a resume or a stop the kernel
// discarded, takes it again. The terminal is only touched while the program
// is in its foreground process group, so a program in the background leaves
// the settings of the job in front alone.
#pragma once

#include <termios.h>

namespace lamps {

/// The settings for reading keys, made from the user's `saved` ones.
termios keyboardSettings(const termios& saved);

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

  /// Whether the program has been resumed in the terminal's foreground since
  /// the last call: the shell has written over the screen, so the lamps are
  /// due again. Set by the signal handler, taken by the key wait.
  bool takeResume();

 private:
  bool active_ = false;
};

}  // namespace lamps
