// The lamp puzzle: a hidden three-state automaton with inputs 0 and 1 and
// three lamps, built at random once per run, and the key loop that lets the
// user explore it. All of the program's state lives in one LampsGame.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <string_view>

namespace console {
class OutputWriter;
}

namespace lamps {

/// One state of the automaton.
struct AutomatonState {
  /// Successor state on input 0 (entry 0) and on input 1 (entry 1), 0..2.
  std::array<std::int32_t, 2> next{};
  /// Which pair of lamps entering this state toggles, 0..2.
  std::int32_t kind = 0;
};

/// The two lamps each kind toggles, in the order they are toggled.
inline constexpr std::int32_t lampPairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
/// The name of each kind in the solution: "+" at its lamps, "_" elsewhere.
inline constexpr std::string_view kindPatterns[3] = {"++_", "+_+", "_++"};
/// The display of a lamp, indexed by whether it is on.
inline constexpr char lampChars[2] = {'O', 'X'};

/// The option that keeps the drawn transitions even if a state is unreachable.
inline constexpr std::string_view kAllowNotVisitableStates = "--allow-not-visitable-states";

/// Source of the random draws of generation.
class RandomDraws {
 public:
  virtual ~RandomDraws() = default;
  /// A number in 0..n-1. REQUIRES: n is at least 1.
  std::int32_t draw(std::int32_t n) {
    assert(n >= 1);
    std::int32_t value = drawBelow(n);
    // Draws index the automaton and its pool of kinds.
    assert(value >= 0 && value < n);
    return value;
  }

 private:
  /// The draw itself, of a number in 0..n-1.
  virtual std::int32_t drawBelow(std::int32_t n) = 0;
};

/// The program's draws: one 32-bit Mersenne Twister, each draw taking exactly
/// one output and scaling it as (output * n) >> 32.
class MersenneDraws : public RandomDraws {
 public:
  explicit MersenneDraws(std::uint32_t seed) : generator_(seed) {}

 private:
  std::int32_t drawBelow(std::int32_t n) override;

  std::mt19937 generator_;
};

/// The seed of a run: milliseconds since the machine started, cut to 32 bits.
std::uint32_t millisecondTick();

/// One key press as the loop sees it.
struct Key {
  /// The byte the key delivered, the first of its character's bytes; 27 for
  /// a key that sends an escape sequence.
  char byte = 0;
  /// False for keys that produce no character (arrows, function keys, ...):
  /// their echo is only a line end and they act on nothing.
  bool producesCharacter = true;
  /// The further bytes of a character of more than one byte (a UTF-8
  /// character typed at a terminal, a character of a console's multi-byte
  /// code page): the first `moreCount` of them. Such a key is echoed whole
  /// and acts on nothing.
  std::array<char, 3> moreBytes{};
  std::uint8_t moreCount = 0;
};

/// The bytes that show a key's byte in its echo.
struct KeyEcho {
  /// The first `size` bytes are the echo.
  std::array<char, 2> bytes{};
  std::size_t size = 0;
};

/// The echo of `byte`: the byte itself, except on a terminal, which would act
/// on control bytes (ESC starting a sequence, Ctrl+N switching the character
/// set): there control bytes other than backspace, tab, line feed and Enter
/// are shown in caret notation ("^A", "^[" for Escape), and Delete (127),
/// which the Backspace key of most terminals sends, as backspace.
KeyEcho keyEcho(char byte, bool outputIsTerminal);

/// How the output is shown, which changes a few of its bytes.
struct Display {
  /// The output is a terminal: key echoes as keyEcho shows them there.
  bool terminal = false;
  /// When the keys run out, end a lamp line with a line end, so that the
  /// shell's prompt does not follow the lamps on their line. For keys from
  /// a pipe or file only: a terminal that hangs up takes no more output.
  bool lineEndAtEndOfKeys = false;
};

/// Where the loop takes its keys from.
class KeySource {
 public:
  virtual ~KeySource() = default;
  /// The next key, blocking until there is one; nothing at the end of input.
  virtual std::optional<Key> readKey() = 0;
};

class LampsGame {
 public:
  explicit LampsGame(console::OutputWriter& out, Display display = {})
      : out_(out), display_(display) {}
  LampsGame(const LampsGame&) = delete;
  LampsGame& operator=(const LampsGame&) = delete;

  /// The whole run: banner, generation, first lamp line, then keys until q
  /// (after its solution block) or the end of the keys (with no more output
  /// but the line end of Display::lineEndAtEndOfKeys).
  void play(KeySource& keys, RandomDraws& draws, std::string_view firstArgument);

  /// Draws `automaton` and `startLamps`. Unless `firstArgument` is exactly
  /// kAllowNotVisitableStates, redirects transitions so that every state can
  /// be reached from state 0.
  void generateAutomaton(RandomDraws& draws, std::string_view firstArgument);
  /// Back to state 0 and the start lamps, then the lamp line.
  void resetGame();
  /// Follows `input`, toggles the entered state's lamps, then the lamp line.
  /// REQUIRES: `input` is 0 or 1.
  void step(std::int32_t input);
  /// The three lamps and a blank, with no line end.
  void showLamps();
  /// The automaton as a table, states named by their lamp patterns.
  void printSolution();

  /// The hidden automaton, indexed by state; state 0 is the start state.
  std::array<AutomatonState, 3> automaton{};
  /// The lamps at the start and after every reset; true is on.
  std::array<bool, 3> startLamps{};
  /// The lamps now.
  std::array<bool, 3> currentLamps{};
  /// The state the automaton is in now.
  std::int32_t currentState = 0;

 private:
  /// Makes the unreachable state u reachable, through the reachable non-start
  /// state v or through the start state, keeping every reachable state so.
  /// REQUIRES: u and v are 1 and 2, in either order.
  void linkUnvisitable(std::int32_t u, std::int32_t v, RandomDraws& draws);
  /// The key's echo and a line end.
  void echo(const Key& key);
  /// Echoes the key and acts on it; returns false when the run is over.
  bool handleKey(const Key& key);

  console::OutputWriter& out_;
  Display display_;
  /// Whether the output so far ends with a lamp line, which has no line end.
  bool endsWithLampLine_ = false;
};

}  // namespace lamps
