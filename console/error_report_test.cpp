#include "error_report.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "capture_output.h"
#include "output_writer.h"
#include "report_address.h"
#include "scratch_file.h"

namespace {

/// Runs `body` under runProgram and returns the status and standard output.
std::pair<int, std::string> run(const std::function<void(console::OutputWriter&)>& body) {
  int status = -1;
  std::string text = console::testing::captureOutput([&](console::OutputWriter& out) {
    status = console::runProgram("test", out, [&] { body(out); });
  });
  return {status, text};
}

TEST(ErrorReportTest, ReportFollowsEverythingWrittenBefore) {
  auto [status, text] = run([](console::OutputWriter& out) {
    out.write("before");
    out.endLine();
    throw console::UnhandledError("Exception", "Invalid Garment at line start");
  });
  EXPECT_EQ(status, 217);
  // Masked only where the address is eight upper-case hex digits.
  EXPECT_EQ(console::testing::maskReportAddress(text),
            "before\r\n"
            "An unhandled exception occurred at $XXXXXXXX :\r\n"
            "Exception : Invalid Garment at line start\r\n");
}

TEST(ErrorReportTest, ExhaustedMemoryIsReportedAsOutOfMemory) {
  const std::function<void(console::OutputWriter&)> exhaustions[] = {
      [](console::OutputWriter&) { throw std::bad_alloc(); },
      // A table longer than the address space holds, as on a 32-bit system.
      [](console::OutputWriter&) {
        std::vector<std::uint64_t> table;
        table.reserve(table.max_size() + 1);
      },
  };
  for (const auto& exhaustion : exhaustions) {
    auto [status, text] = run(exhaustion);
    EXPECT_EQ(status, 217);
    EXPECT_NE(text.find("\r\nEOutOfMemory : Out of memory\r\n"), std::string::npos) << text;
  }
}

TEST(ErrorReportTest, NormalEndFlushesAndReturnsZero) {
  auto [status, text] = run([](console::OutputWriter& out) { out.write("done"); });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(text, "done");
}

TEST(ErrorReportTest, AMessageToTheFileOfTheOutputStartsOnALineOfItsOwn) {
  // Standard error on the output's file for the run, as "2>&1" puts it: a
  // line end goes in front of the message only after an unfinished line.
  const std::string message = std::string("test: read error: ") + std::strerror(EIO) + "\n";
  struct Case {
    std::string written, expected;
  };
  const Case cases[] = {
      {"OXO ", "OXO \r\n" + message}, {"done\r\n", "done\r\n" + message}, {"", message}};
  for (const Case& c : cases) {
    console::testing::ScratchFile file;
    std::fflush(stderr);
    const int savedError = ::dup(2);
    ASSERT_GE(savedError, 0);
    ::dup2(file.fd(), 2);
    int status;
    {
      console::OutputWriter out(file.fd());
      status = console::runProgram("test", out, [&] {
        out.write(c.written);
        out.flush();
        throw console::ReadError{EIO};
      });
    }
    ::dup2(savedError, 2);
    ::close(savedError);
    EXPECT_EQ(status, 217);
    EXPECT_EQ(file.content(), c.expected) << c.written;
  }
}

}  // namespace
