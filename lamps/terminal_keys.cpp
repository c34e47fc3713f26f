#include "terminal_keys.h"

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
    if (byte != kEscape) return;
  }
}

}  // namespace

std::optional<Key> readTerminalKey(TerminalBytes& bytes) {
  int byte = bytes.peekByte(-1);
  if (byte < 0) return std::nullopt;
  bytes.takeByte();
  if (byte != kEscape) return Key{static_cast<char>(byte), true};
  if (bytes.peekByte(kEscapeWaitMilliseconds) < 0) return Key{static_cast<char>(kEscape), true};
  skipEscapeSequence(bytes);
  return Key{static_cast<char>(kEscape), false};
}

}  // namespace lamps
