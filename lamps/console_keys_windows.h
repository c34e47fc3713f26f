// Keys of a Windows console: what one key event of ReadConsoleInputA gives
// the key loop.
#pragma once

#include <windows.h>

#include <optional>

#include "game.h"

namespace lamps {

/// The key of a key-down event: its character in the console's input code
/// page, or a key without a character (arrows, function keys, Insert,
/// Delete, Home, End, Page Up, Page Down, ...). Nothing for a key-up event
/// and for Shift, Ctrl, Alt and the lock keys pressed alone. The caller
/// counts the event wRepeatCount times.
std::optional<Key> keyOfEvent(const KEY_EVENT_RECORD& event);

}  // namespace lamps
