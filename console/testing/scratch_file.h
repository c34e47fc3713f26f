// Test support: a scratch file to hand a reader or a writer a real file
// descriptor, and to read back everything written to one.
#pragma once

#include <unistd.h>

#include <stdexcept>
#include <string>
#include <string_view>

#include "memory_file.h"

namespace console::testing {

/// A file that no name reaches, in memory where the system can make one,
/// gone when closed; `fd()` reads and writes it. One file serves run after
/// run: clear() or fill() it before each.
class ScratchFile {
 public:
  ScratchFile() : fd_(openNamelessFile("scratch-file")) {
    if (fd_ < 0) throw std::runtime_error("no scratch file");
  }
  /// A file holding `content`, positioned at its start.
  explicit ScratchFile(std::string_view content) : ScratchFile() { fill(content); }
  ~ScratchFile() { ::close(fd_); }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  int fd() const { return fd_; }

  /// Empties the file and leaves it positioned at its start.
  void clear() {
    if (::ftruncate(fd_, 0) != 0) throw std::runtime_error("ftruncate failed");
    ::lseek(fd_, 0, SEEK_SET);
  }
  /// Makes the file hold `content`, positioned at its start for reading.
  void fill(std::string_view content) {
    clear();
    if (::write(fd_, content.data(), content.size()) != static_cast<ssize_t>(content.size()))
      throw std::runtime_error("write failed");
    ::lseek(fd_, 0, SEEK_SET);
  }
  /// Replaces `text` with the whole content, read from the start; the
  /// string's storage is reused, so that a run costs no allocation once it
  /// has held the longest content.
  void readInto(std::string& text) const {
    const off_t size = ::lseek(fd_, 0, SEEK_END);
    if (size < 0 || ::lseek(fd_, 0, SEEK_SET) != 0) throw std::runtime_error("lseek failed");
    text.resize(static_cast<std::size_t>(size));
    for (std::size_t at = 0; at < text.size();) {
      const ssize_t n = ::read(fd_, text.data() + at, text.size() - at);
      if (n <= 0) throw std::runtime_error("read failed");
      at += static_cast<std::size_t>(n);
    }
  }
  /// The whole content, read from the start.
  std::string content() const {
    std::string text;
    readInto(text);
    return text;
  }

 private:
  int fd_;
};

}  // namespace console::testing
