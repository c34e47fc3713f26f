// Fuzzing the terminal key reader: arbitrary bytes as a terminal delivers
// them, in bursts with pauses between them. The keys read must be the ones a
// deliberately plain reading of the same bytes finds, they must take up the
// bytes exactly, and the reader on a real descriptor (a pipe holding all the
// bytes) must find the keys the reader finds on the same bytes in memory.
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

namespace {

constexpr unsigned char kEscape = 0x1b;

/// One key and how many bytes it took.
struct ReadKey {
  char byte;
  bool producesCharacter;
  std::size_t length;
  bool operator==(const ReadKey&) const = default;
};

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

/// The keys as a plain reading finds them. A key is one byte, unless it is
/// an ESC with more bytes right after it: then it is ESC, any further ESCs,
/// and either "[" or "O" with an optional second "[", parameter bytes
/// (0x20..0x3f) and an optional final byte (0x40..0x7e), or one of "P",
/// "]", "_", "^" and the bytes up to BEL or ESC "\\", or any one other byte.
/// Up to the "[", "O" or string start a slow pause ends the key; after it
/// only a long one does.
std::vector<ReadKey> plainReading(const Typing& typing) {
  const std::string& s = typing.bytes;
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
    if (static_cast<unsigned char>(s[start]) != kEscape || !here(any)) {
      keys.push_back({s[start], true, 1});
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
      ++at;
    }
    keys.push_back({static_cast<char>(kEscape), false, at - start});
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
  std::size_t before = 0;
  while (std::optional<lamps::Key> key = lamps::readTerminalKey(bytes)) {
    keys.push_back({key->byte, key->producesCharacter, bytes.taken() - before});
    before = bytes.taken();
  }
  if (bytes.taken() != typing.bytes.size()) fail("the keys ended before the bytes");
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
    if (key.producesCharacter && (key.length != 1 || key.byte != typing.bytes[at]))
      fail("a character key that is not its one byte");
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
      same = got[i].byte == expected[i].byte &&
             got[i].producesCharacter == expected[i].producesCharacter;
    if (!same) fail("the descriptor reader differs from the memory reader");
  }
  return 0;
}
