// Fuzz target: a whole run of the planner, in process, on arbitrary input.
// The output is checked byte for byte against a plain second reading of the
// input (income token, price lines, cut report, error reports) followed by
// the literal month scan. Plans can take 2^n - 1 months, so both sides stop
// after the same bounded number of months. The golden cases of testdata/ are
// inputs too, beside the seed corpus of what fuzzing found.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "capture_output.h"
#include "error_report.h"
#include "golden_case.h"
#include "line_reader.h"
#include "literal_plan.h"
#include "output_writer.h"
#include "planner.h"
#include "report_address.h"
#include "simple_number_syntax.h"

namespace {

/// The months both sides print: every month for short lists, whose plans are
/// short enough, and a budget of scan steps for longer ones.
int monthLimit(std::size_t priceCount) {
  if (priceCount <= 10) return 1 << priceCount;
  return static_cast<int>(
      std::max<std::size_t>(1, std::min<std::size_t>(1000, 200000 / priceCount)));
}

/// The input read the plain way, from the whole byte string at once.
class SimpleInput {
 public:
  explicit SimpleInput(std::string_view bytes) : bytes_(bytes) {}

  bool atEnd() const { return at_ == bytes_.size(); }
  unsigned char peek() const { return static_cast<unsigned char>(bytes_[at_]); }

  /// Past a line end starting here, if any: LF, CR LF or CR.
  void takeLineEnd() {
    if (atEnd()) return;
    if (peek() == '\n') {
      ++at_;
    } else if (peek() == '\r') {
      ++at_;
      if (!atEnd() && peek() == '\n') ++at_;
    }
  }

  /// The next line, its first 255 bytes; empty at the end of the input.
  std::string line() {
    std::size_t end = bytes_.find_first_of("\r\n", at_);
    if (end == std::string_view::npos) end = bytes_.size();
    std::string text(bytes_.substr(at_, std::min<std::size_t>(end - at_, 255)));
    at_ = end;
    takeLineEnd();
    return text;
  }

  /// The income token: bytes above 32 after any bytes of 32 or less.
  std::string_view token() {
    while (!atEnd() && peek() <= ' ') ++at_;
    std::size_t start = at_;
    while (!atEnd() && peek() > ' ') ++at_;
    std::string_view text = bytes_.substr(start, at_ - start);
    if (!atEnd() && peek() != '\n' && peek() != '\r') {
      line();  // the rest of the income's line, dropped
    } else {
      takeLineEnd();
    }
    return text;
  }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

void writeReport(console::OutputWriter& out, std::string_view kind, std::string_view message) {
  out.write("An unhandled exception occurred at $XXXXXXXX :\r\n");
  out.write(kind);
  out.write(" : ");
  out.write(message);
  out.write("\r\n");
}

/// The expected output of a run on `bytes`, and its exit status.
int simpleRun(std::string_view bytes, console::OutputWriter& out) {
  out.write("==Kalvendor==\r\n");
  // A byte-order mark at the very start is no part of the text.
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  SimpleInput input(bytes);
  std::int32_t income = 0;
  std::vector<std::int32_t> prices;
  std::string_view token = input.token();
  if (!token.empty()) {
    auto value = planner::testing::simpleNumber(token, false);
    if (!value) {
      writeReport(out, "EInOutError", "Invalid input");
      return 217;
    }
    income = *value;
    std::int64_t total = income;
    for (std::string line = input.line(); !line.empty(); line = input.line()) {
      auto price = planner::testing::simpleNumber(line, true);
      if (!price) {
        writeReport(out, "EConvertError", "\"" + line + "\" is an invalid integer");
        return 217;
      }
      if (*price > total) {
        out.write("you can't buy:\r\n");
        for (; !line.empty(); line = input.line()) {
          out.write(" ");
          out.write(line);
        }
        out.write("\r\n");
        break;
      }
      total += *price;
      prices.push_back(*price);
    }
  }
  int limit = monthLimit(prices.size());
  planner::LiteralPlan plan(income, prices);
  for (int month = 0; month < limit && plan.planMonth(out); ++month) {
  }
  return 0;
}

/// A run of the planner itself, as runPlanner does it but with the months
/// bounded. Checks on the way that a short plan ends in time.
int plannerRun(int inputFd, console::OutputWriter& out) {
  return console::runProgram("planner", out, [&] {
    console::LineReader in(inputFd, &out);
    planner::PlannerState state;
    planner::readInput(state, in, out);
    planner::startPlan(state);
    const int limit = monthLimit(state.prices.size());
    const auto month = planner::planMonths(state, out, static_cast<std::uint64_t>(limit));
    if (state.prices.size() <= 10 && state.ownedCount != state.prices.size()) {
      std::fprintf(stderr, "%zu prices not all owned after %llu months\n", state.prices.size(),
                   static_cast<unsigned long long>(month));
      std::abort();
    }
  });
}

void printDifference(const std::string& got, const std::string& expected) {
  std::size_t at =
      std::mismatch(got.begin(), got.end(), expected.begin(), expected.end()).first - got.begin();
  std::size_t from = at < 80 ? 0 : at - 80;
  std::fprintf(stderr, "outputs differ at byte %zu (sizes %zu and %zu)\n--- planner:\n%s\n", at,
               got.size(), expected.size(), got.substr(from, 200).c_str());
  std::fprintf(stderr, "--- expected:\n%s\n", expected.substr(from, 200).c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static console::testing::ScratchFile input;
  static console::testing::OutputCapture output;
  static console::testing::OutputCapture expectedOutput;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);

  input.fill(bytes);
  int status;
  // A small buffer, so that a run crosses buffer boundaries often; the
  // report cursor asks for up to 4096 bytes at a time.
  const std::string& ran =
      output.capture([&](console::OutputWriter& out) { status = plannerRun(input.fd(), out); },
                     4096 + (size & 255));
  int expectedStatus;
  const std::string& expected = expectedOutput.capture(
      [&](console::OutputWriter& out) { expectedStatus = simpleRun(bytes, out); });
  std::string masked;
  const std::string& got =
      status == 217 ? (masked = console::testing::maskReportAddress(ran)) : ran;
  if (got != expected || status != expectedStatus) {
    std::fprintf(stderr, "status %d, expected %d\n", status, expectedStatus);
    printDifference(got, expected);
    std::abort();
  }
  return 0;
}

// A golden case as this target's input: its input as it stands (the planner
// takes no arguments).
std::vector<std::string> console::testing::fuzzInputsOfGoldenCase(const GoldenCase& golden) {
  return {golden.input};
}
