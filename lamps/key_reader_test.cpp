#include "key_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "output_writer.h"
#include "test_pipe.h"

namespace lamps {
namespace {

/// How the tests write a key: a key of one byte as that byte, a character
/// of several bytes in braces, a key without character as "<seq>".
std::string shown(const Key& key) {
  if (!key.producesCharacter) return "<seq>";
  std::string bytes(1, key.byte);
  if (key.moreCount == 0) return bytes;
  bytes.append(key.moreBytes.data(), key.moreCount);
  return "{" + bytes + "}";
}

/// Reads every key of `fd`, each as `shown` writes it.
std::string readAll(int fd, bool escapes) {
  KeyReader reader(fd, escapes, [] {});
  std::string keys;
  while (std::optional<Key> key = reader.readKey()) keys += shown(*key);
  // The end stays the end.
  EXPECT_FALSE(reader.readKey().has_value());
  return keys;
}

TEST(KeyReaderTest, FromAPipeEveryByteIsOneKey) {
  std::string bytes = std::string("01\x1b[15~\x1bOq\0\xff\r", 13) + "\u00E4\u20AC";
  console::testing::TestPipe pipe(bytes);
  EXPECT_EQ(readAll(pipe.fd(), false), bytes);
}

TEST(KeyReaderTest, EscapeSequencesAreOneKeyWithoutCharacter) {
  const char* sequences[] = {
      "\x1b[A",                          // Up
      "\x1b[1;5C",                       // Ctrl+Right
      "\x1b[15~",                        // F5
      "\x1b[24;2~",                      // Shift+F12
      "\x1b[3~",                         // Delete
      "\x1b[200~",                       // bracketed paste start
      "\x1bOP",                          // F1
      "\x1bOq",                          // keypad 1 in application mode
      "\x1bO5S",                         // Ctrl+F4, older xterm form
      "\x1b[[E",                         // F5 on the Linux console
      "\x1b\x1b[1;3A",                   // Alt+Up on terminals that prefix ESC
      "\x1bq",                           // Alt+q
      "\x1b\x30",                        // Alt+0: ESC and the digit 0
      "\x1bP1$r0m\x1b\\",                // a DCS reply
      "\x1b]10;rgb:ffff/ffff/ffff\x07",  // an OSC reply
      "\x1b_x\x1b\\",                    // APC
      "\x1b^x\x1b\\",                    // PM
  };
  for (const char* sequence : sequences) {
    console::testing::TestPipe pipe(std::string(sequence) + "s" + sequence + "1");
    EXPECT_EQ(readAll(pipe.fd(), true), "<seq>s<seq>1") << sequence + 1;
  }
}

TEST(KeyReaderTest, ASequenceEndsBeforeAControlByte) {
  console::testing::TestPipe pipe("\x1b[1\r0");
  EXPECT_EQ(readAll(pipe.fd(), true), "<seq>\r0");
}

TEST(KeyReaderTest, EscapeAtTheEndOfInputIsTheEscapeKey) {
  console::testing::TestPipe pipe("1\x1b");
  EXPECT_EQ(readAll(pipe.fd(), true), "1\x1b");
}

TEST(KeyReaderTest, EscapeAloneForAWhileIsTheEscapeKey) {
  // The bytes are written from the reader's own wait hook, one part before
  // each wait, so the test does not depend on how fast anything runs: an
  // empty part lets that wait time out on the real pipe.
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  std::vector<std::string> parts = {
      "\x1b",    // before the wait for a key
      "",        // before the wait for a byte after ESC: it times out
      "q",       // before the wait for the next key
      "\x1b[1",  // a sequence that arrives in two parts is still one key
      "5~r",     // before the wait for the rest of the sequence
  };
  std::size_t next = 0;
  KeyReader reader(fds[0], true, [&] {
    if (next < parts.size()) {
      const std::string& part = parts[next++];
      EXPECT_EQ(::write(fds[1], part.data(), part.size()), static_cast<ssize_t>(part.size()));
    } else if (fds[1] >= 0) {
      ::close(fds[1]);
      fds[1] = -1;
    }
  });
  std::string keys;
  while (std::optional<Key> key = reader.readKey()) keys += shown(*key);
  ::close(fds[0]);
  EXPECT_EQ(next, parts.size());
  EXPECT_EQ(keys, "\x1bq<seq>r");
}

/// Bytes typed in bursts, each after a pause of its own.
class TypedBursts : public TerminalBytes {
 public:
  struct Burst {
    /// Milliseconds before the burst's first byte comes (none for the first).
    int pauseBefore = 0;
    std::string bytes;
  };

  explicit TypedBursts(std::vector<Burst> bursts) : bursts_(std::move(bursts)) {}
  int peekByte(int timeoutMilliseconds) override {
    while (burst_ < bursts_.size() && at_ == bursts_[burst_].bytes.size()) {
      bool pauseLeft = burst_ + 1 < bursts_.size();
      if (pauseLeft && timeoutMilliseconds >= 0 &&
          timeoutMilliseconds < bursts_[burst_ + 1].pauseBefore)
        return kTimedOut;
      ++burst_;
      at_ = 0;
    }
    if (burst_ == bursts_.size()) return kEnd;
    return static_cast<unsigned char>(bursts_[burst_].bytes[at_]);
  }
  void takeByte() override { ++at_; }

 private:
  std::vector<Burst> bursts_;
  std::size_t burst_ = 0;
  std::size_t at_ = 0;
};

/// The keys of `bursts`, each as `shown` writes it.
std::string keysOf(std::vector<TypedBursts::Burst> bursts) {
  TypedBursts bytes(std::move(bursts));
  std::string keys;
  while (std::optional<Key> key = readTerminalKey(bytes)) keys += shown(*key);
  return keys;
}

using Bursts = std::vector<TypedBursts::Burst>;

TEST(KeyReaderTest, APauseLongerThanAnyWaitEndsAKeyWhereverItComes) {
  const int kLong = 2 * kSequenceWaitMilliseconds;
  const std::pair<Bursts, std::string> cases[] = {
      {{{0, "\x1b"}, {kLong, "1"}}, "\x1b\x31"},
      {{{0, "\x1b["}, {kLong, "A"}}, "<seq>A"},
      {{{0, "\x1b[1;"}, {kLong, "5C"}}, "<seq>5C"},
      {{{0, "\x1b\x1b"}, {kLong, "[A"}}, "<seq>[A"},
      {{{0, "\x1b"}, {kLong, ""}, {kLong, "\x1b[A"}}, "\x1b<seq>"},
      {{{0, "\x1b[["}, {kLong, "E"}}, "<seq>E"},
      {{{0, "s"}, {kLong, "\x1bO"}, {kLong, "P1"}}, "s<seq>P1"},
      // A string that is never terminated ends at the pause.
      {{{0, "\x1bP1;2|abc"}, {kLong, "1"}}, "<seq>1"},
  };
  for (const auto& [bursts, expected] : cases) {
    EXPECT_EQ(keysOf(bursts), expected) << bursts[0].bytes.substr(1);
  }
}

TEST(KeyReaderTest, SequencesAndStringsInSlowPiecesAreStillOneKey) {
  // Longer than the wait after a lone ESC, shorter than within a sequence.
  const int kSlow = 200;
  static_assert(kEscapeWaitMilliseconds < kSlow && kSlow < kSequenceWaitMilliseconds);
  const std::pair<Bursts, std::string> cases[] = {
      // After a lone ESC a pause still makes it the Escape key.
      {{{0, "\x1b"}, {kSlow, "1"}}, "\x1b\x31"},
      {{{0, "\x1b\x1b"}, {kSlow, "[A"}}, "<seq>[A"},
      // F2 split after the O, Ctrl+Right split anywhere.
      {{{0, "\x1bO"}, {kSlow, "Q"}}, "<seq>"},
      {{{0, "\x1b["}, {kSlow, "1;5C"}}, "<seq>"},
      {{{0, "\x1b[1"}, {kSlow, ";"}, {kSlow, "5"}, {kSlow, "C"}, {kSlow, "s"}}, "<seq>s"},
      {{{0, "\x1b[["}, {kSlow, "E"}}, "<seq>"},
      // Strings: DCS up to ESC \, OSC up to BEL, also APC and PM; the keys
      // inside do nothing, the ones after them act.
      {{{0, "\x1bP1;2|abc"}, {kSlow, "\x1b\\1"}}, "<seq>1"},
      {{{0, "\x1bP1;2|abc\x1b"}, {kSlow, "\\1"}}, "<seq>1"},
      {{{0, "\x1b"}, {5, "P"}, {kSlow, "qs"}, {kSlow, "\x1b\\"}}, "<seq>"},
      {{{0, "\x1b]11;rgb:0000/0000/0000"}, {kSlow, "\x07q"}}, "<seq>q"},
      {{{0, "\x1b_app"}, {kSlow, "\x1bx\x1b\\r"}}, "<seq>r"},
      {{{0, "\x1b^"}, {kSlow, "\r0\x07"}, {kSlow, "0"}}, "<seq>0"},
  };
  for (const auto& [bursts, expected] : cases) {
    std::string typed;
    for (const TypedBursts::Burst& burst : bursts) typed += burst.bytes + " ";
    EXPECT_EQ(keysOf(bursts), expected) << typed.substr(1);
  }
}

TEST(KeyReaderTest, AUtf8CharacterIsOneKeyAndAnythingElseAKeyPerByte) {
  const std::pair<std::string, std::string> cases[] = {
      {"\u00E4s", "{\u00E4}s"},
      {"\u20AC\U0001F600\u1E9E", "{\u20AC}{\U0001F600}{\u1E9E}"},
      {"\u0080\u07FF\u0800\uFFFF\U00010000\U0010FFFF",
       "{\u0080}{\u07FF}{\u0800}{\uFFFF}{\U00010000}{\U0010FFFF}"},
      // Cut short by a byte that cannot go on: the bytes are keys, the byte acts.
      {"\xC3q", "\xC3q"},
      {"\xE2\x82q", "\xE2\x82q"},
      {"\xF0\x9F\x98s", "\xF0\x9F\x98s"},
      {"\xF0\x9F\x98\xC3\xA4", "\xF0\x9F\x98{\xC3\xA4}"},
      {"\xE2\x82\x1b[A", "\xE2\x82<seq>"},
      // Longer forms than needed, surrogates, beyond U+10FFFF, stray bytes.
      {"\xC0\xAF\xC1\xBF", "\xC0\xAF\xC1\xBF"},
      {"\xE0\x9F\xBF", "\xE0\x9F\xBF"},
      {"\xED\xA0\x80", "\xED\xA0\x80"},
      {"\xF4\x90\x80\x80\xF5\x80", "\xF4\x90\x80\x80\xF5\x80"},
      {"\x80\xBF\xFF", "\x80\xBF\xFF"},
      // Cut short by the end of input.
      {"1\xE2\x82", "1\xE2\x82"},
      // Alt with a character sends ESC and all of its bytes: one key.
      {"\x1b\xC3\xA4s", "<seq>s"},
      {"\x1b\xE2\x82q", "<seq>q"},
  };
  for (const auto& [typed, keys] : cases) {
    console::testing::TestPipe pipe(typed);
    EXPECT_EQ(readAll(pipe.fd(), true), keys) << ::testing::PrintToString(typed);
  }
}

TEST(KeyReaderTest, TheBytesOfACharacterWaitAsLongAsThoseOfASequence) {
  const int kLong = 2 * kSequenceWaitMilliseconds;
  const int kSlow = 200;
  const std::pair<Bursts, std::string> cases[] = {
      // The second byte may take as long as the byte after an ESC ...
      {{{0, "\xC3"}, {5, "\xA4"}}, "{\xC3\xA4}"},
      {{{0, "\xC3"}, {kSlow, "\xA4"}}, "\xC3\xA4"},
      // ... each further one as long as a byte within a sequence.
      {{{0, "\xE2\x82"}, {kSlow, "\xAC"}}, "{\xE2\x82\xAC}"},
      {{{0, "\xF0\x9F"}, {kSlow, "\x98"}, {kSlow, "\x80"}}, "{\xF0\x9F\x98\x80}"},
      {{{0, "\xE2\x82"}, {kLong, "\xAC"}}, "\xE2\x82\xAC"},
      {{{0, "\xF0\x9F\x98"}, {kLong, "\x80s"}}, "\xF0\x9F\x98\x80s"},
  };
  for (const auto& [bursts, expected] : cases) {
    EXPECT_EQ(keysOf(bursts), expected) << ::testing::PrintToString(bursts[0].bytes);
  }
}

TEST(KeyReaderTest, FlushesTheOutputBeforeWaiting) {
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  console::testing::TestPipe input("1");
  console::OutputWriter writer(out[1]);
  KeyReader reader(input.fd(), true, [&] { writer.flush(); });
  writer.write("OXO ");
  ASSERT_TRUE(reader.readKey().has_value());
  char shown[8] = {};
  EXPECT_EQ(::read(out[0], shown, sizeof shown), 4);
  EXPECT_EQ(std::string(shown), "OXO ");
  ::close(out[0]);
  ::close(out[1]);
}

}  // namespace
}  // namespace lamps
