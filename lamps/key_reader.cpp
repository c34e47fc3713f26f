#include "key_reader.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace lamps {

namespace {

constexpr int kEscape = 0x1b;

std::int64_t monotonicMilliseconds() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

constexpr int kBell = 0x07;

bool isParameterOrIntermediate(int byte) { return byte >= 0x20 && byte <= 0x3f; }
bool isFinal(int byte) { return byte >= 0x40 && byte <= 0x7e; }
/// After ESC: DCS, OSC, APC or PM, each a string up to its terminator.
bool startsString(int byte) { return byte == 'P' || byte == ']' || byte == '_' || byte == '^'; }

}  // namespace

bool KeyReader::fill(int timeoutMilliseconds) {
  std::int64_t deadline = monotonicMilliseconds() + timeoutMilliseconds;
  for (;;) {
    beforeWait_();
    // Poll before reading also when there is no time limit: a descriptor
    // left non-blocking by someone else would otherwise make the loop spin.
    int wait = -1;
    if (timeoutMilliseconds >= 0) {
      std::int64_t left = deadline - monotonicMilliseconds();
      wait = left > 0 ? static_cast<int>(left) : 0;
    }
    pollfd request{fd_, POLLIN, 0};
    int ready = ::poll(&request, 1, wait);
    if (ready < 0) {
      if (errno == EINTR) continue;
      readError_ = errno;
      atEnd_ = true;
      return false;
    }
    if (ready == 0) return false;
    ssize_t got = ::read(fd_, buffer_, sizeof buffer_);
    if (got > 0) {
      begin_ = 0;
      end_ = static_cast<std::size_t>(got);
      return true;
    }
    if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    // The end of a pipe or file, or a hung-up terminal (0 or EIO), ends the
    // keys; so does a descriptor that cannot be read, which is reported.
    if (got < 0 && errno != EIO) readError_ = errno;
    atEnd_ = true;
    return false;
  }
}

int KeyReader::peekByte(int timeoutMilliseconds) {
  if (begin_ == end_) {
    if (atEnd_) return kEnd;
    if (!fill(timeoutMilliseconds)) return atEnd_ ? kEnd : kTimedOut;
  }
  return buffer_[begin_];
}

std::optional<Key> KeyReader::readKey() {
  if (readsEscapeSequences_) return readTerminalKey(*this);
  int byte = peekByte(-1);
  if (byte < 0) return std::nullopt;
  takeByte();
  return Key{static_cast<char>(byte), true};
}

namespace {

/// Takes the parameter bytes and the final byte of a CSI or SS3 sequence.
void skipControlSequence(TerminalBytes& bytes) {
  bool first = true;
  for (;;) {
    int byte = bytes.peekByte(kSequenceWaitMilliseconds);
    if (byte < 0) return;
    if (isParameterOrIntermediate(byte)) {
      bytes.takeByte();
    } else if (isFinal(byte)) {
      bytes.takeByte();
      // The Linux console sends F1 to F5 as "ESC [ [ A" to "ESC [ [ E".
      if (!(first && byte == '[')) return;
    } else {
      // A control byte or a byte above 0x7e cannot be part of the sequence:
      // it is the next key.
      return;
    }
    first = false;
  }
}

/// Takes the rest of a string (DCS, OSC, APC, PM) up to its terminator,
/// "ESC \\" or BEL; whatever else comes belongs to the string.
void skipString(TerminalBytes& bytes) {
  bool afterEscape = false;
  for (;;) {
    int byte = bytes.peekByte(kSequenceWaitMilliseconds);
    if (byte < 0) return;
    bytes.takeByte();
    if (byte == kBell || (afterEscape && byte == '\\')) return;
    afterEscape = byte == kEscape;
  }
}

/// Takes the rest of an escape sequence whose ESC is already taken.
void skipEscapeSequence(TerminalBytes& bytes) {
  // Alt with another key sends ESC and that key, so an ESC in front of a
  // sequence (Alt+arrow on some terminals) belongs to it as well.
  for (;;) {
    int byte = bytes.peekByte(kEscapeWaitMilliseconds);
    if (byte < 0) return;
    bytes.takeByte();
    if (byte == '[' || byte == 'O') {
      skipControlSequence(bytes);
      return;
    }
    if (startsString(byte)) {
      skipString(bytes);
      return;
    }
    if (byte != kEscape) return;
  }
}

}  // namespace

std::optional<Key> readTerminalKey(TerminalBytes& bytes) {
  int byte = bytes.peekByte(-1);
  if (byte < 0) return std::nullopt;
  bytes.takeByte();
  if (byte != kEscape) return Key{static_cast<char>(byte), true};
  if (bytes.peekByte(kEscapeWaitMilliseconds) < 0) return Key{static_cast<char>(kEscape), true};
  skipEscapeSequence(bytes);
  return Key{static_cast<char>(kEscape), false};
}

}  // namespace lamps
