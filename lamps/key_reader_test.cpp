#include "key_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "output_writer.h"
#include "test_pipe.h"

namespace lamps {
namespace {

/// Reads every key of `fd`, writing a character key as its byte and a key
/// without character as "<seq>".
std::string readAll(int fd, bool escapes) {
  console::OutputWriter unused(-1);
  KeyReader reader(fd, escapes, unused);
  std::string keys;
  while (std::optional<Key> key = reader.readKey()) {
    if (key->producesCharacter) {
      keys += key->byte;
    } else {
      keys += "<seq>";
    }
  }
  // The end stays the end.
  EXPECT_FALSE(reader.readKey().has_value());
  return keys;
}

TEST(KeyReaderTest, FromAPipeEveryByteIsOneKey) {
  std::string bytes = std::string("01\x1b[15~\x1bOq\0\xff\r", 13);
  console::testing::TestPipe pipe(bytes);
  EXPECT_EQ(readAll(pipe.fd(), false), bytes);
}

TEST(KeyReaderTest, EscapeSequencesAreOneKeyWithoutCharacter) {
  const char* sequences[] = {
      "\x1b[A",         // Up
      "\x1b[1;5C",      // Ctrl+Right
      "\x1b[15~",       // F5
      "\x1b[24;2~",     // Shift+F12
      "\x1b[3~",        // Delete
      "\x1b[200~",      // bracketed paste start
      "\x1bOP",         // F1
      "\x1bOq",         // keypad 1 in application mode
      "\x1bO5S",        // Ctrl+F4, older xterm form
      "\x1b[[E",        // F5 on the Linux console
      "\x1b\x1b[1;3A",  // Alt+Up on terminals that prefix ESC
      "\x1bq",          // Alt+q
      "\x1b"
      "0",  // Alt+0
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
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  std::thread typist([fd = fds[1]] {
    auto pause = std::chrono::milliseconds(4 * kEscapeWaitMilliseconds);
    EXPECT_EQ(::write(fd, "\x1b", 1), 1);
    std::this_thread::sleep_for(pause);
    EXPECT_EQ(::write(fd, "q", 1), 1);
    // A sequence that arrives in two parts quickly is still one key.
    EXPECT_EQ(::write(fd, "\x1b[1", 3), 3);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(::write(fd, "5~r", 3), 3);
    ::close(fd);
  });
  std::string keys = readAll(fds[0], true);
  typist.join();
  ::close(fds[0]);
  EXPECT_EQ(keys, "\x1bq<seq>r");
}

/// Bytes typed in bursts, with a pause longer than any wait between them.
class TypedBursts : public TerminalBytes {
 public:
  explicit TypedBursts(std::vector<std::string> bursts) : bursts_(std::move(bursts)) {}
  int peekByte(int timeoutMilliseconds) override {
    while (burst_ < bursts_.size() && at_ == bursts_[burst_].size()) {
      if (burst_ + 1 < bursts_.size() && timeoutMilliseconds >= 0) return kTimedOut;
      ++burst_;
      at_ = 0;
    }
    if (burst_ == bursts_.size()) return kEnd;
    return static_cast<unsigned char>(bursts_[burst_][at_]);
  }
  void takeByte() override { ++at_; }

 private:
  std::vector<std::string> bursts_;
  std::size_t burst_ = 0;
  std::size_t at_ = 0;
};

TEST(KeyReaderTest, APauseEndsAKeyWhereverItComes) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"\x1b", "1"},
       "\x1b"
       "1"},
      {{"\x1b[", "A"}, "<seq>A"},
      {{"\x1b[1;", "5C"}, "<seq>5C"},
      {{"\x1b\x1b", "[A"}, "<seq>[A"},
      {{"\x1b", "", "\x1b[A"}, "\x1b<seq>"},
      {{"\x1b[[", "E"}, "<seq>E"},
      {{"s", "\x1bO", "P1"}, "s<seq>P1"},
  };
  for (const auto& [bursts, expected] : cases) {
    TypedBursts bytes(bursts);
    std::string keys;
    while (std::optional<Key> key = readTerminalKey(bytes))
      keys += key->producesCharacter ? std::string(1, key->byte) : "<seq>";
    EXPECT_EQ(keys, expected) << bursts[0].substr(1);
  }
}

TEST(KeyReaderTest, FlushesTheOutputBeforeWaiting) {
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  console::testing::TestPipe input("1");
  console::OutputWriter writer(out[1]);
  KeyReader reader(input.fd(), true, writer);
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
