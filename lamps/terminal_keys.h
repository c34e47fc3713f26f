// The keys of a terminal from its bytes, without any system call, so that
// every platform's key source can use it. A well-formed UTF-8 character of
// more than one byte is one key; the bytes of an incomplete or ill-formed
// sequence are a key each, as is any other byte. The escape sequences that arrow,
// editing and function keys send (CSI "ESC [ ... final", SS3 "ESC O x", with
// modifiers, Alt+key as ESC and the key) and the strings a terminal sends in
// reply to a query ("ESC P", "ESC ]", "ESC _" or "ESC ^", up to "ESC \" or
// BEL) are read whole, as one key without a character, so that no byte of
// them is taken for a command. An Escape with nothing after it within
// kEscapeWaitMilliseconds is the key 27; once a sequence or string has begun,
// each of its further bytes may take up to kSequenceWaitMilliseconds, as on a
// slow or remote link. The bytes of a character wait as long: the second as
// long as the byte after an ESC, each further one as long as in a sequence.
#pragma once

#include <cstddef>
#include <optional>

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

 private:
  friend std::optional<Key> readTerminalKey(TerminalBytes& bytes);
  /// The bytes after the first of a UTF-8 sequence that turned out
  /// incomplete, taken while it was read: each is a key of its own, handed
  /// out before any further byte is looked at.
  char held_[2] = {};
  std::size_t heldBegin_ = 0;
  std::size_t heldEnd_ = 0;
};

/// The next key of a terminal: a byte, a UTF-8 character of several bytes,
/// or a whole escape sequence or string as one key without a character.
/// Nothing at the end of input.
std::optional<Key> readTerminalKey(TerminalBytes& bytes);

}  // namespace lamps
