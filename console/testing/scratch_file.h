// Test support: a scratch file to hand a reader or a writer a real file
// descriptor, and to read back everything written to one.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

namespace console::testing {

/// Everything that can still be read from `fd`, up to its end.
inline std::string readAll(int fd) {
  std::string text;
  char buffer[65536];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<std::size_t>(n));
  return text;
}

/// An anonymous temporary file, removed when closed; `fd()` reads and writes it.
class ScratchFile {
 public:
  ScratchFile() : file_(std::tmpfile()) {
    if (file_ == nullptr) throw std::runtime_error("tmpfile failed");
  }
  /// A file holding `content`, positioned at its start.
  explicit ScratchFile(std::string_view content) : ScratchFile() { fill(content); }
  ~ScratchFile() { std::fclose(file_); }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  int fd() const { return fileno(file_); }

  /// Empties the file and leaves it positioned at its start.
  void clear() {
    if (::ftruncate(fd(), 0) != 0) throw std::runtime_error("ftruncate failed");
    ::lseek(fd(), 0, SEEK_SET);
  }
  /// Makes the file hold `content`, positioned at its start for reading.
  void fill(std::string_view content) {
    clear();
    if (::write(fd(), content.data(), content.size()) != static_cast<ssize_t>(content.size()))
      throw std::runtime_error("write failed");
    ::lseek(fd(), 0, SEEK_SET);
  }
  /// The whole content, read from the start.
  std::string content() const {
    ::lseek(fd(), 0, SEEK_SET);
    return readAll(fd());
  }

 private:
  std::FILE* file_;
};

}  // namespace console::testing
