/*
 * Judges a number with a small state machine that takes one byte at a time and keeps only a stage,
 * a sign, a base and a magnitude. Bytes that break the syntax lead to a stage that is never left,
 * while a magnitude out of range shows only when value() is asked. parsePrice() skips the leading
 * blanks itself and feeds the rest.
 */
#include "number_syntax.h"

namespace planner {

namespace {

constexpr std::uint64_t kPatternLimit = 0xFFFFFFFFull;

/// The value of `byte` as a digit of `base`, or -1.
int digitValue(unsigned char byte, unsigned base) {
  int value;
  if (byte >= '0' && byte <= '9') {
    value = byte - '0';
  } else if (byte >= 'a' && byte <= 'f') {
    value = byte - 'a' + 10;
  } else if (byte >= 'A' && byte <= 'F') {
    value = byte - 'A' + 10;
  } else {
    return -1;
  }
  return static_cast<unsigned>(value) < base ? value : -1;
}

}  // namespace

void NumberParser::addDigit(unsigned char byte) {
  int digit = digitValue(byte, base_);
  if (digit < 0) {
    stage_ = Stage::kInvalid;
    return;
  }
  stage_ = Stage::kDigits;
  magnitude_ = magnitude_ * base_ + static_cast<unsigned>(digit);
  // Once past the limit the magnitude stays past it: even in base 2 the next digit doubles 2^32,
  // and it is cut back to 2^32 again.
  if (magnitude_ > kPatternLimit) magnitude_ = kPatternLimit + 1;
}

void NumberParser::feed(unsigned char byte) {
  switch (stage_) {
    case Stage::kStart:
      if (byte == '+' || byte == '-') {
        negative_ = byte == '-';
        stage_ = Stage::kSign;
        return;
      }
      [[fallthrough]];
    case Stage::kSign:
      if (byte == '$' || byte == '%' || byte == '&') {
        base_ = byte == '$' ? 16 : byte == '%' ? 2 : 8;
        stage_ = Stage::kPrefix;
      } else if (byte == '0') {
        // A lone 0 is already a number, with magnitude 0. Only the first digit gets this stage, so
        // "00x1" fails at its x.
        stage_ = Stage::kLeadingZero;
      } else {
        addDigit(byte);
      }
      return;
    case Stage::kLeadingZero:
      if (byte == 'x' || byte == 'X') {
        base_ = 16;
        stage_ = Stage::kPrefix;
        return;
      }
      addDigit(byte);
      return;
    case Stage::kPrefix:
    case Stage::kDigits:
      addDigit(byte);
      return;
    case Stage::kInvalid:
      return;
  }
}

std::optional<std::int32_t> NumberParser::value() const {
  if (stage_ != Stage::kDigits && stage_ != Stage::kLeadingZero) return std::nullopt;
  if (base_ == 10) {
    std::uint64_t limit = negative_ ? 0x80000000ull : 0x7FFFFFFFull;
    if (magnitude_ > limit) return std::nullopt;
    // Negated in 64 bits, because 2147483648 has no positive 32-bit form.
    auto magnitude = static_cast<std::int64_t>(magnitude_);
    return static_cast<std::int32_t>(negative_ ? -magnitude : magnitude);
  }
  if (magnitude_ > kPatternLimit) return std::nullopt;
  auto pattern = static_cast<std::uint32_t>(magnitude_);
  // Unsigned, so the negation wraps modulo 2^32: 0xFFFFFFFF becomes 1 and 0x80000000 stays as it
  // is.
  if (negative_) pattern = 0u - pattern;
  return static_cast<std::int32_t>(pattern);
}

std::optional<std::int32_t> parsePrice(std::string_view line) {
  std::size_t start = 0;
  while (start < line.size() && (line[start] == ' ' || line[start] == '\t')) ++start;
  // Blanks after the number reach the parser too and make it invalid.
  NumberParser parser;
  for (std::size_t i = start; i < line.size(); ++i)
    parser.feed(static_cast<unsigned char>(line[i]));
  return parser.value();
}

}  // namespace planner
