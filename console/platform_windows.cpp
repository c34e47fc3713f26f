// The platform layer on Windows (MinGW-w64's C runtime over the Win32 API).
#include <fcntl.h>
#include <io.h>
#include <malloc.h>
#include <windows.h>

#include <cerrno>

#include "platform.h"

namespace console::platform {

void prepareStandardStreams() {
  // The C runtime starts standard input and output in text mode, which turns
  // LF into CR LF on output and drops CR on input; the programs write their
  // CR LF themselves and read every kind of line end, so bytes must pass.
  _setmode(0, _O_BINARY);
  _setmode(1, _O_BINARY);
  _setmode(2, _O_BINARY);
}

void waitUntilReadable(int) {
  // Windows reads through the C runtime always block; this only keeps a
  // retry loop from spinning should one ever return EAGAIN.
  ::Sleep(1);
}

long writeSome(int fd, const void* data, std::size_t size) {
  // One call writes at most what an unsigned int counts.
  unsigned int count = size > 0x40000000 ? 0x40000000 : static_cast<unsigned int>(size);
  int written = _write(fd, data, count);
  if (written >= 0) return written;
  // The C runtime reports a pipe closed by its reader as EINVAL, as it does
  // many other faults; the system's own code, valid only right now, tells
  // them apart. Windows says ERROR_NO_DATA, Wine ERROR_PIPE_NOT_CONNECTED.
  DWORD systemError = ::GetLastError();
  if (systemError == ERROR_NO_DATA || systemError == ERROR_BROKEN_PIPE ||
      systemError == ERROR_PIPE_NOT_CONNECTED) {
    errno = EPIPE;
  }
  return -1;
}

bool endOnClosedPipe() { return false; }

void* allocateAligned(std::size_t bytes, std::size_t alignment) {
  return _aligned_malloc(bytes, alignment);
}

void freeAligned(void* memory) { _aligned_free(memory); }

std::uint32_t millisecondsSinceStart() {
  // The 32-bit tick: it wraps after 49.7 days, as the seed is cut to 32 bits
  // anyway.
  return ::GetTickCount();
}

}  // namespace console::platform
