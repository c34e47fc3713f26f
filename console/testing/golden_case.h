// The golden cases of a testdata/ folder, as the golden runner and the fuzz
// replays read them: every NAME.in there, with NAME.args beside it when the
// case has arguments (one a line; an empty line is an empty argument).
//
// A fuzz target whose inputs are whole runs takes a folder's golden cases as
// inputs too, so that its seed corpus keeps only what fuzzing found: it
// defines fuzzInputsOfGoldenCase, and its replay (fuzz_replay.cpp) replays
// the golden cases through it, or writes them out as seeds for libFuzzer.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace console::testing {

/// A golden case's standard input and arguments.
struct GoldenCase {
  std::string input;
  std::vector<std::string> arguments;
};

/// The bytes of the file at `path`; empty where it cannot be read.
inline std::string readBytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

/// The NAME.in files of `folder`, sorted.
inline std::vector<std::filesystem::path> goldenInputsIn(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> inputs;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().extension() == ".in") inputs.push_back(entry.path());
  std::sort(inputs.begin(), inputs.end());
  return inputs;
}

/// The golden case of the file NAME.in at `input`.
inline GoldenCase readGoldenCase(const std::filesystem::path& input) {
  GoldenCase golden{readBytes(input), {}};
  std::filesystem::path argumentsFile = input;
  argumentsFile.replace_extension(".args");
  if (!std::filesystem::exists(argumentsFile)) return golden;
  const std::string text = readBytes(argumentsFile);
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    golden.arguments.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return golden;
}

/// The fuzz target's inputs that stand for `golden`: a run on its input with
/// its arguments, in each variation the target's bytes choose beside them.
/// Defined by each fuzz target that takes golden cases.
std::vector<std::string> fuzzInputsOfGoldenCase(const GoldenCase& golden);

}  // namespace console::testing
