// Fuzz target: the number syntax against a second, simple reading of it.
// The bytes are read as a price line, as an income token, and as the seed of
// a well-formed number whose value is known; any disagreement aborts.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "number_syntax.h"
#include "simple_number_syntax.h"

namespace {

std::string show(std::optional<std::int32_t> value) {
  return value ? std::to_string(*value) : std::string("invalid");
}

void expectSame(const char* what, std::string_view text, std::optional<std::int32_t> got,
                std::optional<std::int32_t> expected) {
  if (got == expected) return;
  std::fprintf(stderr, "%s: \"", what);
  for (unsigned char c : text) {
    if (c >= 32 && c < 127 && c != '\\' && c != '"') {
      std::fputc(c, stderr);
    } else {
      std::fprintf(stderr, "\\x%02X", c);
    }
  }
  std::fprintf(stderr, "\" read as %s, expected %s\n", show(got).c_str(), show(expected).c_str());
  std::abort();
}

/// Writes `value` in `base` with the digits upper or lower case.
std::string digitsOf(std::uint64_t value, unsigned base, bool lowerCase) {
  const char* digits = lowerCase ? "0123456789abcdef" : "0123456789ABCDEF";
  std::string text;
  do {
    text.insert(text.begin(), digits[value % base]);
    value /= base;
  } while (value != 0);
  return text;
}

/// A well-formed number made from five bytes: four of value, one of style
/// (base and prefix, sign, leading zeros, letter case, blanks before).
void checkRendered(const std::uint8_t* data) {
  std::uint32_t bits = std::uint32_t{data[0]} | std::uint32_t{data[1]} << 8 |
                       std::uint32_t{data[2]} << 16 | std::uint32_t{data[3]} << 24;
  unsigned style = data[4];
  static const char* const kPrefixes[] = {"", "$", "0x", "0X", "%", "&", "", "$"};
  static const unsigned kBases[] = {10, 16, 16, 16, 2, 8, 10, 16};
  unsigned kind = style & 7;
  char sign = "\0+-"[(style >> 3) % 3];
  std::string text((style >> 5) & 1 ? (style >> 6) : 0, (style >> 7) ? '\t' : ' ');
  if (sign) text += sign;
  text += kPrefixes[kind];
  text.append((style >> 6) & 3, '0');
  unsigned base = kBases[kind];
  // Small values are the interesting ones in decimal; the kind picks a
  // range so that both ends of the signed range come up.
  std::uint64_t magnitude = bits;
  if (base == 10 && kind == 6) magnitude = 2147483648u + (bits & 3) - 2;
  text += digitsOf(magnitude, base, (style >> 4) & 1);

  std::optional<std::int32_t> expected;
  if (base == 10) {
    std::int64_t value =
        sign == '-' ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    if (value >= INT32_MIN && value <= INT32_MAX) expected = static_cast<std::int32_t>(value);
  } else {
    std::uint32_t pattern = static_cast<std::uint32_t>(magnitude);
    if (sign == '-') pattern = 0u - pattern;
    expected = static_cast<std::int32_t>(pattern);
  }
  expectSame("rendered price line", text, planner::parsePrice(text), expected);
  expectSame("rendered, simple reading", text, planner::testing::simpleNumber(text, true),
             expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  expectSame("price line", text, planner::parsePrice(text),
             planner::testing::simpleNumber(text, true));

  // The income is fed byte by byte, with no blanks before it.
  planner::NumberParser parser;
  for (unsigned char byte : text) parser.feed(byte);
  expectSame("income token", text, parser.value(), planner::testing::simpleNumber(text, false));

  if (size >= 5) checkRendered(data);
  return 0;
}
