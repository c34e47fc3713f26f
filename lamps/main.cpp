// lamps: explore a hidden lamp automaton with the keys 0 and 1.
#include <unistd.h>

#include <string_view>

#include "error_report.h"
#include "game.h"
#include "key_reader.h"
#include "output_writer.h"
#include "terminal.h"

int main(int argc, char** argv) {
  console::OutputWriter out(STDOUT_FILENO);
  std::string_view firstArgument = argc > 1 ? argv[1] : "";
  return console::runProgram("lamps", out, [&] {
    lamps::KeyboardMode keyboard(STDIN_FILENO);
    lamps::MersenneDraws draws(lamps::millisecondTick());
    // Any non-zero value: the C runtime of Windows says 64 for a console.
    bool outputIsTerminal = ::isatty(STDOUT_FILENO) != 0;
    lamps::LampsGame game(out, {outputIsTerminal, outputIsTerminal && !::isatty(STDIN_FILENO)});
    // All output is on the screen while the program waits for a key, and
    // the lamps are shown again after a resume.
    auto beforeWait = [&] {
      out.flush();
      if (keyboard.settle()) {
        game.showLamps();
        out.flush();
      }
    };
    lamps::KeyReader keys(STDIN_FILENO, keyboard.active(), beforeWait, &keyboard);
    game.play(keys, draws, firstArgument);
    // Out before the terminal translates output again.
    out.flush();
    if (keys.readError() != 0) throw console::ReadError{keys.readError()};
  });
}
