#include "terminal.h"

#include <gtest/gtest.h>
#include <signal.h>

#include "test_pipe.h"

namespace lamps {
namespace {

TEST(KeyboardSettingsTest, KeysOneByOneWithOnlyTheInterruptKey) {
  termios cooked{};
  cooked.c_iflag = ICRNL | IXON | BRKINT | IXANY;
  cooked.c_oflag = OPOST | ONLCR;
  cooked.c_lflag = ICANON | ECHO | ECHOE | ECHOK | ISIG | IEXTEN;
  cooked.c_cflag = CS8 | CREAD;
  cooked.c_cc[VINTR] = 3;
  cooked.c_cc[VQUIT] = 28;
  cooked.c_cc[VSUSP] = 26;
  cooked.c_cc[VMIN] = 0;
  cooked.c_cc[VTIME] = 5;

  termios raw = keyboardSettings(cooked);
  EXPECT_EQ(raw.c_iflag & (ICRNL | IXON), 0u);
  EXPECT_EQ(raw.c_iflag & BRKINT, static_cast<tcflag_t>(BRKINT));
  EXPECT_EQ(raw.c_oflag & OPOST, 0u);
  EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | IEXTEN), 0u);
  EXPECT_EQ(raw.c_lflag & ISIG, static_cast<tcflag_t>(ISIG));
  EXPECT_EQ(raw.c_cflag, cooked.c_cflag);
  EXPECT_EQ(raw.c_cc[VMIN], 1);
  EXPECT_EQ(raw.c_cc[VTIME], 0);
  EXPECT_EQ(raw.c_cc[VINTR], 3);
  EXPECT_EQ(raw.c_cc[VQUIT], _POSIX_VDISABLE);
  EXPECT_EQ(raw.c_cc[VSUSP], _POSIX_VDISABLE);
}

TEST(KeyboardModeTest, LeavesAPipeAndTheSignalsAlone) {
  console::testing::TestPipe pipe("");
  struct sigaction before {};
  ::sigaction(SIGINT, nullptr, &before);
  {
    KeyboardMode mode(pipe.fd());
    EXPECT_FALSE(mode.active());
    struct sigaction during {};
    ::sigaction(SIGINT, nullptr, &during);
    EXPECT_EQ(during.sa_handler, before.sa_handler);
  }
}

}  // namespace
}  // namespace lamps
