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
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "capture_output.h"
#include "game.h"
#include "generation_model.h"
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

  // One capture serves every run. A small buffer, so that the loop also
  // writes across many flushes.
  static console::testing::OutputCapture output;
  lamps::MersenneDraws draws(seed);
  ByteKeys piped(keys);
  TypedKeys atTerminal(keys);
  lamps::testing::Table drawn;
  const std::string& shown = output.capture(
      [&](console::OutputWriter& out) {
        lamps::LampsGame game(out, {typed, false});
        game.play(typed ? static_cast<lamps::KeySource&>(atTerminal) : piped, draws, argument);
        for (int state = 0; state < 3; ++state) {
          drawn.kind[state] = game.automaton[state].kind;
          for (int x = 0; x < 2; ++x) drawn.next[state][x] = game.automaton[state].next[x];
          drawn.startLamps[state] = game.startLamps[state] ? 'X' : 'O';
        }
      },
      256);

  bool repair = argument != lamps::kAllowNotVisitableStates;
  for (int state = 0; state < 3; ++state) {
    if (drawn.kind[state] < 0 || drawn.kind[state] > 2) fail("a kind outside 0..2");
    for (int x = 0; x < 2; ++x)
      if (drawn.next[state][x] < 0 || drawn.next[state][x] > 2) fail("a successor outside 0..2");
  }
  if (drawn.kind[0] == drawn.kind[1] || drawn.kind[0] == drawn.kind[2] ||
      drawn.kind[1] == drawn.kind[2])
    fail("the kinds are not a permutation");
  if (repair && !lamps::testing::allReachable(drawn))
    fail("a state cannot be reached after repair");
  if (!(drawn == lamps::testing::referenceGeneration(seed, repair)))
    fail("generation differs from the reference");
  if (shown != lamps::testing::modelTranscript(drawn, keys, {typed, false, typed}))
    fail("the loop's output differs from the model's");
  return 0;
}
