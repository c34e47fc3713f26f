// The one line form the garments program writes: the text, the two printable
// characters backslash and n, then CR LF.
#pragma once

#include <string_view>

#include "output_writer.h"

namespace garments {

/// What ends every written line: a visible "\n", then the real line end.
constexpr std::string_view kLineMarker = "\\n\r\n";

inline void writeMarkedLine(console::OutputWriter& out, std::string_view text) {
  out.write(text);
  out.write(kLineMarker);
}

}  // namespace garments
