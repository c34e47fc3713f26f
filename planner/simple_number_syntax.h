// Test support: the number syntax of the price lines read the slow, obvious
// way, on the whole text at once, as a second opinion for the fuzz targets.
// It shares no code with number_syntax.cpp on purpose.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace planner::testing {

/// The value of `text`: optional blanks and tabs (only when
/// `blanksBefore`), an optional sign, an optional base prefix, digits, and
/// nothing else.
inline std::optional<std::int32_t> simpleNumber(std::string_view text, bool blanksBefore) {
  if (blanksBefore) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  }
  bool negative = false;
  if (text.starts_with('+') || text.starts_with('-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  unsigned base = 10;
  if (text.starts_with('$')) {
    base = 16;
    text.remove_prefix(1);
  } else if (text.starts_with("0x") || text.starts_with("0X")) {
    base = 16;
    text.remove_prefix(2);
  } else if (text.starts_with('%')) {
    base = 2;
    text.remove_prefix(1);
  } else if (text.starts_with('&')) {
    base = 8;
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  const std::string_view allDigits = "0123456789ABCDEF";
  std::uint64_t value = 0;
  for (char c : text) {
    char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    std::size_t digit = allDigits.substr(0, base).find(upper);
    if (digit == std::string_view::npos) return std::nullopt;
    value = value * base + digit;
    // Past 32 bits nothing is in range any more; stop before 64 bits wrap.
    if (value > 0xFFFFFFFFu) value = 0x100000000u;
  }
  if (base == 10) {
    if (negative && value <= 2147483648u) return static_cast<std::int32_t>(-std::int64_t(value));
    if (!negative && value <= 2147483647u) return static_cast<std::int32_t>(value);
    return std::nullopt;
  }
  if (value > 0xFFFFFFFFu) return std::nullopt;
  // Two's complement by hand: a minus sign negates the 32-bit pattern.
  std::uint32_t pattern = static_cast<std::uint32_t>(value);
  if (negative) pattern = ~pattern + 1u;
  std::int64_t signedValue = pattern >= 0x80000000u ? std::int64_t(pattern) - 0x100000000 : pattern;
  return static_cast<std::int32_t>(signedValue);
}

}  // namespace planner::testing
