// The platform layer on Linux and other POSIX systems.
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>

#include "platform.h"

namespace console::platform {

void prepareStandardStreams() {
  // POSIX descriptors never translate bytes.
}

void waitUntilReadable(int fd) {
  pollfd ready{fd, POLLIN, 0};
  ::poll(&ready, 1, -1);
}

long writeSome(int fd, const void* data, std::size_t size) { return ::write(fd, data, size); }

bool endOnClosedPipe() {
  ::signal(SIGPIPE, SIG_DFL);
  ::raise(SIGPIPE);
  // Still here: the signal is blocked.
  return true;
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
#ifdef CLOCK_BOOTTIME
  // Linux: the time asleep counts too, as it does for an uptime.
  ::clock_gettime(CLOCK_BOOTTIME, &now);
#else
  ::clock_gettime(CLOCK_MONOTONIC, &now);
#endif
  std::uint64_t milliseconds = static_cast<std::uint64_t>(now.tv_sec) * 1000 +
                               static_cast<std::uint64_t>(now.tv_nsec) / 1000000;
  return static_cast<std::uint32_t>(milliseconds);
}

}  // namespace console::platform
