#include "name_key.h"

#include <cassert>

#include "case_folding.h"
#include "utf8.h"

namespace garments {

namespace {

/// The characters of the bytes 0x80 to 0x9F in Windows-1252; from 0xA0 on
/// the code page is Latin-1, whose bytes are their own characters.
constexpr char16_t kWindows1252From80[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

/// The character that starts at `at`, a byte above ASCII: a well-formed UTF-8
/// sequence, or else that byte alone as Windows-1252. Returns where the next
/// character starts.
const unsigned char* readCharacter(const unsigned char* at, const unsigned char* end,
                                   char32_t& character) {
  const console::Utf8Lead lead = console::utf8Lead(*at);
  if (lead.length > 0 && end - at >= lead.length) {
    char32_t code = *at & (0x7F >> lead.length);
    int position = 1;
    for (; position < lead.length && lead.continuesWith(position, at[position]); ++position)
      code = code << 6 | (at[position] & 0x3F);
    if (position == lead.length) {
      character = code;
      return at + lead.length;
    }
  }
  character = windows1252Character(*at);
  return at + 1;
}

char* putUtf8(char32_t character, char* out) {
  auto put = [&out](char32_t bits) { *out++ = static_cast<char>(bits); };
  if (character < 0x80) {
    put(character);
  } else if (character < 0x800) {
    put(0xC0 | character >> 6);
    put(0x80 | (character & 0x3F));
  } else if (character < 0x10000) {
    put(0xE0 | character >> 12);
    put(0x80 | (character >> 6 & 0x3F));
    put(0x80 | (character & 0x3F));
  } else {
    put(0xF0 | character >> 18);
    put(0x80 | (character >> 12 & 0x3F));
    put(0x80 | (character >> 6 & 0x3F));
    put(0x80 | (character & 0x3F));
  }
  return out;
}

}  // namespace

char32_t windows1252Character(unsigned char byte) {
  assert(byte >= 0x80);
  return byte < 0xA0 ? kWindows1252From80[byte - 0x80] : byte;
}

std::size_t writeNameKey(std::string_view name, char* key) {
  const auto* at = reinterpret_cast<const unsigned char*>(name.data());
  const auto* const end = at + name.size();
  char* out = key;
  while (at != end) {
    const unsigned char byte = *at;
    if (byte < 0x80) {
      // ASCII folds A to Z to a to z and nothing else: no table needed.
      *out++ = static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte);
      ++at;
      continue;
    }
    char32_t character;
    at = readCharacter(at, end, character);
    out = putUtf8(foldCase(character), out);
  }
  assert(static_cast<std::size_t>(out - key) <= maxNameKeySize(name.size()));
  return static_cast<std::size_t>(out - key);
}

std::string nameKey(std::string_view name) {
  std::string key(maxNameKeySize(name.size()), '\0');
  key.resize(writeNameKey(name, key.data()));
  return key;
}

std::uint64_t hashNameKey(std::string_view key) {
  std::uint64_t hash = 0xcbf29ce484222325;
  for (char byte : key) hash = (hash ^ static_cast<unsigned char>(byte)) * 0x100000001b3;
  return hash;
}

}  // namespace garments
