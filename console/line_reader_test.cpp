/*
 * Feeds known bytes to a LineReader through real descriptors and compares the lines and bytes that
 * come back. Plain cases go through a TestPipe, while tests about how input arrives open their own
 * pipe, packet socket or directory, because the descriptor decides where a read stops or fails.
 * Several tests ask for more lines than the input holds, which checks that the end reads as empty
 * lines.
 */
#include "line_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "error_report.h"
#include "test_pipe.h"

namespace {

using console::LineReader;
using console::testing::TestPipe;

// Makes exactly `count` calls, since readLine does not tell the end of input from an empty line;
// calls past the end add empty strings.
std::vector<std::string> readLines(const std::string& input, int count) {
  TestPipe pipe(input);
  LineReader reader(pipe.fd());
  std::vector<std::string> lines;
  std::string line;
  for (int i = 0; i < count; ++i) {
    reader.readLine(line);
    lines.push_back(line);
  }
  return lines;
}

// The size of `lines` also sets how many lines are read, so a trailing "" in a case checks the end
// of input.
struct LineCase {
  const char* name;
  std::string input;
  std::vector<std::string> lines;
};

TEST(LineReaderTest, SplitsAtEveryKindOfLineEnd) {
  // Only CR followed by LF forms a pair. In "mixed", CR LF ends "a" and the next CR ends an empty
  // line; in "a\n\rb" the LF and the CR each end a line. The explicit length 6 keeps the NUL from
  // cutting the string short.
  const std::vector<LineCase> cases = {
      {"lf", "a\nb\n", {"a", "b", ""}},
      {"crlf", "a\r\nb\r\n", {"a", "b", ""}},
      {"lone cr", "a\rb\r", {"a", "b", ""}},
      {"mixed", "a\r\n\rb\n\nc", {"a", "", "b", "", "c", ""}},
      {"lf cr is two ends", "a\n\rb", {"a", "", "b"}},
      {"no final line end", "last", {"last", "", ""}},
      {"empty input", "", {"", "", ""}},
      {"nul and high bytes",
       std::string("x\0\xff\x80y\n", 6),
       {std::string("x\0\xff\x80y", 5), ""}},
  };
  for (const LineCase& c : cases) {
    EXPECT_EQ(readLines(c.input, static_cast<int>(c.lines.size())), c.lines) << c.name;
  }
}

TEST(LineReaderTest, KeepsFirst255BytesAndDropsTheRestOfTheLine) {
  std::string longLine(300, 'a');
  // Index 254 is the 255th byte, the last one kept, and index 255 the first one dropped, so a
  // limit off by one in either direction changes the result.
  longLine[254] = 'b';
  longLine[255] = 'c';
  auto lines = readLines(longLine + "\r\nnext\n", 2);
  EXPECT_EQ(lines[0], std::string(254, 'a') + "b");
  EXPECT_EQ(lines[1], "next");
}

TEST(LineReaderTest, CarriageReturnAndLineFeedSplitAcrossReads) {
  // The reader's buffer is 64 KiB; put the CR at its last byte.
  std::string input(65535, 'x');
  // The LF does not fit in the first full buffer, so the line is returned before it is seen. Were
  // it not dropped on the next call, lines[1] would be empty.
  input += "\r\nafter\n";
  auto lines = readLines(input, 3);
  EXPECT_EQ(lines[0].size(), 255u);
  EXPECT_EQ(lines[1], "after");
  EXPECT_EQ(lines[2], "");
}

TEST(LineReaderTest, ByteAccessSharesTheLineEndRules) {
  TestPipe pipe("ab\r\ncd\rlast");
  LineReader reader(pipe.fd());
  EXPECT_EQ(reader.getByte(), 'a');
  EXPECT_EQ(reader.peekByte(), 'b');
  // Takes the 'b' and the CR; the LF is dropped only by the getByte() that returns 'c'.
  reader.skipLine();
  EXPECT_EQ(reader.getByte(), 'c');
  EXPECT_EQ(reader.getByte(), 'd');
  EXPECT_TRUE(reader.takeLineEnd());
  // The byte after the lone CR is 'l', which stays in place for readLine, and no second line end
  // is found.
  EXPECT_FALSE(reader.takeLineEnd());
  std::string line;
  reader.readLine(line);
  EXPECT_EQ(line, "last");
  EXPECT_EQ(reader.getByte(), -1);
  EXPECT_EQ(reader.peekByte(), -1);
}

TEST(LineReaderTest, ANonBlockingInputIsWaitedFor) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ASSERT_EQ(::fcntl(fds[0], F_SETFL, O_NONBLOCK), 0);
  // The CR ends "first" before its LF has been written. That LF opens the third piece and must not
  // show up as an empty line; closing the pipe then gives the empty third line.
  std::thread writer([fd = fds[1]] {
    // Each pause finds the reader at an empty pipe.
    for (const char* piece : {"fir", "st\r", "\nsecond\n"}) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      EXPECT_GT(::write(fd, piece, std::char_traits<char>::length(piece)), 0);
    }
    ::close(fd);
  });
  LineReader reader(fds[0]);
  std::vector<std::string> lines(3);
  for (std::string& line : lines) reader.readLine(line);
  writer.join();
  ::close(fds[0]);
  EXPECT_EQ(lines, (std::vector<std::string>{"first", "second", ""}));
}

TEST(LineReaderTest, DropsAByteOrderMarkAtTheVeryStartOnly) {
  const std::string kMark = "\xEF\xBB\xBF";
  // At most one mark is dropped, and an incomplete one is kept as text, whether a different byte
  // or the end of input breaks it off.
  const std::vector<LineCase> cases = {
      {"mark then a line", kMark + "socks shoes\n", {"socks shoes", ""}},
      {"mark alone", kMark, {""}},
      {"mark and an empty line", kMark + "\nx", {"", "x"}},
      {"a second mark is text", kMark + kMark + "x", {kMark + "x"}},
      {"mark on a later line", "a\n" + kMark + "b", {"a", kMark + "b"}},
      {"mark after a blank", " " + kMark, {" " + kMark}},
      {"part of a mark", "\xEF\xBBx\n", {"\xEF\xBBx"}},
      {"part of a mark at the end", "\xEF\xBB", {"\xEF\xBB", ""}},
      {"no mark", "\xEF", {"\xEF"}},
  };
  for (const LineCase& c : cases) {
    TestPipe pipe(c.input);
    LineReader reader(pipe.fd());
    reader.dropByteOrderMark();
    std::vector<std::string> lines(c.lines.size());
    for (std::string& line : lines) reader.readLine(line);
    EXPECT_EQ(lines, c.lines) << c.name;
  }
}

TEST(LineReaderTest, AByteOrderMarkInPiecesIsStillDropped) {
  // A packet socket hands over one write per read, as a slow pipe may.
  for (const std::vector<std::string>& pieces :
       {std::vector<std::string>{"\xEF", "\xBB", "\xBF", "x\n"},
        std::vector<std::string>{"\xEF\xBB", "\xBFx\n"},
        std::vector<std::string>{"\xEF", "\xBBx\n"}}) {
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds), 0);
    std::string whole;
    for (const std::string& piece : pieces) {
      ASSERT_EQ(::write(fds[1], piece.data(), piece.size()), static_cast<ssize_t>(piece.size()));
      whole += piece;
    }
    ::close(fds[1]);
    LineReader reader(fds[0]);
    reader.dropByteOrderMark();
    std::string line;
    reader.readLine(line);
    const bool marked = whole.starts_with("\xEF\xBB\xBF");
    // In the third list the 'x' arrives where BF would have to be, so all bytes held remain and
    // the line is the whole input without its LF.
    EXPECT_EQ(line, marked ? "x" : whole.substr(0, whole.size() - 1)) << pieces.size();
    ::close(fds[0]);
  }
}

TEST(LineReaderTest, AnInputThatCannotBeReadIsAReadError) {
  // A directory can be opened for reading, but reading it fails with EISDIR, so the error first
  // appears inside readLine.
  int directory = ::open("/", O_RDONLY | O_DIRECTORY);
  ASSERT_GE(directory, 0);
  LineReader reader(directory);
  std::string line;
  try {
    reader.readLine(line);
    FAIL() << "no error reported";
  } catch (const console::ReadError& error) {
    EXPECT_EQ(error.error, EISDIR);
  }
  ::close(directory);
}

}  // namespace
