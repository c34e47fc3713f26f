// Well-formed UTF-8, as the console programs recognise it in 8-bit text: the
// shortest form of every character, no surrogates (U+D800 to U+DFFF), nothing
// above U+10FFFF. A byte that does not begin a well-formed sequence is left
// to the caller.
#pragma once

namespace console {

/// What a first byte says of the sequence it begins.
struct Utf8Lead {
  /// The sequence's length in bytes, 2 to 4; 0 when the byte cannot begin a
  /// sequence of more than one byte (ASCII, a continuation byte, C0, C1,
  /// F5 to FF).
  int length = 0;
  /// The range of the second byte: narrower than 0x80 to 0xBF after E0, ED,
  /// F0 and F4, which rules out longer forms, surrogates and code points
  /// beyond U+10FFFF.
  unsigned char secondLow = 0x80;
  unsigned char secondHigh = 0xBF;

  /// Whether `byte` can stand at `position` (1 to length - 1) of the sequence.
  constexpr bool continuesWith(int position, unsigned char byte) const {
    return position == 1 ? byte >= secondLow && byte <= secondHigh : byte >= 0x80 && byte <= 0xBF;
  }
};

constexpr Utf8Lead utf8Lead(unsigned char byte) {
  if (byte < 0xC2) return {};
  if (byte < 0xE0) return {2};
  if (byte == 0xE0) return {3, 0xA0, 0xBF};
  if (byte == 0xED) return {3, 0x80, 0x9F};
  if (byte < 0xF0) return {3};
  if (byte == 0xF0) return {4, 0x90, 0xBF};
  if (byte < 0xF4) return {4};
  if (byte == 0xF4) return {4, 0x80, 0x8F};
  return {};
}

}  // namespace console
