// The operating-system calls of the console layer, all in one place: the rest
// of console/ is plain C++. platform_posix.cpp defines them for Unix,
// platform_windows.cpp for Windows; the build takes one of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#ifndef _WIN32
#include <sys/types.h>
#endif

namespace console::platform {

/// Hands all `size` bytes at `data` to `fd`. Waits while the descriptor cannot
/// take more, also when it is non-blocking (some launchers hand one over);
/// the descriptor's flags stay as they are. Returns 0, or the error number of
/// the write that failed.
int writeAll(int fd, const char* data, std::size_t size);

struct ReadResult {
  /// Bytes read; 0 at the end of input.
  std::size_t count = 0;
  /// The error number of a failed read, 0 when the read succeeded.
  int error = 0;
  /// No input came within the time given (POSIX, the timed readSome).
  bool timedOut = false;
};

/// Reads at most `size` bytes from `fd`, waiting until there is input or its
/// end, also on a non-blocking descriptor.
ReadResult readSome(int fd, char* buffer, std::size_t size);

#ifndef _WIN32
/// The calls through which the timed readSome waits and reads: poll() and
/// read() of the descriptor, unless a reader with calls of its own (a
/// terminal's, under the signal mask its settings allow) overrides them.
/// POSIX only: on Windows a console is read through its key events, and
/// pipes and files never make a reader wait for nothing.
class ReadCalls {
 public:
  virtual ~ReadCalls() = default;
  /// Runs before every wait, also when a signal has cut the last one short.
  virtual void beforeWait() {}
  /// As poll() of `fd` for input, up to `timeoutMilliseconds` (negative:
  /// without limit): 1 when it can be read, 0 on the timeout, -1 with errno.
  virtual int waitForInput(int fd, int timeoutMilliseconds);
  /// As read().
  virtual ssize_t readInput(int fd, void* buffer, std::size_t size);
};

/// The one read loop: waits for input through `calls` (at most
/// `timeoutMilliseconds` in all, negative: without limit), then reads at
/// most `size` bytes; a wait or read that a signal cuts short (EINTR), or a
/// read that would block, starts over with beforeWait() and the time left.
/// The untimed readSome is this loop with the plain calls.
ReadResult readSome(int fd, char* buffer, std::size_t size, ReadCalls& calls,
                    int timeoutMilliseconds);
#endif

/// Writes `text` to standard error as far as it goes; a failure is ignored,
/// since there is nowhere left to report it.
void writeToStandardError(std::string_view text);

/// Whether `fd` is open on the same file as standard error: the same device
/// and inode (one terminal, or one pipe as after "2>&1"). False when either
/// cannot be told.
bool isStandardError(int fd);

/// Whether `fd` is open on a regular file (false when it cannot be told).
bool isRegularFile(int fd);

/// When `fd` is open on a pipe that holds fewer than `bytes`, asks the
/// system to let it hold `bytes`: a writer that runs ahead of its reader then
/// waits for it less often. Does nothing where the system has no such
/// request, or refuses it (beyond its limit for a pipe, or for the user).
void growPipe(int fd, std::size_t bytes);

/// When `error`, of a failed write, says that the reader of the output has
/// gone away, ends the program the way Unix tools end then: by SIGPIPE,
/// quietly. Where that cannot end it (on Windows, which has no SIGPIPE, or
/// with the signal blocked) returns true, and the caller ends quietly with the
/// error status. Returns false for any other error.
bool endIfReaderHasGone(int error);

/// Makes standard input and output pass bytes unchanged (no CR LF
/// translation where the C runtime would do one). Call before any I/O.
void prepareStandardStreams();

/// `bytes` of uninitialised memory at an address that is a multiple of
/// `alignment` (a power of two), marked for huge pages where the system has
/// them; nullptr when there is no memory. Free it with freeAligned.
void* allocateAligned(std::size_t bytes, std::size_t alignment);
void freeAligned(void* memory);

/// Milliseconds since the machine started, cut to 32 bits.
std::uint32_t millisecondsSinceStart();

/// `runTimeAddress`, a code address of this program, as the linker laid it
/// out: less the offset at which the program was loaded, so that it is the
/// same on every run of one build despite address-space randomisation. On a
/// system that cannot tell the load offset (platform_features.h), the
/// run-time address itself.
std::uintptr_t linkTimeAddress(std::uintptr_t runTimeAddress);

}  // namespace console::platform
