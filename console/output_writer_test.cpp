#include "output_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <thread>

#include "capture_output.h"
#include "platform.h"
#include "platform_features.h"
#include "run_process.h"
#include "scratch_file.h"

namespace {

using console::OutputWriter;
using console::testing::captureOutput;

TEST(OutputWriterTest, FormatsIntegersInPlainDecimal) {
  // The last value's magnitude is one above the largest int64_t, and its 20 characters fill the
  // array exactly.
  const std::pair<std::int64_t, const char*> cases[] = {
      {0, "0"},
      {7, "7"},
      {-5, "-5"},
      {2147483647, "2147483647"},
      {-2147483648LL, "-2147483648"},
      {std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
  };
  for (const auto& [value, text] : cases) {
    char out[20];
    EXPECT_EQ(std::string(out, console::formatInt(value, out)), text);
  }
}

TEST(OutputWriterTest, KeepsOrderAcrossSmallBufferAndLargeWrites) {
  // Asked for less than the longest number needs, the writer holds enough.
  std::string text = captureOutput(
      [](OutputWriter& out) {
        // The requested 8 bytes become 32. Of these 28 are in use before the letters, which then
        // split into 4, 32 and 4, with a flush after each of the first two pieces.
        out.write("ab");
        out.endLine();
        out.writeInt(-12);
        out.put('!');
        out.writeInt(std::numeric_limits<std::int64_t>::min());
        out.write(std::string(40, 'z'));  // larger than the whole buffer
        out.endLine();
      },
      8);
  EXPECT_EQ(text, "ab\r\n-12!-9223372036854775808" + std::string(40, 'z') + "\r\n");
}

TEST(OutputWriterTest, FlushWholeHandsOverWholeUnitsAndKeepsTheRest) {
  console::testing::ScratchFile file;
  std::string written;
  OutputWriter out(file.fd(), 32);
  out.write("0123456789abcdefghij");  // 20 bytes
  out.flushWhole(8);
  file.readInto(written);
  EXPECT_EQ(written, "0123456789abcdef");
  EXPECT_EQ(out.room(), 32u - 4);
  out.flushWhole(8);  // less than a unit: nothing goes
  file.readInto(written);
  EXPECT_EQ(written, "0123456789abcdef");
  out.write("KLMN");
  out.flush();
  file.readInto(written);
  EXPECT_EQ(written, "0123456789abcdefghijKLMN");
}

TEST(OutputWriterTest, AFullDeviceIsReportedAsWriteError) {
  if (console::testing::fullDevice() == nullptr) GTEST_SKIP() << "no full device here";
  int fd = ::open(console::testing::fullDevice(), O_WRONLY);
  ASSERT_GE(fd, 0);
  // The writer outlives the close below, but the failed flush has emptied its buffer, so its
  // destructor writes nothing.
  OutputWriter out(fd, 16);
  out.write("hello");
  try {
    out.flush();
    FAIL() << "no error reported";
  } catch (const console::WriteError& error) {
    EXPECT_EQ(error.error, ENOSPC);
  }
  ::close(fd);
}

TEST(OutputWriterTest, ANonBlockingDescriptorWithASlowReaderGetsEveryByte) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ASSERT_EQ(::fcntl(fds[1], F_SETFL, O_NONBLOCK), 0);
  std::string text;
  // At least 262144 bytes of rising numbers, so a lost or swapped piece changes the text.
  for (int i = 0; text.size() < (std::size_t{1} << 18); ++i) text += std::to_string(i) + ",";
  std::string received;
  std::thread reader([&] {
    // Far slower than the writer, so the pipe fills again and again.
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) {
      received.append(buffer, static_cast<std::size_t>(n));
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  {
    OutputWriter out(fds[1]);
    EXPECT_NO_THROW({
      out.write(text);
      out.flush();
    });
  }
  EXPECT_EQ(::fcntl(fds[1], F_GETFL) & O_NONBLOCK, O_NONBLOCK) << "the caller's flags changed";
  ::close(fds[1]);
  // The reader's loop ends at end of input, so the write end must be closed before this join.
  reader.join();
  ::close(fds[0]);
  EXPECT_TRUE(received == text) << received.size() << " of " << text.size() << " bytes";
}

TEST(GrowPipeTest, GrowsAPipeButNeverShrinksOneAndLeavesOtherDescriptorsAlone) {
#if HAVE_F_SETPIPE_SZ
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const int before = ::fcntl(fds[1], F_GETPIPE_SZ);
  const std::size_t larger = 4 * static_cast<std::size_t>(before);
  std::size_t limit = larger;
  if (std::FILE* file = std::fopen("/proc/sys/fs/pipe-max-size", "r")) {
    if (std::fscanf(file, "%zu", &limit) != 1) limit = larger;
    std::fclose(file);
  }
  if (before <= 0 || limit < larger) {
    ::close(fds[0]);
    ::close(fds[1]);
    GTEST_SKIP() << "this system tells no pipe's size, or lets a pipe hold at most " << limit
                 << " bytes";
  }
  console::platform::growPipe(fds[1], larger);
  EXPECT_EQ(::fcntl(fds[1], F_GETPIPE_SZ), static_cast<int>(larger));
  console::platform::growPipe(fds[1], larger / 8);
  EXPECT_EQ(::fcntl(fds[1], F_GETPIPE_SZ), static_cast<int>(larger)) << "a pipe shrank";
  // More than the system can be asked for: not asked.
  console::platform::growPipe(fds[1], std::size_t{1} << 31);
  EXPECT_EQ(::fcntl(fds[1], F_GETPIPE_SZ), static_cast<int>(larger));
  ::close(fds[0]);
  ::close(fds[1]);
#endif
  console::testing::ScratchFile file;
  console::platform::growPipe(file.fd(), std::size_t{1} << 20);
  EXPECT_EQ(::write(file.fd(), "x", 1), 1);
}

}  // namespace
