// garments: reads garment names and "put on before" pairs from standard input
// and writes one dressing order, every dressing order, or both.
#include <unistd.h>

#include <cstddef>
#include <optional>
#include <string_view>

#include "error_report.h"
#include "garments.h"
#include "platform.h"

int main(int argc, char** argv) {
  // The all-orders mode hands the buffer over in whole units (64 KiB, or
  // 1 MiB into a file, which takes larger writes for less: 255 MB into a
  // file in 0.156 s against 0.211 s with 64 KiB), and keeps room for a line.
  const std::size_t unit = console::platform::isRegularFile(STDOUT_FILENO)
                               ? std::size_t{1} << 20
                               : console::OutputWriter::kDefaultCapacity;
  console::OutputWriter out(STDOUT_FILENO, unit + 4096);
  console::LineReader in(STDIN_FILENO, &out);
  std::optional<std::string_view> firstArgument;
  if (argc > 1) firstArgument = argv[1];
  return console::runProgram("garments", out,
                             [&] { garments::Garments(in, out).run(firstArgument); });
}
