#include "game.h"

#include <cassert>
#include <tuple>

#include "output_writer.h"
#include "platform.h"

namespace lamps {

KeyEcho keyEcho(char byte, bool outputIsTerminal) {
  auto code = static_cast<unsigned char>(byte);
  if (!outputIsTerminal) return {{byte}, 1};
  if (code == 127) return {{'\b'}, 1};
  bool movesTheCursorOnly = code == '\b' || code == '\t' || code == '\n' || code == '\r';
  if (code >= 32 || movesTheCursorOnly) return {{byte}, 1};
  return {{'^', static_cast<char>(code + 64)}, 2};
}

std::int32_t MersenneDraws::drawBelow(std::int32_t n) {
  // Scaling instead of a remainder keeps every draw to one output, so the
  // sequence of draws for a seed is fixed.
  std::uint64_t output = static_cast<std::uint32_t>(generator_());
  return static_cast<std::int32_t>((output * static_cast<std::uint64_t>(n)) >> 32);
}

std::uint32_t millisecondTick() { return console::platform::millisecondsSinceStart(); }

void LampsGame::generateAutomaton(RandomDraws& draws, std::string_view firstArgument) {
  std::array<bool, 3> visitable{true, false, false};
  std::array<std::int32_t, 3> pool{0, 1, 2};

  // Kinds without replacement, and each state's successors, in state order.
  // One pass marks exactly the reachable states: only state 1 can be marked
  // after its own turn, and its successors are then all marked already.
  for (std::int32_t i = 0; i < 3; ++i) {
    std::int32_t j = draws.draw(3 - i);
    automaton[i].kind = pool[j];
    pool[j] = pool[2 - i];
    for (std::int32_t x = 0; x < 2; ++x) {
      std::int32_t successor = draws.draw(3);
      automaton[i].next[x] = successor;
      if (visitable[i]) visitable[successor] = true;
    }
  }

  if (firstArgument != kAllowNotVisitableStates) {
    if (!visitable[1] && !visitable[2]) {
      // State 0 leads only to itself: send one of its inputs to 1 or 2.
      std::int32_t x = draws.draw(2);
      std::int32_t t = 1 + draws.draw(2);
      automaton[0].next[x] = t;
      visitable[t] = true;
      visitable[automaton[t].next[0]] = true;
      visitable[automaton[t].next[1]] = true;
    }
    if (!visitable[1]) {
      linkUnvisitable(1, 2, draws);
    } else if (!visitable[2]) {
      linkUnvisitable(2, 1, draws);
    }
  }

  for (bool& lamp : startLamps) lamp = draws.draw(1000) < 500;
}

void LampsGame::linkUnvisitable(std::int32_t u, std::int32_t v, RandomDraws& draws) {
  assert((u == 1 && v == 2) || (u == 2 && v == 1));
  if (draws.draw(1000) >= 500) {
    // v is reached straight from state 0, so none of v's own transitions
    // is needed to keep anything reachable.
    automaton[v].next[draws.draw(2)] = u;
    return;
  }
  AutomatonState& start = automaton[0];
  if (automaton[u].next[0] == v || automaton[u].next[1] == v ||
      (start.next[0] == v && start.next[1] == v)) {
    // v stays reachable through u, or through the input of state 0 that is
    // not redirected.
    start.next[draws.draw(2)] = u;
  } else if (start.next[0] == v) {
    start.next[1] = u;
  } else {
    start.next[0] = u;
  }
}

void LampsGame::resetGame() {
  currentState = 0;
  currentLamps = startLamps;
  showLamps();
}

void LampsGame::step(std::int32_t input) {
  assert(input == 0 || input == 1);
  currentState = automaton[currentState].next[input];
  const std::int32_t* pair = lampPairs[automaton[currentState].kind];
  currentLamps[pair[0]] = !currentLamps[pair[0]];
  currentLamps[pair[1]] = !currentLamps[pair[1]];
  showLamps();
}

void LampsGame::showLamps() {
  char* line = out_.reserve(4);
  for (std::size_t lamp = 0; lamp < 3; ++lamp) line[lamp] = lampChars[currentLamps[lamp] ? 1 : 0];
  line[3] = ' ';
  out_.commit(4);
  endsWithLampLine_ = true;
}

void LampsGame::printSolution() {
  out_.endLine();
  out_.write("Printing solution:");
  out_.endLine();
  for (const AutomatonState& state : automaton) {
    out_.write("  ");
    out_.write(kindPatterns[state.kind]);
    out_.write(":  0->");
    out_.write(kindPatterns[automaton[state.next[0]].kind]);
    out_.write(" 1->");
    out_.write(kindPatterns[automaton[state.next[1]].kind]);
    out_.endLine();
  }
  out_.endLine();
}

void LampsGame::echo(const Key& key) {
  // The echo and its line end in one piece of the buffer: this runs for
  // every key, and one reserve is faster than a put and a line end.
  constexpr std::size_t kRoom =
      std::tuple_size_v<decltype(KeyEcho::bytes)> + std::tuple_size_v<decltype(Key::moreBytes)> + 2;
  char* line = out_.reserve(kRoom);
  std::size_t size = 0;
  if (key.producesCharacter) {
    KeyEcho shown = keyEcho(key.byte, display_.terminal);
    line[0] = shown.bytes[0];
    line[1] = shown.bytes[1];
    size = shown.size;
    // The first byte of a character of several bytes is no control byte:
    // the character is shown as it is. kRoom holds all of its bytes.
    assert(key.moreCount <= key.moreBytes.size());
    for (std::size_t i = 0; i < key.moreCount; ++i) line[size++] = key.moreBytes[i];
  }
  line[size] = '\r';
  line[size + 1] = '\n';
  out_.commit(size + 2);
  endsWithLampLine_ = false;
}

bool LampsGame::handleKey(const Key& key) {
  // The byte of the last key read, as read.
  const char lastKey = key.byte;
  echo(key);
  if (!key.producesCharacter || key.moreCount > 0) return true;

  char folded = lastKey >= 'A' && lastKey <= 'Z' ? static_cast<char>(lastKey - 'A' + 'a') : lastKey;
  switch (folded) {
    case '0':
    case '1':
      step(folded - '0');
      break;
    case 'q':
      printSolution();
      return false;
    case 'r':
      resetGame();
      break;
    case 's':
      printSolution();
      showLamps();
      break;
    default:
      break;
  }
  return true;
}

void LampsGame::play(KeySource& keys, RandomDraws& draws, std::string_view firstArgument) {
  out_.write("========Die Lumitrix========");
  out_.endLine();
  generateAutomaton(draws, firstArgument);
  resetGame();
  while (std::optional<Key> key = keys.readKey()) {
    if (!handleKey(*key)) return;
  }
  if (display_.lineEndAtEndOfKeys && endsWithLampLine_) out_.endLine();
}

}  // namespace lamps
