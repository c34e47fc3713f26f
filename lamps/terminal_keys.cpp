#include "terminal_keys.h"

#include <algorithm>
#include <cassert>
#include <iterator>

#include "utf8.h"

namespace lamps {

namespace {

constexpr int kEscape = 0x1b;
constexpr int kBell = 0x07;

bool isParameterOrIntermediate(int byte) { return byte >= 0x20 && byte <= 0x3f; }
bool isFinal(int byte) { return byte >= 0x40 && byte <= 0x7e; }
/// After ESC: DCS, OSC, APC or PM, each a string up to its terminator.
bool startsString(int byte) { return byte == 'P' || byte == ']' || byte == '_' || byte == '^'; }

/// Takes the parameter bytes and the final byte of a CSI or SS3 sequence.
void skipControlSequence(TerminalBytes& bytes) {
  bool first = true;
  for (;;) {
    int byte = bytes.peekByte(kSequenceWaitMilliseconds);
    if (byte < 0) return;
    if (isParameterOrIntermediate(byte)) {
      bytes.takeByte();
    } else if (isFinal(byte)) {
      bytes.takeByte();
      // The Linux console sends F1 to F5 as "ESC [ [ A" to "ESC [ [ E".
      if (!(first && byte == '[')) return;
    } else {
      // A control byte or a byte above 0x7e cannot be part of the sequence:
      // it is the next key.
      return;
    }
    first = false;
  }
}

/// Takes the rest of a string (DCS, OSC, APC, PM) up to its terminator,
/// "ESC \\" or BEL; whatever else comes belongs to the string.
void skipString(TerminalBytes& bytes) {
  bool afterEscape = false;
  for (;;) {
    int byte = bytes.peekByte(kSequenceWaitMilliseconds);
    if (byte < 0) return;
    bytes.takeByte();
    if (byte == kBell || (afterEscape && byte == '\\')) return;
    afterEscape = byte == kEscape;
  }
}

/// Takes the bytes after `lead` that continue its UTF-8 character, as far as
/// they do and come in time, into the further bytes of `key`. Returns
/// whether the character is complete; a byte that begins no sequence of
/// several bytes is complete by itself.
bool takeCharacterTail(TerminalBytes& bytes, int lead, Key& key) {
  const console::Utf8Lead sequence = console::utf8Lead(static_cast<unsigned char>(lead));
  for (int position = 1; position < sequence.length; ++position) {
    int wait = position == 1 ? kEscapeWaitMilliseconds : kSequenceWaitMilliseconds;
    int byte = bytes.peekByte(wait);
    if (byte < 0 || !sequence.continuesWith(position, static_cast<unsigned char>(byte)))
      return false;
    bytes.takeByte();
    // A UTF-8 character has at most three bytes after its first.
    assert(key.moreCount < key.moreBytes.size());
    key.moreBytes[key.moreCount++] = static_cast<char>(byte);
  }
  return true;
}

/// Takes the rest of an escape sequence whose ESC is already taken.
void skipEscapeSequence(TerminalBytes& bytes) {
  // Alt with another key sends ESC and that key, so an ESC in front of a
  // sequence (Alt+arrow on some terminals) belongs to it as well.
  for (;;) {
    int byte = bytes.peekByte(kEscapeWaitMilliseconds);
    if (byte < 0) return;
    bytes.takeByte();
    if (byte == '[' || byte == 'O') {
      skipControlSequence(bytes);
      return;
    }
    if (startsString(byte)) {
      skipString(bytes);
      return;
    }
    if (byte != kEscape) {
      // Alt with a character of several bytes sends ESC and all of them.
      Key character;
      takeCharacterTail(bytes, byte, character);
      return;
    }
  }
}

}  // namespace

std::optional<Key> readTerminalKey(TerminalBytes& bytes) {
  if (bytes.heldBegin_ != bytes.heldEnd_) return Key{bytes.held_[bytes.heldBegin_++], true};
  int byte = bytes.peekByte(-1);
  if (byte < 0) return std::nullopt;
  bytes.takeByte();
  if (byte == kEscape) {
    if (bytes.peekByte(kEscapeWaitMilliseconds) < 0) return Key{static_cast<char>(kEscape), true};
    skipEscapeSequence(bytes);
    return Key{static_cast<char>(kEscape), false};
  }
  Key key{static_cast<char>(byte), true};
  if (!takeCharacterTail(bytes, byte, key)) {
    // Incomplete: one key per byte, this one first, then those taken after it.
    // A sequence that falls short keeps at most two bytes after its first.
    assert(key.moreCount <= std::size(bytes.held_));
    std::copy(key.moreBytes.begin(), key.moreBytes.begin() + key.moreCount, bytes.held_);
    bytes.heldBegin_ = 0;
    bytes.heldEnd_ = key.moreCount;
    key.moreCount = 0;
  }
  return key;
}

}  // namespace lamps
