// Line input of the console programs: 8-bit bytes taken as they are, a line
// ended by LF, CR LF or a lone CR, at most 255 bytes of a line kept, and the
// end of input read as an empty line, as often as it is asked for.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace console {

class OutputWriter;

class LineReader {
 public:
  /// The most bytes of one line that are kept; the rest of it is discarded.
  static constexpr std::size_t kMaxLine = 255;

  /// Reads from `fd`. When `flushBeforeRead` is given, it is flushed before
  /// every read that may block, so prompts and echoes are visible first.
  explicit LineReader(int fd, OutputWriter* flushBeforeRead = nullptr);
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  /// Replaces `line` with the next line, cut to kMaxLine bytes, without its
  /// line end. At the end of input `line` becomes empty.
  void readLine(std::string& line);

  /// The next byte (0..255) without taking it, or -1 at the end of input.
  int peekByte();
  /// Takes the next byte (0..255), or returns -1 at the end of input.
  int getByte();
  /// Takes a line end that starts here, if any: LF, CR LF or a lone CR.
  /// Returns whether there was one.
  bool takeLineEnd();
  /// Discards the rest of the current line, its line end included.
  void skipLine();

  /// Drops a UTF-8 byte-order mark (EF BB BF) at the very start of the
  /// input: it says how a file is encoded and is no part of its text. Reads
  /// only as far as it must to tell, so it never waits for more than the
  /// first line. Elsewhere those bytes are text like any other.
  /// REQUIRES: nothing has been taken yet.
  void dropByteOrderMark();

 private:
  /// Reads more input behind what the buffer holds, after emptying it when
  /// everything in it has been taken; false at the end of input.
  /// Throws ReadError (error_report.h) when the input cannot be read.
  bool fill();
  /// After a CR, a following LF belongs to the same line end. It is dropped
  /// lazily, at the next read, so that a lone CR never waits for more input.
  void dropLineFeedAfterCarriageReturn();

  int fd_;
  OutputWriter* flushBeforeRead_;
  std::unique_ptr<char[]> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool atEnd_ = false;
  bool afterCarriageReturn_ = false;
};

}  // namespace console
