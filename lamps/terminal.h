// Key-at-a-time terminal input for the life of one object: no echo, no wait
// for Enter, no translation of input or output, and of the keyboard's signal
// keys only the terminal's interrupt key (Ctrl+C unless the user has changed
// it). The user's settings come back on every way out and whenever the
// program stops; the program's go back on whenever it runs in the
// terminal's foreground again.
//
// Signals, and who handles them where (POSIX):
//
// - The stop signals SIGTSTP, SIGTTIN and SIGTTOU are never caught. They
//   keep their default action and stay blocked while the program's settings
//   may be on the terminal. The key wait (waitForInput) ends when one is
//   pending (told by a signalfd where there is one, looked for every few
//   milliseconds elsewhere), and settle(), in the main loop, puts the user's
//   settings back and only then unblocks them: the kernel stops the program
//   with the signal it was sent. Whether a stop happens is the kernel's
//   decision alone, as with the default actions: a SIGCONT discards the
//   stops pending before it, the stop signals of an orphaned process group
//   are discarded, and any number of stops pending at once stop the program
//   once. No stop signal is ever taken and sent again, which would be a new
//   stop after a SIGCONT that came in between.
// - In the background the terminal holds the settings of the job in front:
//   there the stop signals are unblocked around the key wait, the read and
//   the setting of the terminal, so that the kernel stops the program on a
//   read (SIGTTIN) or a setting (SIGTTOU) exactly as it stops a program with
//   the default actions.
// - SIGCONT is caught by a handler that only records it, and is blocked
//   except in the key wait and while stops may happen, so that the main loop
//   never waits with a resume unseen. The main loop acts on it: in the
//   foreground it puts the program's settings on again and has the lamps
//   shown again.
// - Every signal whose default action ends the program (and the faults) is
//   caught by a handler that acts: with the other caught signals and the
//   stop signals blocked, it puts the user's settings back and ends the
//   program by the same signal with its default action. It never returns,
//   so nothing the program does afterwards can undo its restore.
// - SIGWINCH, SIGCHLD and SIGURG keep their default action: ignored.
// - A terminal that is not the program's controlling one (setsid lamps)
//   sends the signals of its keys to its own session, and no stop signal
//   for a read or a setting: there the program's settings turn ISIG off,
//   and the main loop, reading the interrupt key, raises SIGINT, which the
//   ending handler takes as any other.
//
// The invariant: while the program's settings are on the terminal, the stop
// signals are blocked. Only the main loop puts them on, in the foreground
// and with the stop signals blocked, and it unblocks the stop signals only
// after putting the user's settings back (or in the background, where the
// settings are the job's in front). The ending handler puts the user's
// settings back and never returns; no other handler touches the terminal.
// So every stop finds the user's settings on the terminal (but SIGSTOP's,
// which no program can catch), every end leaves them there, and no
// interleaving of signals can undo a restore.
//
// The terminal is only set by a program in its foreground process group:
// the check and the setting are two calls, so a shell that moved a running
// program to the background between them would have its job's settings
// overwritten; job-control shells only move stopped jobs.
//
// On Windows (terminal_windows.cpp) the same object sets a console's input
// mode instead and restores it on every way out, Ctrl+C, Ctrl+Break and a
// closed console window included.
#pragma once

#ifndef _WIN32
#include <signal.h>
#include <sys/types.h>
#include <termios.h>
#endif

#include <cassert>

namespace lamps {

class KeyboardMode {
 public:
  /// Takes over `fd` if it is a terminal; leaves anything else untouched.
  /// Started in the background, the program stops (SIGTTOU) until it is in
  /// the foreground, as the setting of the terminal stops it there.
  /// REQUIRES: no other KeyboardMode exists: the signal handlers (on
  /// Windows, the console's control handler) restore the settings of one.
  explicit KeyboardMode(int fd);
  KeyboardMode(const KeyboardMode&) = delete;
  KeyboardMode& operator=(const KeyboardMode&) = delete;
  /// Puts the user's settings back, then the signal actions and the signal
  /// mask as they were: a stop still pending happens now.
  ~KeyboardMode();

  /// Whether `fd` is a terminal in key-at-a-time mode.
  bool active() const { return active_; }

  /// Acts on the signals that have come since the last call; the main loop
  /// calls it before every key wait. Stops the program if a stop signal is
  /// pending, and puts the program's settings on the terminal when it is in
  /// the foreground and they are not on, or it has been resumed. Returns
  /// whether it has been resumed in the foreground since the last call: the
  /// shell has written over the screen, so the lamps are due again.
  bool settle();

#ifndef _WIN32
  /// Waits until `fd` can be read, up to `timeoutMilliseconds` (negative:
  /// without limit), as poll() does for one descriptor: 1 when it can, 0 on
  /// the timeout, -1 with errno set otherwise. EINTR: a signal needs the
  /// main loop (settle) first. REQUIRES: `fd` is the terminal's, which is
  /// below FD_SETSIZE.
  int waitForInput(int fd, int timeoutMilliseconds);

  /// read() of `fd` as the key reader does it, with the signal mask the
  /// program's settings allow. -1 with EINTR: read again after settle.
  ssize_t readInput(int fd, void* buffer, size_t size);
#endif

 private:
  /// Checks the rule of one object at a time, in debug builds; constructed
  /// before the rest of the object and destroyed after it.
  class SoleInstance {
   public:
    SoleInstance() {
      assert(!exists_);
      exists_ = true;
    }
    ~SoleInstance() { exists_ = false; }
    SoleInstance(const SoleInstance&) = delete;
    SoleInstance& operator=(const SoleInstance&) = delete;

   private:
    inline static bool exists_ = false;
  };

  SoleInstance soleInstance_;
  bool active_ = false;
#ifndef _WIN32
  /// Puts the program's settings on, stopping first while the program is
  /// in the background; false if they could not be put on.
  bool takeTerminal();
  /// Puts the program's settings on; in the foreground only.
  void putSettingsOn();
  /// Puts the user's settings back if the program's are on.
  void giveTerminalBack();
  /// Opens stopWatch_ where the system has such a descriptor.
  void openStopWatch();
  /// Unblocks the stop signals for the kernel to act on those pending, with
  /// the user's settings back on the terminal.
  void letStopsHappen();
  /// The mask for a wait or a read: while the program's settings are on the
  /// terminal the stop signals stay blocked, otherwise they may come.
  const sigset_t& maskWhileWaiting() const;
  /// Puts the signal actions, the mask and the alternate stack back.
  void restoreSignals();
  /// Where the program reads the interrupt key itself: ends the program by
  /// SIGINT if the `count` bytes read hold it; where SIGINT does not end it,
  /// drops the key. Returns how many bytes are left.
  ssize_t takeInterruptKeys(char* bytes, ssize_t count);

  /// Whether the program's settings are on the terminal, as far as the
  /// program knows: set by the main loop only.
  bool programSettingsOn_ = false;
  /// The terminal settings for reading keys, made from the user's.
  termios programSettings_{};
  /// Whether the terminal's interrupt key comes as a byte (ISIG off, the
  /// terminal not the program's controlling one) and ends the program there.
  bool readsInterruptKey_ = false;
  /// The signal mask the program had before, and the three it uses:
  /// running (stops and SIGCONT blocked), waiting with its settings on
  /// (SIGCONT may come), and while stops may happen (both may come).
  sigset_t originalMask_{};
  sigset_t runningMask_{};
  sigset_t waitingMask_{};
  sigset_t stoppingMask_{};
  /// The stop signals the program watches: those neither ignored nor
  /// blocked when it started, which stop it with their default action.
  sigset_t watchedStops_{};
  /// A descriptor that is readable while a watched stop signal is pending,
  /// where the system has one; -1 where the key wait looks now and then.
  int stopWatch_ = -1;
#endif
};

}  // namespace lamps
