// garments: reads garment names and "put on before" pairs from standard input
// and writes one dressing order, every dressing order, or both.
#include <unistd.h>

#include <optional>
#include <string_view>

#include "error_report.h"
#include "garments.h"

int main(int argc, char** argv) {
  console::OutputWriter out(STDOUT_FILENO);
  console::LineReader in(STDIN_FILENO, &out);
  std::optional<std::string_view> firstArgument;
  if (argc > 1) firstArgument = argv[1];
  return console::runProgram("garments", out,
                             [&] { garments::Garments(in, out).run(firstArgument); });
}
