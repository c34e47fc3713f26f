// Test support on POSIX systems: pipes and pseudo-terminals, through the system's own calls where
// it has them (platform_features.h) and plain POSIX ones where not.
#pragma once

// winsize is in <sys/ioctl.h> on Linux, the BSDs and macOS.
#include <sys/ioctl.h>
#include <sys/types.h>

namespace console::testing {

/// A pipe whose two ends are closed on exec; throws std::runtime_error when
/// none can be made.
void openPipe(int fds[2]);

struct PseudoTerminal {
  int master = -1;
  int slave = -1;
};

/// A new pseudo-terminal, its slave end of `size` when given; throws
/// std::runtime_error when none can be had.
PseudoTerminal openPseudoTerminal(const winsize* size = nullptr);

/// Forks a child in a session of its own whose controlling terminal, and
/// standard input, output and error, are the slave end of a new
/// pseudo-terminal of `size` when given. As forkpty: returns the child's pid
/// and sets `master` in the parent, returns 0 in the child, -1 when it fails.
pid_t forkOnPseudoTerminal(int& master, const winsize* size = nullptr);

}  // namespace console::testing
