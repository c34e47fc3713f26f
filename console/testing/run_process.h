// Test support: runs a built program as a user would, with bytes on standard
// input, and collects what it writes and how it ends.
#pragma once

#include <cstddef>
#include <limits>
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
  /// How many bytes of the input went into the program's input pipe: all of
  /// them unless the program ended (or closed it) before.
  std::size_t inputSent = 0;
};

struct ProcessOptions {
  /// Address-space limit for the child (RLIMIT_AS) in bytes; 0 for none.
  std::size_t addressSpaceLimit = 0;
  /// The child is killed after this many seconds.
  int timeoutSeconds = 60;
  /// Standard output of the child goes to this file instead of a pipe when
  /// set (for instance "/dev/full"); standardOutput then stays empty.
  std::string standardOutputPath;
  /// Standard input of the child is this file instead of a pipe when set
  /// (for instance a directory); the input given is then not used.
  std::string standardInputPath;
  /// The reader closes the output pipe once it holds this many bytes, as
  /// `program | head -c N` does; standardOutput keeps those bytes.
  std::size_t stopReadingOutputAfter = std::numeric_limits<std::size_t>::max();
  /// The child starts with SIGPIPE ignored, as under some shells and launchers.
  bool sigpipeIgnored = false;
  /// The child's output pipe has O_NONBLOCK set, as some launchers hand over.
  bool nonBlockingOutput = false;
  /// The child starts with this standard stream (0, 1 or 2) closed, as a
  /// shell's `<&-`, `>&-` or `2>&-` starts it; -1 for none. POSIX only.
  int closedStream = -1;
  /// When set, the reader takes the output 4 KiB at a time and pauses this
  /// many milliseconds after each piece: a reader slower than the program.
  int slowReaderPauseMilliseconds = 0;
  /// The program is one of this machine's own (a shell, say), started as it
  /// is: a built program is started through the emulator of a cross build.
  bool hostProgram = false;
};

/// Runs `program` with `arguments` (argv[1] on), feeding `input` on standard
/// input and closing it afterwards.
ProcessResult runProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& input, const ProcessOptions& options = {});

/// The words that start the built `program` with `arguments` here: through
/// the emulator of a cross build whose tests run under one (qemu-user), so
/// that no test depends on the system starting foreign programs by itself.
/// POSIX only, as is execProgram.
std::vector<std::string> programCommand(const std::string& program,
                                        const std::vector<std::string>& arguments);

/// Replaces the calling process with the program `words[0]`, with the
/// arguments `words`; returns only when that fails.
void execCommand(const std::vector<std::string>& words);

/// execCommand(programCommand(program, arguments)).
void execProgram(const std::string& program, const std::vector<std::string>& arguments);

/// A device that takes no byte, every write failing with ENOSPC, for
/// ProcessOptions::standardOutputPath; nullptr where the system has none
/// (Linux's /dev/full, which Wine's drive Z: shows too).
const char* fullDevice();

/// Whether a child here is held to ProcessOptions::addressSpaceLimit. Found
/// out by trying: under qemu-user, for one, the limit is set without error
/// and holds nobody.
bool addressSpaceLimitIsEnforced();

/// Reads a whole file; throws std::runtime_error when it cannot.
std::string readFile(const std::string& path);

}  // namespace console::testing
