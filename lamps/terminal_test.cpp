#include "terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include "test_pipe.h"

namespace lamps {
namespace {

TEST(TerminalTest, LeavesAPipeAndTheSignalsAlone) {
  console::testing::TestPipe pipe("");
  struct sigaction before {};
  ::sigaction(SIGINT, nullptr, &before);
  {
    // isatty refuses the pipe, so the constructor returns before it touches the signal mask or
    // catches a signal.
    KeyboardMode mode(pipe.fd());
    EXPECT_FALSE(mode.active());
    struct sigaction during {};
    ::sigaction(SIGINT, nullptr, &during);
    EXPECT_EQ(during.sa_handler, before.sa_handler);
  }
}

TEST(TerminalTest, OnATerminalPutsTheSettingsTheSignalMaskAndTheActionsBack) {
  // A terminal that is not the test's controlling one: no job control.
  int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  // The user's settings: cooked, with flags that must stay.
  termios before{};
  ASSERT_EQ(::tcgetattr(terminal, &before), 0);
  before.c_iflag |= ICRNL | IXON | BRKINT | IXANY;
  before.c_oflag |= OPOST | ONLCR;
  before.c_lflag |= ICANON | ECHO | ISIG | IEXTEN;
  before.c_cc[VQUIT] = 28;
  before.c_cc[VSUSP] = 26;
  before.c_cc[VMIN] = 0;
  before.c_cc[VTIME] = 5;
  ASSERT_EQ(::tcsetattr(terminal, TCSANOW, &before), 0);
  ASSERT_EQ(::tcgetattr(terminal, &before), 0);
  sigset_t maskBefore;
  ::sigprocmask(SIG_BLOCK, nullptr, &maskBefore);
  struct sigaction continueBefore {};
  ::sigaction(SIGCONT, nullptr, &continueBefore);
  const int watched[] = {SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT};
  {
    KeyboardMode mode(terminal);
    ASSERT_TRUE(mode.active());
    // Keys one by one, as typed and unechoed, and of the keyboard's signal
    // keys only the interrupt key, which the program reads itself from a
    // terminal that is not its controlling one: no signal keys at all.
    termios during{};
    ::tcgetattr(terminal, &during);
    EXPECT_EQ(during.c_iflag & (ICRNL | IXON), 0u);
    EXPECT_EQ(during.c_iflag & (BRKINT | IXANY), static_cast<tcflag_t>(BRKINT | IXANY));
    EXPECT_EQ(during.c_oflag & OPOST, 0u);
    EXPECT_EQ(during.c_lflag & (ICANON | ECHO | IEXTEN), 0u);
    EXPECT_EQ(during.c_lflag & ISIG, 0u);
    EXPECT_EQ(during.c_cflag, before.c_cflag);
    EXPECT_EQ(during.c_cc[VMIN], 1);
    EXPECT_EQ(during.c_cc[VTIME], 0);
    EXPECT_EQ(during.c_cc[VINTR], before.c_cc[VINTR]);
    EXPECT_EQ(during.c_cc[VQUIT], _POSIX_VDISABLE);
    EXPECT_EQ(during.c_cc[VSUSP], _POSIX_VDISABLE);
    // Until the main loop acts on them, stops and resumes wait.
    sigset_t maskDuring;
    ::sigprocmask(SIG_BLOCK, nullptr, &maskDuring);
    for (int signal : watched) EXPECT_EQ(sigismember(&maskDuring, signal), 1) << signal;
    EXPECT_FALSE(mode.settle());
  }
  termios after{};
  ::tcgetattr(terminal, &after);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  sigset_t maskAfter;
  ::sigprocmask(SIG_BLOCK, nullptr, &maskAfter);
  for (int signal : watched)
    EXPECT_EQ(sigismember(&maskAfter, signal), sigismember(&maskBefore, signal)) << signal;
  struct sigaction continueAfter {};
  ::sigaction(SIGCONT, nullptr, &continueAfter);
  EXPECT_EQ(continueAfter.sa_handler, continueBefore.sa_handler);
  ::close(terminal);
  ::close(master);
}

}  // namespace
}  // namespace lamps
