#include "key_reader.h"

#include <cassert>

namespace lamps {

int KeyReader::peekByte(int timeoutMilliseconds) {
  if (begin_ == end_) {
    if (atEnd_) return kEnd;
    if (!fill(timeoutMilliseconds)) return atEnd_ ? kEnd : kTimedOut;
  }
  return buffer_[begin_];
}

void KeyReader::takeByte() {
  // REQUIRES: peekByte has just returned a byte, which is in the buffer.
  assert(begin_ < end_);
  ++begin_;
}

std::optional<Key> KeyReader::readKey() {
  if (atTerminal_) return terminalKey();
  int byte = peekByte(-1);
  if (byte < 0) return std::nullopt;
  takeByte();
  return Key{static_cast<char>(byte), true};
}

}  // namespace lamps
