/*
 * Serves bytes and lines from one 64 KiB buffer, where begin_ to end_ marks what has been read but
 * not yet taken. When that range is empty, the taking methods call fill(), which flushes the
 * attached writer before it reads. A CR ends a line at once and only sets a flag; the next look at
 * the input drops an LF that follows, so byte and line access agree on line ends.
 */
#include "line_reader.h"

#include <cassert>
#include <string_view>

#include "error_report.h"
#include "output_writer.h"
#include "platform.h"

namespace console {

namespace {
constexpr std::size_t kBufferSize = 64 * 1024;
}

LineReader::LineReader(int fd, OutputWriter* flushBeforeRead)
    : fd_(fd), flushBeforeRead_(flushBeforeRead), buffer_(new char[kBufferSize]) {}

bool LineReader::fill() {
  // After the end or an error the descriptor is not read again, so an error is thrown once and
  // later calls see the end.
  if (atEnd_) return false;
  if (begin_ == end_) begin_ = end_ = 0;
  // Bytes are kept across a read only while the byte-order mark is looked for.
  assert(end_ < kBufferSize);
  if (flushBeforeRead_ != nullptr) flushBeforeRead_->flush();
  platform::ReadResult got = platform::readSome(fd_, buffer_.get() + end_, kBufferSize - end_);
  if (got.error != 0) {
    atEnd_ = true;
    throw ReadError{got.error};
  }
  if (got.count == 0) {
    atEnd_ = true;
    return false;
  }
  end_ += got.count;
  return true;
}

void LineReader::dropByteOrderMark() {
  static constexpr std::string_view kMark = "\xEF\xBB\xBF";
  assert(begin_ == 0 && !afterCarriageReturn_);
  auto held = [this] { return std::string_view(buffer_.get(), end_); };
  // A read may end inside the mark, as a pipe can hand it over in pieces.
  while (end_ < kMark.size() && kMark.starts_with(held())) {
    // If the input ends inside the mark, begin_ is still 0 and the bytes held stay as text.
    if (!fill()) return;
  }
  if (held().starts_with(kMark)) begin_ = kMark.size();
}

void LineReader::dropLineFeedAfterCarriageReturn() {
  if (!afterCarriageReturn_) return;
  afterCarriageReturn_ = false;
  if (begin_ == end_ && !fill()) return;
  if (buffer_[begin_] == '\n') ++begin_;
}

int LineReader::peekByte() {
  dropLineFeedAfterCarriageReturn();
  if (begin_ == end_ && !fill()) return -1;
  return static_cast<unsigned char>(buffer_[begin_]);
}

int LineReader::getByte() {
  int byte = peekByte();
  if (byte >= 0) ++begin_;
  return byte;
}

bool LineReader::takeLineEnd() {
  int byte = peekByte();
  if (byte == '\n') {
    ++begin_;
    return true;
  }
  if (byte == '\r') {
    ++begin_;
    afterCarriageReturn_ = true;
    return true;
  }
  return false;
}

void LineReader::readLine(std::string& line) {
  line.clear();
  dropLineFeedAfterCarriageReturn();
  for (;;) {
    if (begin_ == end_ && !fill()) return;
    const char* start = buffer_.get() + begin_;
    std::size_t available = end_ - begin_;
    std::size_t length = 0;
    while (length < available && start[length] != '\n' && start[length] != '\r') ++length;
    // A longer line is still scanned to its end but no longer stored. With 200 bytes kept and 100
    // more available, keep is 55.
    if (line.size() < kMaxLine) {
      std::size_t keep = kMaxLine - line.size();
      line.append(start, length < keep ? length : keep);
    }
    begin_ += length;
    if (length < available) {
      // The scan stopped on a CR or LF already in the buffer, so this takes it without reading.
      takeLineEnd();
      return;
    }
  }
}

void LineReader::skipLine() {
  for (;;) {
    if (begin_ == end_ && !fill()) return;
    if (takeLineEnd()) return;
    ++begin_;
  }
}

}  // namespace console
