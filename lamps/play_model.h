// Test support: a plain model of what the program writes for a given
// automaton, start lamps and piped keys, written apart from the program so
// that each checks the other; and the reading of an automaton back from the
// program's own output.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "utf8_reference.h"

namespace lamps::testing {

/// An automaton as the tests write it: successors and kind of each state.
struct Table {
  std::array<std::array<int, 2>, 3> next{};
  std::array<int, 3> kind{};
  /// The start lamps as the lamp line shows them, e.g. "OXO".
  std::string startLamps = "OOO";

  bool operator==(const Table&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const Table& t) {
    for (int s = 0; s < 3; ++s)
      out << "state " << s << " kind " << t.kind[s] << " (" << t.next[s][0] << ", " << t.next[s][1]
          << ") ";
    return out << "lamps " << t.startLamps;
  }
};

inline const char* const kPatterns[3] = {"++_", "+_+", "_++"};

/// The program's first line.
inline const std::string kBanner = "========Die Lumitrix========\r\n";

inline std::string solutionBlock(const Table& table) {
  std::string block = "\r\nPrinting solution:\r\n";
  for (int state = 0; state < 3; ++state) {
    block += std::string("  ") + kPatterns[table.kind[state]] + ":  0->" +
             kPatterns[table.kind[table.next[state][0]]] + " 1->" +
             kPatterns[table.kind[table.next[state][1]]] + "\r\n";
  }
  return block + "\r\n";
}

/// Where the program's output goes, as far as it changes the bytes.
struct Screen {
  /// A terminal: control bytes echo as '^' and the byte plus 64, except
  /// backspace, tab, line feed and Enter; Delete (127) echoes as backspace.
  bool terminal = false;
  /// Keys from a pipe with the output on a terminal: when the keys run out
  /// after a lamp line, a line end follows it.
  bool lineEndAtEndOfKeys = false;
  /// Keys typed at a UTF-8 terminal: a well-formed character of several
  /// bytes is one key, echoed whole, that does nothing.
  bool charactersAreKeys = false;
};

/// Everything the program writes for `keys`, one byte a key (but see
/// Screen::charactersAreKeys).
inline std::string modelTranscript(const Table& table, std::string_view keys, Screen screen = {}) {
  static const int kLampsOfKind[3][2] = {{0, 1}, {0, 2}, {1, 2}};
  std::string out = kBanner;
  std::string lamps = table.startLamps;
  int state = 0;
  auto lampLine = [&] { out += lamps + ' '; };
  auto echo = [&](unsigned char key) {
    bool control = key < 32 && key != 8 && key != 9 && key != 10 && key != 13;
    if (screen.terminal && control) {
      out += '^';
      out += static_cast<char>(key + 64);
    } else {
      out += static_cast<char>(screen.terminal && key == 127 ? 8 : key);
    }
    out += "\r\n";
  };
  lampLine();
  bool quit = false;
  for (std::size_t at = 0; at < keys.size(); ++at) {
    const std::size_t length =
        screen.charactersAreKeys ? console::testing::referenceUtf8Character(keys.substr(at)).length
                                 : 0;
    if (length > 0) {
      out += std::string(keys.substr(at, length)) + "\r\n";
      at += length - 1;
      continue;
    }
    const char key = keys[at];
    echo(static_cast<unsigned char>(key));
    char lower = static_cast<char>(key >= 'A' && key <= 'Z' ? key + 32 : key);
    if (lower == '0' || lower == '1') {
      state = table.next[state][lower - '0'];
      for (int lamp : kLampsOfKind[table.kind[state]]) lamps[lamp] = lamps[lamp] == 'X' ? 'O' : 'X';
      lampLine();
    } else if (lower == 'r') {
      state = 0;
      lamps = table.startLamps;
      lampLine();
    } else if (lower == 's') {
      out += solutionBlock(table);
      lampLine();
    } else if (lower == 'q') {
      out += solutionBlock(table);
      quit = true;
      break;
    }
  }
  bool endsWithLampLine = out.back() == ' ';
  if (screen.lineEndAtEndOfKeys && !quit && endsWithLampLine) out += "\r\n";
  return out;
}

/// The automaton and start lamps shown by a transcript: the first lamp line
/// and the first solution block in it. Nothing when either is missing.
inline std::optional<Table> tableFromTranscript(const std::string& transcript) {
  static const std::string kHeading = "\r\nPrinting solution:\r\n";
  if (transcript.compare(0, kBanner.size(), kBanner) != 0) return std::nullopt;
  if (transcript.size() < kBanner.size() + 4) return std::nullopt;
  Table table;
  for (std::size_t lamp = 0; lamp < 3; ++lamp)
    table.startLamps[lamp] = transcript[kBanner.size() + lamp];
  std::size_t at = transcript.find(kHeading);
  if (at == std::string::npos) return std::nullopt;
  at += kHeading.size();
  auto kindOf = [](std::string_view pattern) {
    for (int kind = 0; kind < 3; ++kind)
      if (pattern == kPatterns[kind]) return kind;
    return -1;
  };
  // "  PPP:  0->PPP 1->PPP\r\n" per state, in state order.
  constexpr std::size_t kLine = 23;
  std::array<std::array<int, 2>, 3> nextKinds{};
  for (int state = 0; state < 3; ++state, at += kLine) {
    if (transcript.size() < at + kLine) return std::nullopt;
    std::string_view line(transcript.data() + at, kLine);
    table.kind[state] = kindOf(line.substr(2, 3));
    nextKinds[state] = {kindOf(line.substr(11, 3)), kindOf(line.substr(18, 3))};
    if (table.kind[state] < 0 || nextKinds[state][0] < 0 || nextKinds[state][1] < 0)
      return std::nullopt;
  }
  for (int state = 0; state < 3; ++state) {
    for (int input = 0; input < 2; ++input) {
      int target = -1;
      for (int other = 0; other < 3; ++other)
        if (table.kind[other] == nextKinds[state][input]) target = other;
      if (target < 0) return std::nullopt;
      table.next[state][input] = target;
    }
  }
  return table;
}

}  // namespace lamps::testing
