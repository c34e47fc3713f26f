// The few things the console programs do differently on POSIX systems and on
// Windows, behind one set of calls: each platform has a file of its own
// (platform_posix.cpp, platform_windows.cpp), and the build takes one.
#pragma once

#include <cstddef>
#include <cstdint>

namespace console::platform {

/// Makes standard input and output pass bytes unchanged (no CR LF
/// translation where the C runtime would do one). Call before any I/O.
void prepareStandardStreams();

/// Blocks until `fd` has input (or its end) to read; for a descriptor that
/// someone left non-blocking, so that a read loop waits instead of spinning.
void waitUntilReadable(int fd);

/// write(2) as on POSIX: the bytes written, or -1 and errno set; a pipe
/// whose reader has gone fails with EPIPE on every platform.
long writeSome(int fd, const void* data, std::size_t size);

/// After standard output's reader has gone: ends the program the way the
/// platform's tools end then, by SIGPIPE on POSIX. Returns whether the
/// failed write is still to be reported as any other: on POSIX only when the
/// signal could not end the program; on Windows, which has no such signal,
/// never (the program ends quietly with the error status).
bool endOnClosedPipe();

/// `bytes` of uninitialised memory at an address that is a multiple of
/// `alignment` (a power of two), marked for huge pages where the system has
/// them; nullptr when there is no memory. Free it with freeAligned.
void* allocateAligned(std::size_t bytes, std::size_t alignment);
void freeAligned(void* memory);

/// Milliseconds since the machine started, cut to 32 bits.
std::uint32_t millisecondsSinceStart();

}  // namespace console::platform
