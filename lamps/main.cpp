// lamps: explore a hidden lamp automaton with the keys 0 and 1.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string_view>

#include "error_report.h"
#include "game.h"
#include "key_reader.h"
#include "output_writer.h"
#include "terminal.h"

int main(int argc, char** argv) {
  console::OutputWriter out(STDOUT_FILENO);
  std::string_view firstArgument = argc > 1 ? argv[1] : "";
  int readError = 0;
  int status = console::runProgram("lamps", out, [&] {
    lamps::KeyboardMode keyboard(STDIN_FILENO);
    lamps::KeyReader keys(STDIN_FILENO, keyboard.active(), out);
    lamps::MersenneDraws draws(lamps::millisecondTick());
    lamps::LampsGame game(out);
    game.play(keys, draws, firstArgument);
    // Out before the terminal translates output again.
    out.flush();
    readError = keys.readError();
  });
  if (status == 0 && readError != 0) {
    std::fprintf(stderr, "lamps: read error: %s\n", std::strerror(readError));
    return 1;
  }
  return status;
}
