// Runs a fuzz target's entry point on the files given, and on every file in
// the directories given, so that the seed corpus and every past find are
// checked by the ordinary test suite too, without libFuzzer.
//
// Built with FUZZ_GOLDEN_CASES, for a target that takes golden cases
// (golden_case.h), it also replays the golden cases of a testdata/ folder:
//   REPLAY --golden TESTDATA_DIR [PATH...]
// and writes their inputs into a folder, as seeds for libFuzzer
// (tools/fuzz.sh), instead of replaying anything:
//   REPLAY --write-golden TESTDATA_DIR OUTPUT_DIR
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "golden_case.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

void replay(const std::string& bytes) {
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

/// The files to replay of `path`: itself, or every file in it, sorted.
std::vector<fs::path> filesOf(const fs::path& path) {
  if (!fs::is_directory(path)) return {path};
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(path))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

#ifdef FUZZ_GOLDEN_CASES
/// The target's inputs of every golden case in `folder`, with their names:
/// NAME, or NAME.N where a case gives several.
std::vector<std::pair<std::string, std::string>> goldenInputs(const fs::path& folder) {
  std::vector<std::pair<std::string, std::string>> named;
  for (const fs::path& input : console::testing::goldenInputsIn(folder)) {
    const std::vector<std::string> inputs =
        console::testing::fuzzInputsOfGoldenCase(console::testing::readGoldenCase(input));
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      std::string name = input.stem().string();
      if (inputs.size() > 1) {
        name += '.';
        name += std::to_string(i);
      }
      named.emplace_back(name, inputs[i]);
    }
  }
  return named;
}

int writeGoldenInputs(const fs::path& folder, const fs::path& output) {
  fs::create_directories(output);
  const auto inputs = goldenInputs(folder);
  for (const auto& [name, bytes] : inputs) {
    std::ofstream file(output / name, std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file) {
      std::fprintf(stderr, "cannot write %s\n", (output / name).string().c_str());
      return 1;
    }
  }
  std::printf("%zu golden inputs written\n", inputs.size());
  return inputs.empty() ? 1 : 0;
}
#endif

}  // namespace

int main(int argc, char** argv) {
  int first = 1;
  std::size_t count = 0;
#ifdef FUZZ_GOLDEN_CASES
  if (argc == 4 && std::strcmp(argv[1], "--write-golden") == 0)
    return writeGoldenInputs(argv[2], argv[3]);
  if (argc >= 3 && std::strcmp(argv[1], "--golden") == 0) {
    const auto inputs = goldenInputs(argv[2]);
    for (const auto& named : inputs) replay(named.second);
    count += inputs.size();
    if (inputs.empty()) {
      std::fprintf(stderr, "no golden cases in %s\n", argv[2]);
      return 1;
    }
    first = 3;
  }
#endif
  for (int i = first; i < argc; ++i) {
    const std::vector<fs::path> files = filesOf(argv[i]);
    for (const fs::path& file : files) replay(console::testing::readBytes(file));
    count += files.size();
  }
  std::printf("%zu inputs replayed\n", count);
  return count > 0 ? 0 : 1;
}
