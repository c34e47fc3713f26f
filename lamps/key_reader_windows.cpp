// KeyReader on Windows. From a console, keys come as key events
// (ReadConsoleInputA), so no escape sequence has to be taken apart; from a
// pipe or file every byte is one key, as on POSIX systems.
#include <io.h>

#include <cerrno>

#include "console_keys_windows.h"
#include "key_reader.h"

namespace lamps {

std::optional<Key> keyOfEvent(const KEY_EVENT_RECORD& event) {
  if (!event.bKeyDown) return std::nullopt;
  if (event.uChar.AsciiChar != 0) return Key{event.uChar.AsciiChar, true};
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

namespace {

/// An auto-repeated key still to be delivered; one KeyReader reads the
/// console at a time.
Key repeatedKey;
WORD repeatsLeft = 0;

}  // namespace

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

int KeyReader::peekByte(int timeoutMilliseconds) {
  if (begin_ == end_) {
    if (atEnd_ || !fill(timeoutMilliseconds)) return kEnd;
  }
  return buffer_[begin_];
}

std::optional<Key> KeyReader::readKey() {
  if (!readsEscapeSequences_) {
    int byte = peekByte(-1);
    if (byte < 0) return std::nullopt;
    takeByte();
    return Key{static_cast<char>(byte), true};
  }
  // A console: KeyboardMode is active on it.
  if (repeatsLeft > 0) {
    --repeatsLeft;
    return repeatedKey;
  }
  beforeWait_();
  HANDLE console = reinterpret_cast<HANDLE>(_get_osfhandle(fd_));
  for (;;) {
    INPUT_RECORD record;
    DWORD count = 0;
    if (!::ReadConsoleInputA(console, &record, 1, &count)) {
      readError_ = EIO;
      return std::nullopt;
    }
    if (count == 0 || record.EventType != KEY_EVENT) continue;
    std::optional<Key> key = keyOfEvent(record.Event.KeyEvent);
    if (!key) continue;
    WORD repeats = record.Event.KeyEvent.wRepeatCount;
    repeatedKey = *key;
    repeatsLeft = repeats > 1 ? repeats - 1 : 0;
    return key;
  }
}

}  // namespace lamps
