// Fuzzing the terminal key reader: arbitrary bytes as a terminal delivers
// them, in bursts with pauses between them. The keys read must be the ones a
// deliberately plain reading of the same bytes finds (escape sequences and
// UTF-8 characters), they must take up the bytes exactly, and the reader on
// a real descriptor (a pipe holding all the bytes) must find the keys the
// reader finds on the same bytes in memory.
//
// Input: bursts, each a length byte and that many bytes (fewer at the end of
// the input); a burst of length 0 is only a pause. A length byte below 128
// gives the burst's length, with a pause longer than any wait of the reader
// before it; from 128 on, the length is the byte minus 128 and the pause is
// longer than the wait after a lone ESC, shorter than within a sequence.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game.h"
#include "key_reader.h"
#include "utf8_reference.h"

namespace {

constexpr unsigned char kEscape = 0x1b;

/// One key and how many bytes it took.
struct ReadKey {
  /// The bytes of a key with a character; ESC for one without.
  std::string bytes;
  bool producesCharacter;
  std::size_t length;
  bool operator==(const ReadKey&) const = default;
};

std::string bytesOf(const lamps::Key& key) {
  std::string bytes(1, key.byte);
  return bytes.append(key.moreBytes.data(), key.moreCount);
}

/// Whether `prefix`, the bytes of a character so far, can still become a
/// well-formed UTF-8 character of several bytes: padded with 0x80 bytes to
/// some length, it is one.
bool goesOnAsUtf8(std::string_view prefix) {
  for (std::size_t length = 2; length <= 4; ++length) {
    if (prefix.size() > length) continue;
    std::string padded(prefix);
    padded.resize(length, '\x80');
    if (console::testing::referenceUtf8Character(padded).length == length) return true;
  }
  return false;
}

/// Pauses as long as the reader's waits cannot tell apart from longer ones.
constexpr int kSlowPause = 200;
constexpr int kLongPause = 2 * lamps::kSequenceWaitMilliseconds;
static_assert(lamps::kEscapeWaitMilliseconds < kSlowPause &&
              kSlowPause < lamps::kSequenceWaitMilliseconds);

/// The bytes of the input, and the pause in milliseconds before each of them.
struct Typing {
  std::string bytes;
  std::vector<int> pauseBefore;
};

Typing parseBursts(std::string_view input) {
  Typing typing;
  bool first = true;
  while (!input.empty()) {
    std::size_t length = static_cast<unsigned char>(input[0]);
    int pause = length < 128 ? kLongPause : kSlowPause;
    length %= 128;
    input.remove_prefix(1);
    std::string_view burst = input.substr(0, length);
    input.remove_prefix(burst.size());
    typing.pauseBefore.resize(typing.bytes.size() + 1);
    // Two pauses in a row count as the longer of them.
    int& before = typing.pauseBefore[typing.bytes.size()];
    if (!first) before = std::max(before, pause);
    first = false;
    typing.bytes += burst;
  }
  typing.pauseBefore.resize(typing.bytes.size() + 1);
  return typing;
}

/// The bytes of a Typing in memory.
class TypedBytes : public lamps::TerminalBytes {
 public:
  explicit TypedBytes(const Typing& typing) : typing_(typing) {}
  int peekByte(int timeoutMilliseconds) override {
    if (at_ == typing_.bytes.size()) return kEnd;
    if (typing_.pauseBefore[at_] > 0 && !pauseOver_) {
      if (timeoutMilliseconds >= 0 && timeoutMilliseconds < typing_.pauseBefore[at_])
        return kTimedOut;
      pauseOver_ = true;
    }
    return static_cast<unsigned char>(typing_.bytes[at_]);
  }
  void takeByte() override {
    ++at_;
    pauseOver_ = false;
  }
  std::size_t taken() const { return at_; }

 private:
  const Typing& typing_;
  std::size_t at_ = 0;
  bool pauseOver_ = false;
};

/// The keys as a plain reading finds them. A key is one byte, unless it
/// starts a well-formed UTF-8 character of several bytes whose second byte
/// comes without a slow pause and every further one without a long pause:
/// then it is that character. Or it is an ESC with more bytes right after
/// it: then it is ESC, any further ESCs, and either "[" or "O" with an
/// optional second "[", parameter bytes (0x20..0x3f) and an optional final
/// byte (0x40..0x7e), or one of "P", "]", "_", "^" and the bytes up to BEL or
/// ESC "\\", or any one other byte with those of its UTF-8 character that go
/// on with it (in time, as above). Up to the "[", "O" or string start a slow
/// pause ends the key; after it only a long one does.
std::vector<ReadKey> plainReading(const Typing& typing) {
  const std::string& s = typing.bytes;
  // Whether byte `i` of a character starting at `start` comes in time.
  auto inTime = [&](std::size_t start, std::size_t i) {
    return typing.pauseBefore[i] <=
           (i == start + 1 ? lamps::kEscapeWaitMilliseconds : lamps::kSequenceWaitMilliseconds);
  };
  std::vector<ReadKey> keys;
  std::size_t at = 0;
  while (at < s.size()) {
    std::size_t start = at++;
    int wait = lamps::kEscapeWaitMilliseconds;
    auto here = [&](auto matches) {
      return at < s.size() && typing.pauseBefore[at] <= wait &&
             matches(static_cast<unsigned char>(s[at]));
    };
    auto any = [](int) { return true; };
    if (static_cast<unsigned char>(s[start]) != kEscape) {
      std::size_t length = console::testing::referenceUtf8Character(s.substr(start)).length;
      for (std::size_t i = start + 1; i < start + length; ++i)
        if (!inTime(start, i)) length = 0;
      if (length == 0) length = 1;
      keys.push_back({s.substr(start, length), true, length});
      at = start + length;
      continue;
    }
    if (!here(any)) {
      keys.push_back({s.substr(start, 1), true, 1});
      continue;
    }
    while (here([](int b) { return b == kEscape; })) ++at;
    if (here([](int b) { return b == '[' || b == 'O'; })) {
      ++at;
      wait = lamps::kSequenceWaitMilliseconds;
      if (here([](int b) { return b == '['; })) ++at;
      while (here([](int b) { return b >= 0x20 && b <= 0x3f; })) ++at;
      if (here([](int b) { return b >= 0x40 && b <= 0x7e; })) ++at;
    } else if (here([](int b) { return b == 'P' || b == ']' || b == '_' || b == '^'; })) {
      ++at;
      wait = lamps::kSequenceWaitMilliseconds;
      while (here(any)) {
        bool terminated = s[at] == '\x07' || (s[at] == '\\' && s[at - 1] == '\x1b');
        ++at;
        if (terminated) break;
      }
    } else if (here(any)) {
      const std::size_t character = at++;
      while (at < s.size() && inTime(character, at) &&
             goesOnAsUtf8(std::string_view(s).substr(character, at + 1 - character)))
        ++at;
    }
    keys.push_back({"\x1b", false, at - start});
  }
  return keys;
}

void fail(const char* what) {
  std::fprintf(stderr, "fuzz_lamps_escapes: %s\n", what);
  std::abort();
}

std::vector<ReadKey> readFromMemory(const Typing& typing) {
  TypedBytes bytes(typing);
  std::vector<ReadKey> keys;
  // The bytes of the keys so far. The reader may take a few bytes ahead of
  // the keys, those of a character that turned out incomplete, and hands
  // them out as keys of their own before it reads on.
  std::size_t accounted = 0;
  while (std::optional<lamps::Key> key = lamps::readTerminalKey(bytes)) {
    const std::size_t length =
        key->producesCharacter ? 1 + key->moreCount : bytes.taken() - accounted;
    keys.push_back(
        {key->producesCharacter ? bytesOf(*key) : "\x1b", key->producesCharacter, length});
    accounted += length;
    if (accounted > bytes.taken()) fail("a key of bytes not yet taken");
  }
  if (accounted != typing.bytes.size() || bytes.taken() != typing.bytes.size())
    fail("the keys ended before the bytes");
  if (lamps::readTerminalKey(bytes)) fail("a key after the end");
  return keys;
}

/// The keys the reader finds in a pipe holding `bytes`, then closed.
std::vector<lamps::Key> readFromPipe(const std::string& bytes) {
  int fds[2];
  if (::pipe(fds) != 0) std::abort();
  if (::write(fds[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
    std::abort();
  ::close(fds[1]);
  lamps::KeyReader reader(fds[0], true, [] {});
  std::vector<lamps::Key> keys;
  while (std::optional<lamps::Key> key = reader.readKey()) keys.push_back(*key);
  if (reader.readError() != 0) fail("reading the pipe failed");
  ::close(fds[0]);
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Typing typing = parseBursts({reinterpret_cast<const char*>(data), size});
  std::vector<ReadKey> keys = readFromMemory(typing);

  std::size_t at = 0;
  for (const ReadKey& key : keys) {
    if (key.length == 0) fail("a key without bytes");
    for (std::size_t i = at + 1; i < at + key.length; ++i)
      if (typing.pauseBefore[i] > lamps::kSequenceWaitMilliseconds)
        fail("a key across a long pause");
    if (key.producesCharacter && key.bytes != typing.bytes.substr(at, key.length))
      fail("a character key that is not its bytes");
    if (key.length > 1 && key.producesCharacter &&
        console::testing::referenceUtf8Character(key.bytes).length != key.length)
      fail("a key of several bytes that is no UTF-8 character");
    if (!key.producesCharacter &&
        (key.length < 2 || static_cast<unsigned char>(typing.bytes[at]) != kEscape))
      fail("a key without character that is not an escape sequence");
    at += key.length;
  }
  if (keys != plainReading(typing)) fail("the keys differ from the plain reading");

  // Without pauses, the descriptor reader must read what the memory reader reads.
  // One page always fits into a pipe, so the write cannot block.
  if (typing.bytes.size() <= 4096) {
    Typing unbroken{typing.bytes, std::vector<int>(typing.bytes.size() + 1)};
    std::vector<ReadKey> expected = readFromMemory(unbroken);
    std::vector<lamps::Key> got = readFromPipe(typing.bytes);
    bool same = got.size() == expected.size();
    for (std::size_t i = 0; same && i < got.size(); ++i)
      same = got[i].producesCharacter == expected[i].producesCharacter &&
             (got[i].producesCharacter ? bytesOf(got[i]) : "\x1b") == expected[i].bytes;
    if (!same) fail("the descriptor reader differs from the memory reader");
  }
  return 0;
}
