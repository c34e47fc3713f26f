#include "game.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "capture_output.h"
#include "generation_model.h"
#include "output_writer.h"
#include "play_model.h"
#include "run_process.h"

namespace lamps {
namespace {

using console::testing::captureOutput;
using testing::allReachable;
using testing::kBanner;
using testing::referenceGeneration;
using testing::ReferenceMt19937;
using testing::Table;

// ---------------------------------------------------------------------------
// Test doubles

/// Hands out a fixed list of draws and checks that each is asked for with
/// the expected range, so the order of the draws is checked too.
class ScriptedDraws : public RandomDraws {
 public:
  /// Each entry: the range n the draw must be asked with, and its result.
  explicit ScriptedDraws(std::vector<std::pair<std::int32_t, std::int32_t>> script)
      : script_(script.begin(), script.end()) {}

  std::size_t left() const { return script_.size(); }

 private:
  std::int32_t drawBelow(std::int32_t n) override {
    if (script_.empty()) {
      ADD_FAILURE() << "unexpected draw in 0.." << n - 1;
      return 0;
    }
    auto [expectedN, value] = script_.front();
    script_.pop_front();
    EXPECT_EQ(n, expectedN) << "draw number " << ++taken_;
    return value;
  }

  std::deque<std::pair<std::int32_t, std::int32_t>> script_;
  int taken_ = 0;
};

class ScriptedKeys : public KeySource {
 public:
  explicit ScriptedKeys(std::vector<Key> keys) : keys_(keys.begin(), keys.end()) {}
  explicit ScriptedKeys(std::string_view bytes) {
    for (char byte : bytes) keys_.push_back(Key{byte, true});
  }
  std::optional<Key> readKey() override {
    if (keys_.empty()) return std::nullopt;
    Key key = keys_.front();
    keys_.pop_front();
    return key;
  }

 private:
  std::deque<Key> keys_;
};

Table tableOf(const LampsGame& game) {
  Table table;
  for (int state = 0; state < 3; ++state) {
    table.kind[state] = game.automaton[state].kind;
    table.next[state] = {game.automaton[state].next[0], game.automaton[state].next[1]};
  }
  for (int lamp = 0; lamp < 3; ++lamp) table.startLamps[lamp] = game.startLamps[lamp] ? 'X' : 'O';
  return table;
}

Table generate(RandomDraws& draws, std::string_view firstArgument) {
  console::OutputWriter unused(-1);
  LampsGame game(unused);
  game.generateAutomaton(draws, firstArgument);
  return tableOf(game);
}

Table generateFromSeed(std::uint32_t seed, std::string_view firstArgument) {
  MersenneDraws draws(seed);
  return generate(draws, firstArgument);
}

// ---------------------------------------------------------------------------
// Generation

TEST(GameMersenneTwisterTest, ReferenceMatchesTheStandardValue) {
  // The C++ standard fixes the 10000th output of a default-seeded mt19937.
  ReferenceMt19937 reference(5489);
  std::uint32_t value = 0;
  for (int i = 0; i < 10000; ++i) value = reference.next();
  EXPECT_EQ(value, 4123659995u);
}

TEST(GameMersenneDrawsTest, ScalesOneOutputPerDraw) {
  // Seed 5489 gives 3499211612, 581869302, 3890346734, 3586334585 first.
  MersenneDraws draws(5489);
  EXPECT_EQ(draws.draw(3), 2);       // 3499211612 * 3 / 2^32 = 2.44
  EXPECT_EQ(draws.draw(1), 0);       // consumed even though there is one choice
  EXPECT_EQ(draws.draw(1000), 905);  // 3890346734 * 1000 / 2^32 = 905.8
  EXPECT_EQ(draws.draw(2), 1);       // 3586334585 * 2 / 2^32 = 1.67
}

TEST(GameGenerationTest, FixedSeedsWorkedOutByHand) {
  // Seed 5489, outputs 3499211612 581869302 3890346734 3586334585 545404204
  // 4161255391 3922919429 949333985 2715962298 1323567403 418932835
  // 2350294565: kinds 2 (j=2), 1 (j=1 of 2), 0 (j=0 of 1); successors
  // (0,2) (0,2) (0,1), state 1 reached from state 2, so no repair; lamps
  // 308, 97, 547: on, on, off.
  Table seed5489{{{{0, 2}, {0, 2}, {0, 1}}}, {2, 1, 0}, "XXO"};
  EXPECT_EQ(generateFromSeed(5489, ""), seed5489);
  EXPECT_EQ(generateFromSeed(5489, kAllowNotVisitableStates), seed5489);

  // Seed 1, outputs 1791095845 4282876139 3093770124 4005303368 491263
  // 550290313 1298508491 4290846341 630311759 1013994432 396591248
  // 1703301249 799981516 1666063943: kinds 1, 2, 0; successors (2,2) (0,0)
  // (2,0), state 1 unreachable. Repair: r = 236, below 500, and state 0 leads
  // to 2 on both inputs, so x = 0 (396591248 * 2 / 2^32 = 0.18) goes to 1.
  // Lamps 396, 186, 387. With the option the lamps take the draws that the
  // repair would have used: 236, 92, 396.
  Table seed1{{{{1, 2}, {0, 0}, {2, 0}}}, {1, 2, 0}, "XXX"};
  Table seed1Drawn{{{{2, 2}, {0, 0}, {2, 0}}}, {1, 2, 0}, "XXX"};
  EXPECT_EQ(generateFromSeed(1, ""), seed1);
  EXPECT_EQ(generateFromSeed(1, kAllowNotVisitableStates), seed1Drawn);
}

TEST(GameGenerationTest, AgreesWithTheReferenceOnManySeeds) {
  std::mt19937 seeds(20261222);
  for (int i = 0; i < 20000; ++i) {
    std::uint32_t seed =
        i < 1000 ? static_cast<std::uint32_t>(i) : static_cast<std::uint32_t>(seeds());
    ASSERT_EQ(generateFromSeed(seed, ""), referenceGeneration(seed, true)) << "seed " << seed;
    ASSERT_EQ(generateFromSeed(seed, kAllowNotVisitableStates), referenceGeneration(seed, false))
        << "seed " << seed;
  }
}

TEST(GameGenerationTest, Invariants) {
  int unreachableWithOption = 0;
  int repaired = 0;
  for (std::uint32_t seed = 0; seed < 20000; ++seed) {
    Table repairedTable = generateFromSeed(seed, "");
    Table drawn = generateFromSeed(seed, kAllowNotVisitableStates);
    for (const Table& t : {repairedTable, drawn}) {
      std::array<int, 3> kinds = t.kind;
      std::sort(kinds.begin(), kinds.end());
      ASSERT_EQ(kinds, (std::array<int, 3>{0, 1, 2})) << "seed " << seed;
    }
    ASSERT_TRUE(allReachable(repairedTable)) << "seed " << seed;
    if (allReachable(drawn)) {
      // Nothing to repair: no draw is made, so even the lamps agree.
      ASSERT_EQ(repairedTable, drawn) << "seed " << seed;
    } else {
      ++unreachableWithOption;
      int changed = 0;
      for (int s = 0; s < 3; ++s)
        for (int x = 0; x < 2; ++x) changed += repairedTable.next[s][x] != drawn.next[s][x];
      ASSERT_GE(changed, 1);
      ASSERT_LE(changed, 2) << "seed " << seed;
      repaired += 1;
    }
  }
  // The option really keeps unreachable states, and not only rarely.
  EXPECT_GT(unreachableWithOption, 2000);
  EXPECT_EQ(repaired, unreachableWithOption);
}

TEST(GameGenerationTest, OnlyTheExactOptionKeepsTheDrawnTable) {
  // Find a seed whose drawn table leaves a state unreachable.
  std::uint32_t seed = 0;
  while (allReachable(generateFromSeed(seed, kAllowNotVisitableStates))) ++seed;
  Table drawn = generateFromSeed(seed, kAllowNotVisitableStates);
  Table repaired = generateFromSeed(seed, "");
  ASSERT_FALSE(allReachable(drawn));
  for (std::string_view other : {"", "--allow-not-visitable-state", "--allow-not-visitable-statesx",
                                 "--Allow-not-visitable-states", "--ALLOW-NOT-VISITABLE-STATES",
                                 " --allow-not-visitable-states", "-allow-not-visitable-states",
                                 "--allow-not-visitable-states\n"}) {
    EXPECT_EQ(generateFromSeed(seed, other), repaired) << '"' << other << '"';
  }
  std::string withNul("--allow-not-visitable-states\0", 29);
  EXPECT_EQ(generateFromSeed(seed, withNul), repaired);
}

// Draw scripts: n and value of each draw, in the order generation takes them.
using Script = std::vector<std::pair<std::int32_t, std::int32_t>>;

/// Kinds 0, 1, 2 in state order (j = 0, then the pool is 2, 1, so j = 1,
/// then 0), with the given successors.
Script drawnTable(std::array<std::array<int, 2>, 3> next) {
  return {{3, 0},          {3, next[0][0]}, {3, next[0][1]}, {2, 1},         {3, next[1][0]},
          {3, next[1][1]}, {1, 0},          {3, next[2][0]}, {3, next[2][1]}};
}

Script concat(Script a, const Script& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const Script kLampsOffOnOff = {{1000, 500}, {1000, 499}, {1000, 999}};

struct RepairCase {
  const char* name;
  std::array<std::array<int, 2>, 3> drawn;
  Script repairDraws;
  std::array<std::array<int, 2>, 3> expected;
};

TEST(GameGenerationTest, RepairPaths) {
  const std::array<std::array<int, 2>, 3> workedExample = {{{0, 0}, {2, 1}, {0, 2}}};
  const RepairCase cases[] = {
      // The worked example: state 0 loops on both inputs; x = 1, t = 2 gives
      // state 0 (0, 2); state 1 is then linked in one of three ways.
      {"worked example, hung off state 2",
       workedExample,
       {{2, 1}, {2, 1}, {1000, 500}, {2, 0}},
       {{{0, 2}, {2, 1}, {1, 2}}}},
      {"worked example, hung off the start on input 0",
       workedExample,
       {{2, 1}, {2, 1}, {1000, 499}, {2, 0}},
       {{{1, 2}, {2, 1}, {0, 2}}}},
      {"worked example, hung off the start on input 1",
       workedExample,
       {{2, 1}, {2, 1}, {1000, 0}, {2, 1}},
       {{{0, 1}, {2, 1}, {0, 2}}}},
      // Step 5.1 reaching everything: state 1 leads to 2.
      {"loop at the start, t = 1 reaches all",
       {{{0, 0}, {2, 2}, {1, 1}}},
       {{2, 0}, {2, 0}},
       {{{1, 0}, {2, 2}, {1, 1}}}},
      // Step 5.1 with t = 1, state 2 still missing: linked off state 1.
      {"loop at the start, t = 1, then 2 off 1",
       {{{0, 0}, {0, 1}, {0, 0}}},
       {{2, 1}, {2, 0}, {1000, 999}, {2, 1}},
       {{{0, 1}, {0, 2}, {0, 0}}}},
      // u = 2: state 0 leads to 1 and itself, state 2 does not lead to 1, so
      // the start's transition that does not lead to 1 is replaced.
      {"2 replaces the start's self-loop on input 1",
       {{{1, 0}, {1, 1}, {0, 0}}},
       {{1000, 100}},
       {{{1, 2}, {1, 1}, {0, 0}}}},
      {"2 replaces the start's self-loop on input 0",
       {{{0, 1}, {0, 0}, {2, 2}}},
       {{1000, 100}},
       {{{2, 1}, {0, 0}, {2, 2}}}},
      // u = 1 leads to v = 2: either start transition may go.
      {"1 leads to 2, start input 1 redirected",
       {{{0, 2}, {2, 2}, {2, 2}}},
       {{1000, 250}, {2, 1}},
       {{{0, 1}, {2, 2}, {2, 2}}}},
      // Everything reachable already: no draw at all before the lamps.
      {"nothing to repair", {{{1, 2}, {0, 0}, {2, 2}}}, {}, {{{1, 2}, {0, 0}, {2, 2}}}},
      {"nothing to repair, 1 only through 2",
       {{{2, 2}, {0, 0}, {1, 2}}},
       {},
       {{{2, 2}, {0, 0}, {1, 2}}}},
  };
  for (const RepairCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedDraws draws(concat(concat(drawnTable(c.drawn), c.repairDraws), kLampsOffOnOff));
    Table t = generate(draws, "");
    EXPECT_EQ(t.next, c.expected);
    EXPECT_EQ(t.kind, (std::array<int, 3>{0, 1, 2}));
    EXPECT_EQ(t.startLamps, "OXO");
    EXPECT_EQ(draws.left(), 0u);

    // With the option, the same table is kept as drawn and no repair draw is made.
    ScriptedDraws kept(concat(drawnTable(c.drawn), kLampsOffOnOff));
    Table asDrawn = generate(kept, kAllowNotVisitableStates);
    EXPECT_EQ(asDrawn.next, c.drawn);
    EXPECT_EQ(kept.left(), 0u);
  }
}

TEST(GameGenerationTest, KindsComeFromTheShrinkingPool) {
  // j for states 0, 1, 2 (the last always 0) and the kinds they give.
  const std::pair<std::array<int, 2>, std::array<int, 3>> cases[] = {
      {{0, 0}, {0, 2, 1}}, {{0, 1}, {0, 1, 2}}, {{1, 0}, {1, 0, 2}},
      {{1, 1}, {1, 2, 0}}, {{2, 0}, {2, 0, 1}}, {{2, 1}, {2, 1, 0}},
  };
  for (const auto& [j, kinds] : cases) {
    ScriptedDraws draws({{3, j[0]},
                         {3, 1},
                         {3, 2},
                         {2, j[1]},
                         {3, 0},
                         {3, 0},
                         {1, 0},
                         {3, 0},
                         {3, 0},
                         {1000, 0},
                         {1000, 0},
                         {1000, 0}});
    Table t = generate(draws, "");
    EXPECT_EQ(t.kind, kinds) << "j = " << j[0] << ", " << j[1];
    EXPECT_EQ(t.startLamps, "XXX");
  }
}

// ---------------------------------------------------------------------------
// The play loop

/// The draws that build the automaton of the worked example of the play loop:
/// state 0 kind 1 (1, 2), state 1 kind 0 (1, 0), state 2 kind 2 (0, 2);
/// lamps off, on, off. Every state is reachable, so no repair draws.
Script workedExampleDraws() {
  return {{3, 1}, {3, 1}, {3, 2}, {2, 0},      {3, 1},    {3, 0},
          {1, 0}, {3, 0}, {3, 2}, {1000, 700}, {1000, 3}, {1000, 500}};
}

const Table kWorkedExample{{{{1, 2}, {1, 0}, {0, 2}}}, {1, 0, 2}, "OXO"};

std::string playWith(KeySource& keys, Display display = {}) {
  return captureOutput([&](console::OutputWriter& out) {
    LampsGame game(out, display);
    ScriptedDraws draws(workedExampleDraws());
    game.play(keys, draws, "");
  });
}

std::string play(std::string_view keys, Display display = {}) {
  ScriptedKeys source(keys);
  return playWith(source, display);
}

TEST(GamePlayLoopTest, WorkedExampleByteForByte) {
  std::string keys = console::testing::readFile(SOURCE_DIR "/lamps/testdata/worked_example.keys");
  std::string expected =
      console::testing::readFile(SOURCE_DIR "/lamps/testdata/worked_example.out");
  EXPECT_EQ(play(keys), expected);
}

TEST(GamePlayLoopTest, Cases) {
  const std::string solution = testing::solutionBlock(kWorkedExample);
  const std::pair<std::string, std::string> cases[] = {
      // No keys at all: the first lamp line, and nothing after it.
      {"", kBanner + "OXO "},
      // Upper case acts like lower case; the echo shows what was typed.
      {"10SRQ",
       kBanner + "OXO 1\r\nOOX 0\r\nXOO S\r\n" + solution + "XOO R\r\nOXO Q\r\n" + solution},
      // Ignored keys: echoed, no lamp line after them.
      {"2x \t\x1b\x7f", kBanner + "OXO 2\r\nx\r\n \r\n\t\r\n\x1b\r\n\x7f\r\n"},
      // Enter and backspace are echoed as they are; the line end follows.
      {"\r\b1", kBanner + "OXO \r\r\n\b\r\n1\r\nOOX "},
      // s twice: the same lamps after each block.
      {"1ss", kBanner + "OXO 1\r\nOOX s\r\n" + solution + "OOX s\r\n" + solution + "OOX "},
      // r at the start writes the start lamps again.
      {"rR", kBanner + "OXO r\r\nOXO R\r\nOXO "},
      // A self-loop toggles its state's lamps again: state 2 on input 1.
      {"111", kBanner + "OXO 1\r\nOOX 1\r\nOXO 1\r\nOOX "},
      // q ends the run: its block is the last output, later keys are not read.
      {"q01s", kBanner + "OXO q\r\n" + solution},
      // Bytes outside ASCII and NUL are keys like any other.
      {std::string("\0\xe4", 2), kBanner + "OXO " + std::string("\0\r\n\xe4\r\n", 6)},
  };
  for (const auto& [keys, expected] : cases) {
    EXPECT_EQ(play(keys), expected) << "keys: " << keys;
    EXPECT_EQ(expected, testing::modelTranscript(kWorkedExample, keys)) << "keys: " << keys;
  }
}

std::string echoOf(char byte, bool outputIsTerminal) {
  KeyEcho echo = keyEcho(byte, outputIsTerminal);
  return std::string(echo.bytes.data(), echo.size);
}

TEST(GameKeyEchoTest, ControlBytesInCaretNotationOnATerminalOnly) {
  // Every byte with the echo a terminal gets; to a pipe every byte is its own echo.
  std::string expected[256];
  for (int byte = 0; byte < 256; ++byte) expected[byte] = std::string(1, static_cast<char>(byte));
  const char* const caret[32] = {"^@", "^A", "^B", "^C", "^D", "^E", "^F",  "^G", "\b", "\t", "\n",
                                 "^K", "^L", "\r", "^N", "^O", "^P", "^Q",  "^R", "^S", "^T", "^U",
                                 "^V", "^W", "^X", "^Y", "^Z", "^[", "^\\", "^]", "^^", "^_"};
  for (int byte = 0; byte < 32; ++byte) expected[byte] = caret[byte];
  expected[127] = "\b";
  for (int byte = 0; byte < 256; ++byte) {
    char c = static_cast<char>(byte);
    EXPECT_EQ(echoOf(c, true), expected[byte]) << "byte " << byte;
    EXPECT_EQ(echoOf(c, false), std::string(1, c)) << "byte " << byte;
  }
}

TEST(GamePlayLoopTest, OnATerminalTheEchoChangesButNotWhatTheKeysDo) {
  const Display terminal{true, false};
  const std::string keys = {'\x1b', '1', '\x7f', '\x1a', '0', '\x0e', '\x01', '\x9b', '\0', 's'};
  std::string shown = play(keys, terminal);
  EXPECT_EQ(shown, testing::modelTranscript(kWorkedExample, keys, {true, false}));
  const std::string echoes =
      "OXO ^[\r\n1\r\nOOX \b\r\n^Z\r\n0\r\nXOO ^N\r\n^A\r\n\x9b\r\n^@\r\ns\r\n";
  EXPECT_EQ(shown.substr(30, echoes.size()), echoes);
}

TEST(GamePlayLoopTest, ALineEndAfterTheLastLampLineWhenAskedFor) {
  const Display pipedKeys{true, true};
  const std::pair<std::string, std::string> cases[] = {
      {"", kBanner + "OXO \r\n"},
      {"1", kBanner + "OXO 1\r\nOOX \r\n"},
      // The output already ends with a line end after an ignored key, and q
      // ends with its solution block.
      {"1x", kBanner + "OXO 1\r\nOOX x\r\n"},
      {"q", kBanner + "OXO q\r\n" + testing::solutionBlock(kWorkedExample)},
  };
  for (const auto& [keys, expected] : cases) {
    EXPECT_EQ(play(keys, pipedKeys), expected) << "keys: " << keys;
    EXPECT_EQ(testing::modelTranscript(kWorkedExample, keys, {true, true}), expected);
  }
  ScriptedKeys sequence({Key{'1', true}, Key{'\x1b', false}});
  // A key without character echoes only a line end, which ends the output.
  EXPECT_EQ(playWith(sequence, pipedKeys).substr(kBanner.size()), "OXO 1\r\nOOX \r\n");
}

TEST(GamePlayLoopTest, KeysWithoutCharacterWriteOnlyALineEnd) {
  ScriptedKeys keys({Key{'1', true}, Key{'\x1b', false}, Key{'\x1b', false}, Key{'s', true}});
  EXPECT_EQ(playWith(keys), kBanner + "OXO 1\r\nOOX \r\n\r\ns\r\n" +
                                testing::solutionBlock(kWorkedExample) + "OOX ");
}

/// The key of a character whose bytes, two to four, are `bytes`.
Key characterKey(std::string_view bytes) {
  Key key{bytes[0], true};
  for (char byte : bytes.substr(1)) key.moreBytes[key.moreCount++] = byte;
  return key;
}

TEST(GamePlayLoopTest, ACharacterOfSeveralBytesIsEchoedWholeAndDoesNothing) {
  // UTF-8 from a terminal, and characters of a console's Shift-JIS code
  // page, whose second bytes are q and s: they must not act. Nor would a
  // character that starts with the byte of a command.
  for (Display display : {Display{false, false}, Display{true, false}}) {
    ScriptedKeys keys({Key{'1', true}, characterKey("\u00E4"), characterKey("\U0001F600"),
                       characterKey("\x82q"), characterKey("q+"), Key{'0', true},
                       characterKey("\x83s")});
    EXPECT_EQ(playWith(keys, display),
              kBanner + "OXO 1\r\nOOX \u00E4\r\n\U0001F600\r\n\x82q\r\nq+\r\n0\r\nXOO \x83s\r\n");
    // The model reads the same from the bytes, a UTF-8 character as one key.
    EXPECT_EQ(testing::modelTranscript(kWorkedExample, "1\u00E4\U0001F6000",
                                       {display.terminal, false, true}),
              kBanner + "OXO 1\r\nOOX \u00E4\r\n\U0001F600\r\n0\r\nXOO ");
  }
}

TEST(GamePlayLoopTest, StateAfterKeys) {
  captureOutput([](console::OutputWriter& out) {
    LampsGame game(out);
    ScriptedDraws draws(workedExampleDraws());
    ScriptedKeys keys("1a0S");
    game.play(keys, draws, "");
    EXPECT_EQ(game.currentState, 0);
    EXPECT_EQ(game.currentLamps, (std::array<bool, 3>{true, false, false}));
    EXPECT_EQ(game.startLamps, (std::array<bool, 3>{false, true, false}));
  });
}

TEST(GamePlayLoopTest, AgreesWithTheModelOnRandomAutomataAndKeys) {
  std::mt19937 random(7);
  const std::string alphabet = "0101010101rRsSqQx\r\b 2";
  for (int round = 0; round < 3000; ++round) {
    std::uint32_t seed = static_cast<std::uint32_t>(random());
    std::string keys;
    std::size_t length = random() % 40;
    for (std::size_t i = 0; i < length; ++i) keys += alphabet[random() % alphabet.size()];
    std::string_view argument = round % 2 == 0 ? "" : kAllowNotVisitableStates;

    std::string shown = captureOutput([&](console::OutputWriter& out) {
      LampsGame game(out);
      MersenneDraws draws(seed);
      ScriptedKeys source(keys);
      game.play(source, draws, argument);
    });
    Table table = referenceGeneration(seed, argument.empty());
    ASSERT_EQ(shown, testing::modelTranscript(table, keys)) << "seed " << seed << " keys " << keys;
  }
}

}  // namespace
}  // namespace lamps
