#include "output_writer.h"

#include <cassert>
#include <cstring>

#include "platform.h"

namespace console {

std::size_t formatInt(std::int64_t value, char* out) {
  // The magnitude is at most 2^63, which has 19 digits.
  char digits[20];
  std::size_t count = 0;
  // Work on the unsigned magnitude so that INT64_MIN does not overflow.
  std::uint64_t magnitude =
      value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  // Digits come out lowest first, 120 as 0, 2, 1, so the last loop copies them backwards. Testing
  // at the end gives 0 its one digit.
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  std::size_t length = 0;
  if (value < 0) out[length++] = '-';
  while (count > 0) out[length++] = digits[--count];
  return length;
}

OutputWriter::OutputWriter(int fd, std::size_t capacity)
    : fd_(fd),
      capacity_(capacity < kMinCapacity ? kMinCapacity : capacity),
      buffer_(new char[capacity_]) {}

OutputWriter::~OutputWriter() {
  try {
    flush();
  } catch (const WriteError&) {
  }
}

void OutputWriter::write(std::string_view text) {
  while (text.size() > capacity_ - used_) {
    // Fill the buffer to the brim and pass it on; a text larger than the
    // whole buffer goes out in buffer-sized pieces.
    std::size_t room = capacity_ - used_;
    std::memcpy(buffer_.get() + used_, text.data(), room);
    used_ += room;
    text.remove_prefix(room);
    flush();
  }
  // An empty view may hold a null pointer, which memcpy must not get even for zero bytes.
  if (text.empty()) return;
  std::memcpy(buffer_.get() + used_, text.data(), text.size());
  used_ += text.size();
}

void OutputWriter::put(char c) {
  if (used_ == capacity_) flush();
  buffer_[used_++] = c;
}

void OutputWriter::writeInt(std::int64_t value) {
  char* out = reserve(20);
  commit(formatInt(value, out));
}

void OutputWriter::endLine() {
  char* out = reserve(2);
  out[0] = '\r';
  out[1] = '\n';
  commit(2);
}

char* OutputWriter::reserve(std::size_t n) {
  assert(n <= capacity_);
  if (n > capacity_ - used_) flush();
  return buffer_.get() + used_;
}

void OutputWriter::flush() {
  if (used_ == 0) return;
  if (broken_) {
    used_ = 0;
    return;
  }
  flushOrThrow();
}

void OutputWriter::flushWhole(std::size_t unit) {
  assert(unit > 0);
  const std::size_t whole = used_ / unit * unit;
  if (whole == 0) return;
  if (broken_) {
    used_ = 0;
    return;
  }
  const std::size_t rest = used_ - whole;
  used_ = whole;
  flushOrThrow();
  std::memmove(buffer_.get(), buffer_.get() + whole, rest);
  used_ = rest;
}

void OutputWriter::flushOrThrow() {
  std::size_t size = used_;
  // Reset before the write, so that the buffer is already empty if this throws.
  used_ = 0;
  if (int error = platform::writeAll(fd_, buffer_.get(), size)) {
    broken_ = true;
    throw WriteError{error};
  }
  // flush() has ruled out an empty buffer, so size - 1 cannot wrap.
  endsInsideLine_ = buffer_[size - 1] != '\n';
}

}  // namespace console
