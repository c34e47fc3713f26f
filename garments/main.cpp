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
  // The all-orders mode hands the buffer over in whole units, and keeps room
  // for a line: 64 KiB, or 256 KiB into a file, which takes larger writes
  // for less (10 garments without pairs, 255 MB, into a file on ext4 in
  // 0.144 s against 0.173 s in 64 KiB units; 1 MiB units were no faster on
  // 3 GB, and on tmpfs the unit makes no difference).
  const bool intoFile = console::platform::isRegularFile(STDOUT_FILENO);
  const std::size_t unit =
      intoFile ? std::size_t{256} << 10 : console::OutputWriter::kDefaultCapacity;
  // A pipe holds 64 KiB by default, one unit: a program that writes faster
  // than its reader reads waits for it at every unit. A pipe of 1 MiB, the
  // most Linux lets anyone ask for by default, lets it run ahead: 16
  // garments at density 0.20 (1.66 GB) went into cat on another core in
  // 0.67 s instead of 1.54 s (medians of 5).
  if (!intoFile) console::platform::growPipe(STDOUT_FILENO, std::size_t{1} << 20);
  console::OutputWriter out(STDOUT_FILENO, unit + 4096);
  console::LineReader in(STDIN_FILENO, &out);
  std::optional<std::string_view> firstArgument;
  if (argc > 1) firstArgument = argv[1];
  return console::runProgram("garments", out,
                             [&] { garments::Garments(in, out).run(firstArgument); });
}
