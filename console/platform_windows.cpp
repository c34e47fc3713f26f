// The console layer's operating-system calls on Windows, through the C
// runtime of MinGW-w64 and the Win32 API.
#include <fcntl.h>
#include <io.h>
#include <malloc.h>
#include <windows.h>

#include <cerrno>
#include <climits>

#include "platform.h"

namespace console::platform {

namespace {

/// Whether the system's code of the write that has just failed says that the
/// pipe's reader has gone: ERROR_NO_DATA on Windows, ERROR_PIPE_NOT_CONNECTED
/// under Wine. The C runtime reports both as EINVAL, like many other faults.
bool pipeReaderHasGone() {
  DWORD error = ::GetLastError();
  return error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED;
}

/// What one call of the C runtime may move: its count is an unsigned int.
unsigned int pieceOf(std::size_t size) {
  return size < INT_MAX ? static_cast<unsigned int>(size) : INT_MAX;
}

}  // namespace

int writeAll(int fd, const char* data, std::size_t size) {
  // Windows descriptors always block, so there is nothing to wait for here.
  while (size > 0) {
    int written = _write(fd, data, pieceOf(size));
    if (written < 0) {
      if (errno == EINTR) continue;
      return pipeReaderHasGone() ? EPIPE : errno;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return 0;
}

ReadResult readSome(int fd, char* buffer, std::size_t size) {
  for (;;) {
    int got = _read(fd, buffer, pieceOf(size));
    if (got >= 0) return {static_cast<std::size_t>(got), 0};
    if (errno != EINTR) return {0, errno};
  }
}

void writeToStandardError(std::string_view text) { writeAll(2, text.data(), text.size()); }

bool isRegularFile(int fd) {
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  return handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_DISK;
}

void growPipe(int, std::size_t) {
  // A pipe's size is set when it is made, by whoever makes it.
}

bool isStandardError(int fd) {
  HANDLE output = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  HANDLE error = reinterpret_cast<HANDLE>(_get_osfhandle(2));
  if (output == INVALID_HANDLE_VALUE || error == INVALID_HANDLE_VALUE) return false;
  // A console program has one console: two console handles show it both.
  DWORD mode = 0;
  if (::GetConsoleMode(output, &mode) && ::GetConsoleMode(error, &mode)) return true;
  // Two handles of one pipe or file (as "2>&1" makes them): Windows 10 can
  // tell, and on older versions the function is missing, so it is looked up.
  using Compare = BOOL(WINAPI*)(HANDLE, HANDLE);
  HMODULE kernel = ::GetModuleHandleW(L"kernelbase.dll");
  if (kernel == nullptr) return false;
  auto compare = reinterpret_cast<Compare>(
      reinterpret_cast<void*>(::GetProcAddress(kernel, "CompareObjectHandles")));
  return compare != nullptr && compare(output, error);
}

bool endIfReaderHasGone(int error) {
  // Windows has no SIGPIPE: the caller ends quietly with the error status.
  return error == EPIPE;
}

void prepareStandardStreams() {
  // The C runtime starts standard input and output in text mode, which turns
  // LF into CR LF on output and drops CR on input; the programs write their
  // CR LF themselves and read every kind of line end, so bytes must pass.
  _setmode(0, _O_BINARY);
  _setmode(1, _O_BINARY);
  _setmode(2, _O_BINARY);
}

void* allocateAligned(std::size_t bytes, std::size_t alignment) {
  return _aligned_malloc(bytes, alignment);
}

void freeAligned(void* memory) { _aligned_free(memory); }

std::uint32_t millisecondsSinceStart() {
  // The 32-bit tick: it wraps after 49.7 days, as the seed is 32 bits anyway.
  return ::GetTickCount();
}

std::uintptr_t linkTimeAddress(std::uintptr_t runTimeAddress) {
  // The image's offset (its RVA) plus the base the linker chose, from the
  // image's own header.
  HMODULE image = nullptr;
  if (!::GetModuleHandleExA(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          reinterpret_cast<LPCSTR>(runTimeAddress), &image)) {
    return runTimeAddress;
  }
  auto base = reinterpret_cast<std::uintptr_t>(image);
  auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image);
  auto* nt =
      reinterpret_cast<const IMAGE_NT_HEADERS*>(base + static_cast<std::uintptr_t>(dos->e_lfanew));
  return runTimeAddress - base + static_cast<std::uintptr_t>(nt->OptionalHeader.ImageBase);
}

}  // namespace console::platform
