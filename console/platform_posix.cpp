// The console layer's operating-system calls on POSIX systems. What POSIX
// does not promise is used where platform_features.h says the system has it.
#include "platform_features.h"

#if HAVE_DL_ITERATE_PHDR
#include <link.h>
#endif
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "deadline.h"
#include "platform.h"

namespace console::platform {

namespace {

/// Waits until `fd` can take more output; returns 0 or the error of poll.
int waitForRoom(int fd) {
  pollfd ready{fd, POLLOUT, 0};
  while (::poll(&ready, 1, -1) < 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

bool wouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

#if HAVE_DL_ITERATE_PHDR
struct AddressSearch {
  std::uintptr_t address;
  std::uintptr_t loadOffset = 0;
};

/// dl_iterate_phdr callback: stops at the loaded object whose segments hold
/// the address searched for, and notes where that object was loaded.
int findLoadOffset(dl_phdr_info* object, std::size_t, void* data) {
  auto* search = static_cast<AddressSearch*>(data);
  for (ElfW(Half) i = 0; i < object->dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = object->dlpi_phdr[i];
    if (segment.p_type != PT_LOAD) continue;
    std::uintptr_t start = object->dlpi_addr + segment.p_vaddr;
    if (search->address >= start && search->address - start < segment.p_memsz) {
      search->loadOffset = object->dlpi_addr;
      return 1;
    }
  }
  return 0;
}
#endif

}  // namespace

int writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t written = ::write(fd, data, size);
    if (written >= 0) {
      data += written;
      size -= static_cast<std::size_t>(written);
      continue;
    }
    if (errno == EINTR) continue;
    if (!wouldBlock(errno)) return errno;
    // A non-blocking descriptor whose reader is behind: wait for room rather
    // than fail or spin, and leave the descriptor's flags to their owner.
    if (int error = waitForRoom(fd)) return error;
  }
  return 0;
}

int ReadCalls::waitForInput(int fd, int timeoutMilliseconds) {
  pollfd request{fd, POLLIN, 0};
  return ::poll(&request, 1, timeoutMilliseconds);
}

ssize_t ReadCalls::readInput(int fd, void* buffer, std::size_t size) {
  return ::read(fd, buffer, size);
}

ReadResult readSome(int fd, char* buffer, std::size_t size, ReadCalls& calls,
                    int timeoutMilliseconds) {
  Deadline deadline(timeoutMilliseconds);
  for (;;) {
    calls.beforeWait();
    // The wait comes first also without a time limit: a blocking read could
    // not be cut short by what a reader's own wait watches for (a terminal's
    // pending stop signals), and a descriptor left non-blocking by someone
    // else then waits rather than spins.
    int ready = calls.waitForInput(fd, deadline.millisecondsLeft());
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return {0, errno};
    if (ready == 0) return {0, 0, true};
    ssize_t got = calls.readInput(fd, buffer, size);
    if (got >= 0) return {static_cast<std::size_t>(got), 0};
    if (errno != EINTR && !wouldBlock(errno)) return {0, errno};
  }
}

ReadResult readSome(int fd, char* buffer, std::size_t size) {
  ReadCalls plain;
  return readSome(fd, buffer, size, plain, -1);
}

void writeToStandardError(std::string_view text) {
  writeAll(STDERR_FILENO, text.data(), text.size());
}

bool endIfReaderHasGone(int error) {
  if (error != EPIPE) return false;
  // Reached with SIGPIPE ignored (else the kernel had already ended the
  // program): restore its default action and take it.
  ::signal(SIGPIPE, SIG_DFL);
  ::raise(SIGPIPE);
  return true;
}

std::uintptr_t linkTimeAddress(std::uintptr_t runTimeAddress) {
#if HAVE_DL_ITERATE_PHDR
  // The load offset of a position-independent program changes from run to
  // run; that of a fixed-address program is 0.
  AddressSearch search{runTimeAddress};
  ::dl_iterate_phdr(findLoadOffset, &search);
  return runTimeAddress - search.loadOffset;
#else
  // POSIX has no way to ask where the program was loaded.
  return runTimeAddress;
#endif
}

void prepareStandardStreams() {
  // POSIX descriptors never translate bytes.
}

void* allocateAligned(std::size_t bytes, std::size_t alignment) {
  void* memory = nullptr;
  if (::posix_memalign(&memory, alignment, bytes) != 0) return nullptr;
#ifdef MADV_HUGEPAGE
  // Only the whole huge pages of the block can be marked.
  ::madvise(memory, bytes - bytes % alignment, MADV_HUGEPAGE);
#endif
  return memory;
}

void freeAligned(void* memory) { std::free(memory); }

std::uint32_t millisecondsSinceStart() {
  timespec now{};
#if HAVE_CLOCK_BOOTTIME
  // Linux: the time asleep counts too, as it does for an uptime.
  ::clock_gettime(CLOCK_BOOTTIME, &now);
#else
  ::clock_gettime(CLOCK_MONOTONIC, &now);
#endif
  std::uint64_t milliseconds = static_cast<std::uint64_t>(now.tv_sec) * 1000 +
                               static_cast<std::uint64_t>(now.tv_nsec) / 1000000;
  return static_cast<std::uint32_t>(milliseconds);
}

bool isRegularFile(int fd) {
  struct stat status {};
  return ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

void growPipe([[maybe_unused]] int fd, [[maybe_unused]] std::size_t bytes) {
#if HAVE_F_SETPIPE_SZ
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISFIFO(status.st_mode)) return;
  const int held = ::fcntl(fd, F_GETPIPE_SZ);
  if (held < 0 || static_cast<std::size_t>(held) >= bytes || bytes > INT_MAX) return;
  // A refusal leaves the pipe as it was, which still works.
  ::fcntl(fd, F_SETPIPE_SZ, static_cast<int>(bytes));
#endif
}

bool isStandardError(int fd) {
  struct stat output {};
  struct stat error {};
  if (::fstat(fd, &output) != 0 || ::fstat(STDERR_FILENO, &error) != 0) return false;
  return output.st_dev == error.st_dev && output.st_ino == error.st_ino;
}

}  // namespace console::platform
