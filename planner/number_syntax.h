// The number syntax of the planner's input: an optional sign, an optional
// base prefix ("$", "0x" or "0X" hexadecimal, "%" binary, "&" octal) and one
// or more digits, read as a signed 32-bit value. Decimal values must fit the
// signed range; prefixed values may use all 32 bits as a two's-complement
// pattern, which a leading minus sign negates.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace planner {

/// Reads a number one byte at a time, so that a token of any length can be
/// judged without being stored.
class NumberParser {
 public:
  void feed(unsigned char byte);
  /// The value of the bytes fed so far, or nothing when they are no number.
  std::optional<std::int32_t> value() const;

 private:
  enum class Stage {
    kStart,        ///< nothing read yet
    kSign,         ///< a sign and nothing else
    kLeadingZero,  ///< a first digit 0, which a following x or X turns into a prefix
    kPrefix,       ///< a base prefix that still needs a digit
    kDigits,       ///< at least one digit
    kInvalid,      ///< no number, whatever follows
  };
  void addDigit(unsigned char byte);

  Stage stage_ = Stage::kStart;
  bool negative_ = false;
  unsigned base_ = 10;
  /// Held at most one above 2^32, so that overlong digit runs cannot wrap.
  std::uint64_t magnitude_ = 0;
};

/// Converts a whole price line: blanks or tabs, then a number, then nothing.
std::optional<std::int32_t> parsePrice(std::string_view line);

}  // namespace planner
