// KeyReader on Windows. From a console, keys come as key events
// (ReadConsoleInputW), so no escape sequence has to be taken apart; a pipe
// or file is read with the C runtime's _read.
#include <io.h>

#include <cerrno>

#include "console_keys_windows.h"
#include "key_reader.h"

namespace lamps {

namespace {

/// Whether Alt is held with the key and Ctrl is not: Ctrl with Alt is how
/// Windows reports AltGr, with which many layouts type characters (@, {, \,
/// the euro sign).
bool withAltAlone(const KEY_EVENT_RECORD& event) {
  const DWORD state = event.dwControlKeyState;
  return (state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0 &&
         (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) == 0;
}

}  // namespace

std::optional<Key> ConsoleKeys::keyOfEvent(const KEY_EVENT_RECORD& event) {
  if (!event.bKeyDown) return std::nullopt;
  const wchar_t unit = event.uChar.UnicodeChar;
  if (unit != 0) {
    if (IS_HIGH_SURROGATE(unit)) {
      highSurrogate_ = unit;
      return std::nullopt;
    }
    wchar_t units[2] = {highSurrogate_, unit};
    const bool pair = highSurrogate_ != 0 && IS_LOW_SURROGATE(unit);
    highSurrogate_ = 0;
    // Alt with a key is one key without a character, as at a terminal,
    // where it sends Escape and the key: Alt+q must not end the program.
    if (withAltAlone(event)) return Key{27, false};
    return pair ? keyOfCharacter(units, 2) : keyOfCharacter(units + 1, 1);
  }
  switch (event.wVirtualKeyCode) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_LWIN:
    case VK_RWIN:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
      return std::nullopt;
    default:
      return Key{27, false};
  }
}

Key ConsoleKeys::keyOfCharacter(const wchar_t* units, int count) const {
  // No "best fit": a character the code page lacks must not turn into a
  // look-alike that acts, such as a full-width Q into Q. It becomes the code
  // page's default character instead. UTF-8 takes no flags.
  const DWORD flags = codePage_ == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
  char bytes[8];
  int size =
      ::WideCharToMultiByte(codePage_, flags, units, count, bytes, sizeof bytes, nullptr, nullptr);
  if (size <= 0)
    size = ::WideCharToMultiByte(codePage_, 0, units, count, bytes, sizeof bytes, nullptr, nullptr);
  Key key{'?', true};
  if (size <= 0 || size > 1 + static_cast<int>(key.moreBytes.size())) return key;
  key.byte = bytes[0];
  for (int i = 1; i < size; ++i) key.moreBytes[key.moreCount++] = bytes[i];
  return key;
}

bool KeyReader::fill(int) {
  beforeWait_();
  for (;;) {
    int got = _read(fd_, buffer_, sizeof buffer_);
    if (got > 0) {
      begin_ = 0;
      end_ = static_cast<std::size_t>(got);
      return true;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) readError_ = errno;
    atEnd_ = true;
    return false;
  }
}

std::optional<Key> KeyReader::terminalKey() {
  // KeyboardMode is active on the console.
  if (!consoleKeys_) consoleKeys_.emplace(::GetConsoleOutputCP());
  if (repeatsLeft_ > 0) {
    --repeatsLeft_;
    return repeatedKey_;
  }
  beforeWait_();
  HANDLE console = reinterpret_cast<HANDLE>(_get_osfhandle(fd_));
  for (;;) {
    INPUT_RECORD record;
    DWORD count = 0;
    if (!::ReadConsoleInputW(console, &record, 1, &count)) {
      readError_ = EIO;
      return std::nullopt;
    }
    if (count == 0 || record.EventType != KEY_EVENT) continue;
    std::optional<Key> key = consoleKeys_->keyOfEvent(record.Event.KeyEvent);
    if (!key) continue;
    WORD repeats = record.Event.KeyEvent.wRepeatCount;
    repeatedKey_ = *key;
    repeatsLeft_ = repeats > 1 ? repeats - 1 : 0;
    return key;
  }
}

}  // namespace lamps
