#include "error_report.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <new>
#include <regex>
#include <string>
#include <vector>

#include "capture_output.h"
#include "output_writer.h"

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
  EXPECT_TRUE(
      std::regex_match(text, std::regex("before\r\n"
                                        "An unhandled exception occurred at \\$[0-9A-F]{8} :\r\n"
                                        "Exception : Invalid Garment at line start\r\n")))
      << text;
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

}  // namespace
