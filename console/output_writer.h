// Buffered byte output with CR LF line ends, for console programs whose output
// may be large (millions of lines) and must still appear before they wait for
// input or report an error.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace console {

/// Thrown when the output file descriptor refuses a write (full disk, closed
/// pipe, ...). Carries the errno value of the failed write.
struct WriteError {
  int error;
};

class OutputWriter {
 public:
  /// The default capacity: a pipe's default capacity on Linux. A write
  /// that fits into an empty pipe returns at once, and the reader drains it
  /// while the program prepares the next one; a larger write waits for the
  /// reader, and the program and the reader take turns.
  static constexpr std::size_t kDefaultCapacity = 64 * 1024;

  /// The least capacity: room for the longest piece the writer reserves
  /// itself, a number of 20 bytes.
  static constexpr std::size_t kMinCapacity = 32;

  /// Writes to `fd`, holding up to `capacity` bytes before a system call; a
  /// capacity below kMinCapacity is raised to it.
  explicit OutputWriter(int fd, std::size_t capacity = kDefaultCapacity);
  OutputWriter(const OutputWriter&) = delete;
  OutputWriter& operator=(const OutputWriter&) = delete;
  /// Flushes what is left; a write error here is swallowed, so call flush()
  /// explicitly at the end of a run to have it reported.
  ~OutputWriter();

  void write(std::string_view text);
  void put(char c);
  /// Plain decimal, '-' for negatives, no padding, no locale.
  void writeInt(std::int64_t value);
  /// The line end of every line these programs write: CR LF.
  void endLine();

  /// Room for `n` bytes written directly into the buffer, after a flush
  /// when fewer are free. Follow with commit() of the bytes actually used.
  /// REQUIRES: n <= capacity().
  char* reserve(std::size_t n);
  /// REQUIRES: at most the `n` of the reserve() before.
  void commit(std::size_t n) {
    assert(n <= capacity_ - used_);
    used_ += n;
  }
  std::size_t capacity() const { return capacity_; }
  /// The bytes the buffer has free.
  std::size_t room() const { return capacity_ - used_; }
  int fd() const { return fd_; }

  /// Whether what has been handed to the descriptor ends inside a line:
  /// there is some, and its last byte is no line feed.
  bool endsInsideLine() const { return endsInsideLine_; }

  /// Hands everything buffered to the file descriptor, waiting while it is
  /// full, also when it is non-blocking (its flags are left as they are).
  /// Throws WriteError when the descriptor refuses the bytes.
  void flush();

  /// As flush(), but hands over only the largest whole number of `unit`
  /// bytes buffered and keeps the rest, moved to the front of the buffer. A
  /// file takes writes of whole pages at page boundaries for much less than
  /// others: 634 MB in writes of 64 KiB took 0.14 s, in writes of 65,000
  /// bytes 0.22 s. REQUIRES: unit > 0.
  void flushWhole(std::size_t unit);

 private:
  void flushOrThrow();

  int fd_;
  std::size_t capacity_;
  std::size_t used_ = 0;
  std::unique_ptr<char[]> buffer_;
  /// Set after a failed write so that later flushes do not retry forever.
  bool broken_ = false;
  bool endsInsideLine_ = false;
};

/// Formats `value` in plain decimal into `out`, which must hold 20 bytes.
/// Returns the number of bytes written.
std::size_t formatInt(std::int64_t value, char* out);

}  // namespace console
