// Test support: UTF-8 read and written the plain way, to check the programs'
// own reading against. A sequence of the shape of a UTF-8 sequence is
// decoded whatever it holds, and then rejected when it is a longer form than
// needed, a surrogate or beyond U+10FFFF.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace console::testing {

struct Utf8Character {
  char32_t code = 0;
  /// 2 to 4; 0 when `bytes` does not start with such a character.
  std::size_t length = 0;
};

/// The well-formed character of more than one byte at the start of `bytes`.
inline Utf8Character referenceUtf8Character(std::string_view bytes) {
  if (bytes.empty()) return {};
  const auto first = static_cast<unsigned char>(bytes[0]);
  std::size_t length = 0;
  if ((first & 0xE0) == 0xC0) length = 2;
  if ((first & 0xF0) == 0xE0) length = 3;
  if ((first & 0xF8) == 0xF0) length = 4;
  if (length == 0 || bytes.size() < length) return {};
  char32_t code = first & (0xFF >> (length + 1));
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(bytes[i]);
    if ((next & 0xC0) != 0x80) return {};
    code = code << 6 | (next & 0x3F);
  }
  static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kLeast[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {};
  return {code, length};
}

/// `c`, at most U+10FFFF, in UTF-8.
inline std::string referenceUtf8(char32_t c) {
  std::string out;
  if (c <= 0x7F) {
    out += static_cast<char>(c);
  } else if (c <= 0x7FF) {
    out += static_cast<char>(0xC0 + (c >> 6));
    out += static_cast<char>(0x80 + c % 64);
  } else if (c <= 0xFFFF) {
    out += static_cast<char>(0xE0 + (c >> 12));
    out += static_cast<char>(0x80 + (c >> 6) % 64);
    out += static_cast<char>(0x80 + c % 64);
  } else {
    out += static_cast<char>(0xF0 + (c >> 18));
    out += static_cast<char>(0x80 + (c >> 12) % 64);
    out += static_cast<char>(0x80 + (c >> 6) % 64);
    out += static_cast<char>(0x80 + c % 64);
  }
  return out;
}

}  // namespace console::testing
