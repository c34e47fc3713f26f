// libFuzzer target: one whole garments run, in-process, on arbitrary input.
//
// The first byte chooses the first argument and the output buffer size; the
// rest is standard input (the names line and the pair lines). The run's
// output is compared byte for byte with what the parts produce on their own,
// the all-orders part taken from the plain reference version, so a fault of
// the walk of the all-orders mode shows as a disagreement. Any disagreement
// traps.
//
// The name table is checked too: each name must find the first name whose
// key, worked out the plain way, is the same.
//
// The output of the all-orders mode, and the reference's memory, grow like
// N factorial, so an input whose partial sequences would exceed
// kMaxSequences runs with --only-one instead.
//
// The golden cases of testdata/ are inputs too (fuzzInputsOfGoldenCase, at
// the end), beside the seed corpus of what fuzzing found.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "all_orders.h"
#include "all_orders_reference.h"
#include "capture_output.h"
#include "error_report.h"
#include "garment_tables.h"
#include "garments.h"
#include "golden_case.h"
#include "line_reader.h"
#include "marked_line.h"
#include "name_key_reference.h"
#include "output_writer.h"
#include "single_order.h"

namespace {

using garments::GarmentTables;

/// The most partial sequences, over all levels, an input may give: the
/// reference holds every one of them, and the output grows with them.
constexpr std::size_t kMaxSequences = 4096;

/// The output buffer sizes the first byte chooses among.
constexpr std::size_t kCapacities[] = {1024, 1500, 4096, std::size_t{1} << 16};

void check(bool condition) {
  if (!condition) __builtin_trap();
}

using console::testing::OutputCapture;
using console::testing::ScratchFile;

/// The files of a run, made once: its input, and the output of the run and
/// of its parts.
struct Scratch {
  ScratchFile input;
  OutputCapture inputPart;
  OutputCapture run;
  OutputCapture part;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Scratch scratch;
  if (size == 0) return 0;
  const std::size_t capacity = kCapacities[(data[0] >> 2) % 4];
  std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);

  // Choice 3 takes the argument from the input's first line: near misses
  // such as "--ALL" or "" select no mode.
  std::optional<std::string> argument;
  switch (data[0] % 4) {
    case 1:
      argument = "--only-one";
      break;
    case 2:
      argument = "--all";
      break;
    case 3: {
      std::size_t end = input.find('\n');
      if (end == std::string_view::npos) end = input.size();
      argument = std::string(input.substr(0, end));
      input.remove_prefix(end < input.size() ? end + 1 : end);
      break;
    }
  }

  // The input part on its own, and the tables it gives.
  static constexpr std::string_view kInputHeading = "==== Eingabe ====\\n\r\n";
  scratch.input.fill(input);
  GarmentTables tables;
  bool invalidGarment = false;
  const std::string& inputPart = scratch.inputPart.capture(
      [&](console::OutputWriter& out) {
        console::LineReader in(scratch.input.fd(), &out);
        try {
          tables = garments::Garments(in, out).readInput();
        } catch (const console::UnhandledError& error) {
          check(std::string_view(error.kind()) == "Exception");
          invalidGarment = true;
        }
      },
      capacity);

  check(inputPart.compare(0, kInputHeading.size(), kInputHeading) == 0);

  bool single = !argument || *argument == "--only-one";
  bool all = !argument || *argument == "--all";
  if (all && !invalidGarment &&
      garments::countAdmissibleSequences(tables, kMaxSequences) > kMaxSequences) {
    argument = "--only-one";
    single = true;
    all = false;
  }

  // The whole run, as main does it.
  scratch.input.fill(input);
  int status = -1;
  const std::string& output = scratch.run.capture(
      [&](console::OutputWriter& out) {
        console::LineReader in(scratch.input.fd(), &out);
        std::optional<std::string_view> first;
        if (argument) first = *argument;
        status =
            console::runProgram("garments", out, [&] { garments::Garments(in, out).run(first); });
      },
      capacity);

  if (invalidGarment) {
    // The echo up to the offending line, then the report.
    check(status == 217);
    check(output.compare(0, inputPart.size(), inputPart) == 0);
    const std::string_view rest = std::string_view(output).substr(inputPart.size());
    static constexpr std::string_view kHead = "An unhandled exception occurred at $";
    static constexpr std::string_view kTail = " :\r\nException : Invalid Garment at line start\r\n";
    check(rest.size() == kHead.size() + 8 + kTail.size());
    check(rest.substr(0, kHead.size()) == kHead);
    check(rest.substr(kHead.size() + 8) == kTail);
    return 0;
  }

  check(status == 0);
  static constexpr std::string_view kOutputHeading = "\r\n==== Ausgabe ====\\n\r\n";
  check(inputPart.size() >= kOutputHeading.size() &&
        inputPart.compare(inputPart.size() - kOutputHeading.size(), kOutputHeading.size(),
                          kOutputHeading) == 0);
  check(tables.garmentCount() >= 1 && tables.garmentCount() <= garments::kMaxGarments);
  std::size_t allNames = 0;
  std::vector<std::string> keys;
  for (const std::string& name : tables.garmentNames) {
    check(name.find(' ') == std::string::npos);
    allNames += name.size() + 1;
    keys.push_back(garments::testing::referenceNameKey(name));
    const std::size_t first = std::find(keys.begin(), keys.end(), keys.back()) - keys.begin();
    check(tables.findGarment(name) == static_cast<int>(first));
  }

  std::string expected = inputPart;
  if (single) {
    const std::string& singleOrder = scratch.part.capture(
        [&](console::OutputWriter& out) { garments::SingleOrder(tables, out).write(); }, capacity);
    // The order comes last: every garment once, each with its blank.
    std::size_t lastLine = singleOrder.rfind("\r\n", singleOrder.size() - 3);
    lastLine = lastLine == std::string::npos ? 0 : lastLine + 2;
    check(singleOrder.size() - lastLine == allNames + garments::kLineMarker.size());
    expected += singleOrder;
  }
  if (single && all) expected += garments::kLineMarker;
  if (all) {
    const std::string reference = garments::allOrdersReference(tables);
    // The walk on its own must agree as well, apart from the run.
    const std::string& walked = scratch.part.capture(
        [&](console::OutputWriter& out) { garments::AllOrders(tables, out).write(); }, capacity);
    check(walked == reference);
    expected += reference;
  }
  check(output == expected);
  return 0;
}

// A golden case as this target's inputs: its first argument taken as the
// first byte's choice (its own text on the first line where it is neither
// flag), with each output buffer size.
std::vector<std::string> console::testing::fuzzInputsOfGoldenCase(const GoldenCase& golden) {
  char choice = 0;
  std::string argumentLine;
  if (!golden.arguments.empty()) {
    const std::string& argument = golden.arguments.front();
    if (argument == "--only-one") {
      choice = 1;
    } else if (argument == "--all") {
      choice = 2;
    } else {
      choice = 3;
      argumentLine = argument + "\n";
    }
  }
  std::vector<std::string> inputs;
  for (std::size_t capacity = 0; capacity < std::size(kCapacities); ++capacity)
    inputs.push_back(static_cast<char>(choice | capacity << 2) + argumentLine + golden.input);
  return inputs;
}
