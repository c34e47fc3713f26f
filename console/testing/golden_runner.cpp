// Golden tests of a console program: every NAME.in in a folder is fed to the
// program on standard input, and what it writes is compared byte for byte
// with the files beside it:
//
//   NAME.in      standard input
//   NAME.out     expected standard output
//   NAME.args    optional: the arguments, one per line (an empty line is an
//                empty argument); without the file there are none
//   NAME.status  optional: the expected exit status, 0 without the file
//   NAME.err     optional: expected standard error, empty without the file
//
// The code address in an error report differs from build to build, so both
// sides are compared with the address of every report line masked
// (report_address.h).
//
// Usage: golden_runner PROGRAM TESTDATA_DIR [gtest options]
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "golden_case.h"
#include "report_address.h"
#include "run_process.h"

namespace {

namespace fs = std::filesystem;
using console::testing::maskReportAddress;
using console::testing::readFile;

std::string optionalFile(const fs::path& path, const std::string& fallback) {
  return fs::exists(path) ? readFile(path.string()) : fallback;
}

/// Shows CR and LF so that a missing CR is visible in a failure message.
std::string visible(const std::string& text) {
  std::string shown;
  for (char c : text) {
    if (c == '\r') {
      shown += "<CR>";
    } else if (c == '\n') {
      shown += "<LF>\n";
    } else {
      shown += c;
    }
  }
  return shown.size() > 4000 ? shown.substr(0, 4000) + "...(cut)" : shown;
}

class GoldenCase : public ::testing::Test {
 public:
  GoldenCase(std::string program, fs::path input)
      : program_(std::move(program)), input_(std::move(input)) {}

  void TestBody() override {
    fs::path stem = input_;
    stem.replace_extension();
    auto beside = [&](const char* extension) { return fs::path(stem.string() + extension); };
    std::string expected = readFile(beside(".out").string());
    int expectedStatus = std::atoi(optionalFile(beside(".status"), "0").c_str());
    std::string expectedError = optionalFile(beside(".err"), "");

    const console::testing::GoldenCase golden = console::testing::readGoldenCase(input_);
    console::testing::ProcessResult result =
        console::testing::runProcess(program_, golden.arguments, golden.input);

    ASSERT_FALSE(result.timedOut) << "the program did not end";
    EXPECT_EQ(result.signal, 0) << "the program was killed by a signal";
    EXPECT_EQ(result.exitStatus, expectedStatus);
    EXPECT_EQ(visible(maskReportAddress(result.standardOutput)),
              visible(maskReportAddress(expected)));
    EXPECT_EQ(result.standardError, expectedError);
  }

 private:
  std::string program_;
  fs::path input_;
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (argc < 3) {
    std::cerr << "usage: golden_runner PROGRAM TESTDATA_DIR\n";
    return 2;
  }
  std::string program = fs::absolute(argv[1]).string();
  const std::vector<fs::path> inputs = console::testing::goldenInputsIn(argv[2]);
  if (inputs.empty()) {
    std::cerr << "golden_runner: no .in files in " << argv[2] << "\n";
    return 2;
  }
  std::string suite = fs::path(program).filename().string() + "Golden";
  for (const fs::path& input : inputs) {
    ::testing::RegisterTest(suite.c_str(), input.stem().string().c_str(), nullptr, nullptr,
                            __FILE__, __LINE__,
                            [=]() -> ::testing::Test* { return new GoldenCase(program, input); });
  }
  return RUN_ALL_TESTS();
}
