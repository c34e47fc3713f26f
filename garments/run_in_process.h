// Test support: runs the garments logic inside the test process and returns
// what it writes, the way the program would write it to standard output.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <regex>
#include <stdexcept>
#include <string>

#include "error_report.h"
#include "garments.h"
#include "line_reader.h"
#include "output_writer.h"

namespace garments::testing {

/// A temporary file, removed when closed; `fd()` reads and writes it.
class TemporaryFile {
 public:
  TemporaryFile() : file_(std::tmpfile()) {
    if (file_ == nullptr) throw std::runtime_error("tmpfile failed");
  }
  explicit TemporaryFile(const std::string& content) : TemporaryFile() {
    if (::write(fd(), content.data(), content.size()) != static_cast<ssize_t>(content.size()))
      throw std::runtime_error("write failed");
    ::lseek(fd(), 0, SEEK_SET);
  }
  ~TemporaryFile() { std::fclose(file_); }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  int fd() const { return fileno(file_); }
  std::string content() const {
    std::string text;
    char buffer[65536];
    ::lseek(fd(), 0, SEEK_SET);
    for (ssize_t n; (n = ::read(fd(), buffer, sizeof buffer)) > 0;)
      text.append(buffer, static_cast<std::size_t>(n));
    return text;
  }

 private:
  std::FILE* file_;
};

/// What `write` writes into an OutputWriter.
inline std::string captureOutput(const std::function<void(console::OutputWriter&)>& write) {
  TemporaryFile file;
  {
    console::OutputWriter out(file.fd());
    write(out);
    out.flush();
  }
  return file.content();
}

struct RunResult {
  std::string output;
  int status;
};

/// A whole run on `input`; the code address of an error report is replaced
/// by XXXXXXXX.
inline RunResult runGarments(const std::string& input,
                             std::optional<std::string> firstArgument = std::nullopt) {
  TemporaryFile inputFile(input);
  TemporaryFile outputFile;
  int status;
  {
    console::OutputWriter out(outputFile.fd());
    console::LineReader in(inputFile.fd(), &out);
    std::optional<std::string_view> argument;
    if (firstArgument) argument = *firstArgument;
    status = console::runProgram("garments", out, [&] { Garments(in, out).run(argument); });
  }
  static const std::regex address("occurred at \\$[0-9A-F]{8} :");
  return {std::regex_replace(outputFile.content(), address, "occurred at $$XXXXXXXX :"), status};
}

/// A names line of `count` (at most 128) one-byte names, pairwise different
/// also when letter case is ignored, one blank between two names.
inline std::string distinctOneByteNames(int count) {
  std::string line;
  for (int byte = 33; byte < 256 && count > 0; ++byte) {
    if (byte >= 'a' && byte <= 'z') continue;
    if (!line.empty()) line += ' ';
    line += static_cast<char>(byte);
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
