// Test support: a file descriptor from which given bytes can be read.
#pragma once

#include <unistd.h>

#include <stdexcept>
#include <string>
#include <thread>

namespace console::testing {

/// Read end of a pipe that delivers `content` and then the end of input.
/// A thread writes, so content larger than the pipe buffer works too.
class TestPipe {
 public:
  explicit TestPipe(std::string content) {
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
    readFd_ = fds[0];
    writer_ = std::thread([fd = fds[1], content = std::move(content)] {
      std::size_t sent = 0;
      while (sent < content.size()) {
        ssize_t n = ::write(fd, content.data() + sent, content.size() - sent);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
      }
      ::close(fd);
    });
  }
  ~TestPipe() {
    ::close(readFd_);
    writer_.join();
  }
  int fd() const { return readFd_; }

 private:
  int readFd_;
  std::thread writer_;
};

}  // namespace console::testing
