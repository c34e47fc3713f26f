// Test support: runs a built program as a user would, with bytes on standard
// input, and collects what it writes and how it ends.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace console::testing {

struct ProcessResult {
  std::string standardOutput;
  std::string standardError;
  /// The exit status, or -1 when the program was ended by a signal.
  int exitStatus = -1;
  /// The signal that ended the program, 0 when it exited.
  int signal = 0;
  /// Set when the program ran past the time limit and was killed.
  bool timedOut = false;
};

struct ProcessOptions {
  /// Address-space limit for the child (RLIMIT_AS) in bytes; 0 for none.
  std::size_t addressSpaceLimit = 0;
  /// The child is killed after this many seconds.
  int timeoutSeconds = 60;
  /// Standard output of the child goes to this file instead of a pipe when
  /// set (for instance "/dev/full"); standardOutput then stays empty.
  std::string standardOutputPath;
};

/// Runs `program` with `arguments` (argv[1] on), feeding `input` on standard
/// input and closing it afterwards.
ProcessResult runProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& input, const ProcessOptions& options = {});

/// Reads a whole file; throws std::runtime_error when it cannot.
std::string readFile(const std::string& path);

}  // namespace console::testing
