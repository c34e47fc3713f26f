// Fuzzing the key loop: any seed, any first argument, any key bytes, every
// byte one key as from a pipe, or the keys as typed at a UTF-8 terminal.
// What the loop writes must be byte for byte what the plain model writes for
// the automaton that the reference generation draws from the same seed.
//
// Input: 4 bytes seed (little endian), 1 byte argument length, the argument,
// then the keys. Missing bytes count as 0. With the top bit of the length
// byte set (the length is then the other seven bits), the keys are typed at
// a terminal: the terminal key reader takes them apart, with no pause
// between any two bytes, a UTF-8 character of several bytes being one key,
// and the output goes to a terminal. ESC bytes are left out there, as the
// escape sequences they start are fuzz_lamps_escapes' part.
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "game.h"
#include "generation_model.h"
#include "memory_file.h"
#include "output_writer.h"
#include "play_model.h"
#include "terminal_keys.h"

namespace {

class ByteKeys : public lamps::KeySource {
 public:
  explicit ByteKeys(std::string_view bytes) : bytes_(bytes) {}
  std::optional<lamps::Key> readKey() override {
    if (bytes_.empty()) return std::nullopt;
    char byte = bytes_.front();
    bytes_.remove_prefix(1);
    return lamps::Key{byte, true};
  }

 private:
  std::string_view bytes_;
};

/// The keys of bytes typed at a terminal all at once.
class TypedKeys : public lamps::KeySource, private lamps::TerminalBytes {
 public:
  explicit TypedKeys(std::string_view bytes) : bytes_(bytes) {}
  std::optional<lamps::Key> readKey() override { return lamps::readTerminalKey(*this); }

 private:
  int peekByte(int) override {
    return bytes_.empty() ? kEnd : static_cast<unsigned char>(bytes_.front());
  }
  void takeByte() override { bytes_.remove_prefix(1); }

  std::string_view bytes_;
};

/// An in-memory file the loop's output goes to and is read back from.
int outputFile() {
  static int fd = [] {
    int made = console::testing::openNamelessFile("lamps-fuzz-output");
    if (made < 0) std::abort();
    return made;
  }();
  return fd;
}

std::string readBack(int fd) {
  std::string bytes;
  char buffer[65536];
  for (off_t at = 0;;) {
    ssize_t got = ::pread(fd, buffer, sizeof buffer, at);
    if (got < 0) std::abort();
    if (got == 0) return bytes;
    bytes.append(buffer, static_cast<std::size_t>(got));
    at += got;
  }
}

void fail(const char* what) {
  std::fprintf(stderr, "fuzz_lamps_keys: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  auto take = [&](std::size_t n) {
    std::string_view part = input.substr(0, n);
    input.remove_prefix(part.size());
    return part;
  };
  std::uint32_t seed = 0;
  std::string_view seedBytes = take(4);
  for (std::size_t i = 0; i < seedBytes.size(); ++i)
    seed |= static_cast<std::uint32_t>(static_cast<unsigned char>(seedBytes[i])) << (8 * i);
  std::string_view lengthByte = take(1);
  const unsigned lengthBits = lengthByte.empty() ? 0 : static_cast<unsigned char>(lengthByte[0]);
  const bool typed = (lengthBits & 0x80) != 0;
  std::string_view argument = take(lengthBits & 0x7F);
  std::string keys(input);
  if (typed) std::erase(keys, '\x1b');

  int fd = outputFile();
  if (::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0) std::abort();
  // A small buffer, so that the loop also writes across many flushes.
  console::OutputWriter out(fd, 256);
  lamps::LampsGame game(out, {typed, false});
  lamps::MersenneDraws draws(seed);
  ByteKeys piped(keys);
  TypedKeys atTerminal(keys);
  game.play(typed ? static_cast<lamps::KeySource&>(atTerminal) : piped, draws, argument);
  out.flush();

  bool repair = argument != lamps::kAllowNotVisitableStates;
  lamps::testing::Table drawn;
  for (int state = 0; state < 3; ++state) {
    drawn.kind[state] = game.automaton[state].kind;
    if (drawn.kind[state] < 0 || drawn.kind[state] > 2) fail("a kind outside 0..2");
    for (int x = 0; x < 2; ++x) {
      drawn.next[state][x] = game.automaton[state].next[x];
      if (drawn.next[state][x] < 0 || drawn.next[state][x] > 2) fail("a successor outside 0..2");
    }
    drawn.startLamps[state] = game.startLamps[state] ? 'X' : 'O';
  }
  if (drawn.kind[0] == drawn.kind[1] || drawn.kind[0] == drawn.kind[2] ||
      drawn.kind[1] == drawn.kind[2])
    fail("the kinds are not a permutation");
  std::array<bool, 3> seen = lamps::testing::reachableStates(drawn);
  if (repair && !(seen[1] && seen[2])) fail("a state cannot be reached after repair");
  if (!(drawn == lamps::testing::referenceGeneration(seed, repair)))
    fail("generation differs from the reference");
  if (readBack(fd) != lamps::testing::modelTranscript(drawn, keys, {typed, false, typed}))
    fail("the loop's output differs from the model's");
  return 0;
}
