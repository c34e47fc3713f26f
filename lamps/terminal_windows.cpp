// Key-at-a-time input on a Windows console for the life of one KeyboardMode:
// line input and echo off, processed input kept so that Ctrl+C and
// Ctrl+Break still end the program through the system. The saved input
// mode comes back when the object goes and on every way the program can
// end without it: Ctrl+C, Ctrl+Break, the console window closed, a logoff
// or shutdown (a console control handler), and a crash (an unhandled
// exception filter). The output mode is left as the user has it.
#include <io.h>
#include <windows.h>

#include "terminal.h"

namespace lamps {

namespace {

// Set up before the handlers are installed; the handlers run on threads of
// their own, so the restore is claimed with one atomic exchange.
HANDLE consoleInput = INVALID_HANDLE_VALUE;
DWORD savedInputMode = 0;
volatile LONG modeActive = 0;
LPTOP_LEVEL_EXCEPTION_FILTER previousFilter = nullptr;

void restoreInputMode() {
  if (::InterlockedExchange(&modeActive, 0) != 0) ::SetConsoleMode(consoleInput, savedInputMode);
}

BOOL WINAPI onConsoleEvent(DWORD event) {
  // Every event a console program gets ends it; restore first.
  restoreInputMode();
  // The interrupt keys end it with the status Windows gives an interrupted
  // console program. The system's default handler would do the same, but
  // Wine's ends with 0, so it is done here for both alike. A closed window,
  // a logoff or a shutdown goes on to the default handler.
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) ::ExitProcess(STATUS_CONTROL_C_EXIT);
  return FALSE;
}

LONG WINAPI onCrash(EXCEPTION_POINTERS* exception) {
  restoreInputMode();
  return previousFilter != nullptr ? previousFilter(exception) : EXCEPTION_CONTINUE_SEARCH;
}

/// The console's input mode for reading keys, made from the user's.
DWORD keyboardInputMode(DWORD saved) {
  // Mouse, window and virtual-terminal input would bring events or escape
  // sequences in place of keys.
  DWORD off = ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_MOUSE_INPUT | ENABLE_WINDOW_INPUT |
              ENABLE_VIRTUAL_TERMINAL_INPUT;
  return (saved & ~off) | ENABLE_PROCESSED_INPUT;
}

}  // namespace

KeyboardMode::KeyboardMode(int fd) {
  HANDLE input = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  DWORD mode = 0;
  if (input == INVALID_HANDLE_VALUE || !::GetConsoleMode(input, &mode)) return;
  consoleInput = input;
  savedInputMode = mode;
  ::InterlockedExchange(&modeActive, 1);
  ::SetConsoleCtrlHandler(onConsoleEvent, TRUE);
  previousFilter = ::SetUnhandledExceptionFilter(onCrash);
  active_ = ::SetConsoleMode(input, keyboardInputMode(mode)) != 0;
  if (!active_) ::InterlockedExchange(&modeActive, 0);
}

bool KeyboardMode::settle() {
  // A Windows console program is never stopped and resumed.
  return false;
}

KeyboardMode::~KeyboardMode() {
  if (consoleInput == INVALID_HANDLE_VALUE) return;
  restoreInputMode();
  ::SetUnhandledExceptionFilter(previousFilter);
  ::SetConsoleCtrlHandler(onConsoleEvent, FALSE);
  consoleInput = INVALID_HANDLE_VALUE;
}

}  // namespace lamps
