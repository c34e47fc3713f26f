// Test helper on Windows: runs a program in this console and reports the
// console's input mode before it, while it runs and after it has ended, so
// that a test can see lamps set its keyboard mode and give it back on every
// way out. The probe outlives the Ctrl+C that ends the program.
//
// Usage: console_mode_probe PROGRAM
// Prints "during=HEX" once it has seen the mode the program set, and at the
// end "before=HEX after=HEX status=DECIMAL".
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

/// A mode the user might have, distinct from what lamps sets: line input,
/// echo and processed input on, plus the insert and quick edit flags.
constexpr DWORD kUserMode = ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                            ENABLE_INSERT_MODE | ENABLE_QUICK_EDIT_MODE | ENABLE_EXTENDED_FLAGS;

/// Keeps the probe alive on Ctrl+C and Ctrl+Break; unlike ignoring them,
/// this is not inherited by the program.
BOOL WINAPI survive(DWORD) { return TRUE; }

DWORD inputMode(HANDLE console) {
  DWORD mode = 0;
  ::GetConsoleMode(console, &mode);
  return mode;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: console_mode_probe PROGRAM\n");
    return 2;
  }
  HANDLE console = ::GetStdHandle(STD_INPUT_HANDLE);
  if (!::SetConsoleMode(console, kUserMode)) {
    std::fprintf(stderr, "console_mode_probe: standard input is no console\n");
    return 2;
  }
  ::SetConsoleCtrlHandler(survive, TRUE);
  std::string commandLine = std::string("\"") + argv[1] + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child{};
  DWORD before = inputMode(console);
  if (!::CreateProcessA(argv[1], commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &child)) {
    std::fprintf(stderr, "console_mode_probe: cannot start %s\n", argv[1]);
    return 2;
  }
  // The mode the program has set, once it waits for its first key.
  ::Sleep(1500);
  std::printf("\r\nduring=%lX\r\n", inputMode(console));
  std::fflush(stdout);
  ::WaitForSingleObject(child.hProcess, INFINITE);
  DWORD status = 0;
  ::GetExitCodeProcess(child.hProcess, &status);
  std::printf("\r\nbefore=%lX after=%lX status=%lu\r\n", before, inputMode(console), status);
  return 0;
}
