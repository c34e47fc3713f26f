// The least a program can do to write N bytes: one 64 KiB buffer, written
// again and again to standard output. The benchmark of garments compares
// the cost of moving its output with this. Usage: garments_write_bytes N
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s BYTES\n", argv[0]);
    return 2;
  }
  unsigned long long left = std::strtoull(argv[1], nullptr, 10);
  static char buffer[64 * 1024];
  std::memset(buffer, 'x', sizeof buffer);
  while (left > 0) {
    const std::size_t size = left < sizeof buffer ? static_cast<std::size_t>(left) : sizeof buffer;
    std::size_t done = 0;
    while (done < size) {
      const ssize_t written = ::write(1, buffer + done, size - done);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) {
        std::perror("write");
        return 1;
      }
      done += static_cast<std::size_t>(written);
    }
    left -= size;
  }
  return 0;
}
