// Test support: runs the garments logic inside the test process and returns
// what it writes, the way the program would write it to standard output.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "capture_output.h"
#include "error_report.h"
#include "garments.h"
#include "line_reader.h"
#include "name_key.h"
#include "output_writer.h"
#include "report_address.h"
#include "scratch_file.h"

namespace garments::testing {

using console::testing::captureOutput;
using console::testing::ScratchFile;

struct RunResult {
  std::string output;
  int status;
};

/// A whole run on `input`; the code address of an error report is replaced
/// by XXXXXXXX.
inline RunResult runGarments(const std::string& input,
                             std::optional<std::string> firstArgument = std::nullopt) {
  ScratchFile inputFile(input);
  int status;
  const std::string output = captureOutput([&](console::OutputWriter& out) {
    console::LineReader in(inputFile.fd(), &out);
    std::optional<std::string_view> argument;
    if (firstArgument) argument = *firstArgument;
    status = console::runProgram("garments", out, [&] { Garments(in, out).run(argument); });
  });
  return {console::testing::maskReportAddress(output), status};
}

/// What a run on `input` with `firstArgument` writes after the output
/// heading: the modes' output. The run must end normally.
inline std::string outputAfterHeading(const std::string& input, const std::string& firstArgument) {
  const RunResult result = runGarments(input, firstArgument);
  EXPECT_EQ(result.status, 0);
  const std::string heading = "==== Ausgabe ====\\n\r\n";
  const std::size_t at = result.output.find(heading);
  return at == std::string::npos ? "(no heading) " + result.output
                                 : result.output.substr(at + heading.size());
}

/// A names line of `count` (at most 128) one-byte names, pairwise different
/// also when letter case is ignored, one blank between two names.
inline std::string distinctOneByteNames(int count) {
  std::string line;
  std::set<std::string> keys;
  for (int byte = 33; byte < 256 && count > 0; ++byte) {
    const std::string name(1, static_cast<char>(byte));
    // Lower-case letters, and the Windows-1252 ones that fold like them.
    if (!keys.insert(nameKey(name)).second) continue;
    if (!line.empty()) line += ' ';
    line += name;
    --count;
  }
  return line;
}

/// Turns lines given with "\n" for the line end into the program's form:
/// each line ends in CR LF.
inline std::string crlf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

}  // namespace garments::testing
