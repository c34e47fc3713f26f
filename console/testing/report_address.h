// Test support: the code address of an error report differs from build to
// build, so tests compare reports with the address masked.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace console::testing {

/// The first line of an error report up to its address.
inline constexpr std::string_view kReportStart = "An unhandled exception occurred at $";

/// `text` with the address of every report line replaced by "XXXXXXXX". A
/// report line is a whole line: the start above, eight upper-case hex digits
/// and " :" before CR LF. A program's echo of such text never is one (it
/// stands after a blank, or before the marks of an echoed line).
inline std::string maskReportAddress(std::string text) {
  constexpr std::string_view kEnd = " :\r\n";
  constexpr std::size_t kDigits = 8;
  for (std::size_t line = 0; line < text.size();) {
    const std::size_t digits = line + kReportStart.size();
    const bool isReportLine =
        digits + kDigits + kEnd.size() <= text.size() &&
        text.compare(line, kReportStart.size(), kReportStart) == 0 &&
        text.compare(digits + kDigits, kEnd.size(), kEnd) == 0 &&
        std::all_of(text.begin() + static_cast<std::ptrdiff_t>(digits),
                    text.begin() + static_cast<std::ptrdiff_t>(digits + kDigits),
                    [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); });
    if (isReportLine) text.replace(digits, kDigits, kDigits, 'X');
    const std::size_t next = text.find('\n', line);
    if (next == std::string::npos) break;
    line = next + 1;
  }
  return text;
}

}  // namespace console::testing
