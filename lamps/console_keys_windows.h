// Keys of a Windows console: what one key event of ReadConsoleInputW gives
// the key loop.
#pragma once

#include <windows.h>

#include <optional>

#include "game.h"

namespace lamps {

/// The keys of a console's key events, each character given in the bytes of
/// one code page: the console's output code page, in which its echo shows
/// it. A character of several bytes there is still one key.
class ConsoleKeys {
 public:
  explicit ConsoleKeys(UINT codePage) : codePage_(codePage) {}

  /// The key of a key-down event: its character, or a key without a
  /// character (arrows, function keys, Insert, Delete, Home, End, Page Up,
  /// Page Down, ..., and any key with Alt held but not Ctrl, since Ctrl
  /// and Alt together are AltGr). Nothing for a key-up event, for Shift,
  /// Ctrl, Alt and the lock keys pressed alone, and for the first half of a
  /// character beyond U+FFFF, which comes as two events. The caller counts
  /// the event wRepeatCount times.
  std::optional<Key> keyOfEvent(const KEY_EVENT_RECORD& event);

 private:
  /// The key of a character of one or two UTF-16 units.
  Key keyOfCharacter(const wchar_t* units, int count) const;

  UINT codePage_;
  /// The first half of a surrogate pair, waiting for its second.
  wchar_t highSurrogate_ = 0;
};

}  // namespace lamps
