#include "run_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace console::testing {

namespace {

void makePipe(int fds[2]) {
  if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
}

[[noreturn]] void runChild(const std::string& program, const std::vector<std::string>& arguments,
                           int inputFd, int outputFd, int errorFd, const ProcessOptions& options) {
  ::dup2(inputFd, STDIN_FILENO);
  ::dup2(outputFd, STDOUT_FILENO);
  ::dup2(errorFd, STDERR_FILENO);
  ::signal(SIGPIPE, SIG_DFL);
  if (options.addressSpaceLimit != 0) {
    rlimit limit{options.addressSpaceLimit, options.addressSpaceLimit};
    ::setrlimit(RLIMIT_AS, &limit);
  }
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  ::execv(program.c_str(), argv.data());
  ::_exit(127);
}

double now() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

}  // namespace

ProcessResult runProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& input, const ProcessOptions& options) {
  // A child that stops reading early must not take the test down with it.
  ::signal(SIGPIPE, SIG_IGN);
  int in[2], out[2], err[2];
  makePipe(in);
  makePipe(out);
  makePipe(err);
  int outputFd = out[1];
  if (!options.standardOutputPath.empty()) {
    outputFd = ::open(options.standardOutputPath.c_str(), O_WRONLY | O_CLOEXEC);
    if (outputFd < 0) throw std::runtime_error("cannot open " + options.standardOutputPath);
  }
  pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) runChild(program, arguments, in[0], outputFd, err[1], options);
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  if (outputFd != out[1]) ::close(outputFd);
  ::fcntl(in[1], F_SETFL, O_NONBLOCK);

  ProcessResult result;
  std::size_t inputSent = 0;
  int inputFd = in[1];
  if (input.empty()) {
    ::close(inputFd);
    inputFd = -1;
  }
  int readFds[2] = {out[0], err[0]};
  std::string* sinks[2] = {&result.standardOutput, &result.standardError};
  double deadline = now() + options.timeoutSeconds;
  char buffer[65536];
  while (readFds[0] >= 0 || readFds[1] >= 0) {
    pollfd fds[3];
    int count = 0;
    for (int fd : readFds) fds[count++] = {fd, POLLIN, 0};
    fds[count++] = {inputFd, POLLOUT, 0};
    double left = deadline - now();
    if (left <= 0) {
      result.timedOut = true;
      ::kill(child, SIGKILL);
      break;
    }
    int ready = ::poll(fds, static_cast<nfds_t>(count), static_cast<int>(left * 1000) + 1);
    if (ready < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      if (readFds[i] < 0 || (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
      ssize_t got = ::read(readFds[i], buffer, sizeof buffer);
      if (got > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        ::close(readFds[i]);
        readFds[i] = -1;
      }
    }
    if (inputFd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
      ssize_t sent = ::write(inputFd, input.data() + inputSent, input.size() - inputSent);
      if (sent > 0) inputSent += static_cast<std::size_t>(sent);
      if ((sent < 0 && errno != EAGAIN && errno != EINTR) || inputSent == input.size()) {
        ::close(inputFd);
        inputFd = -1;
      }
    }
  }
  for (int fd : readFds)
    if (fd >= 0) ::close(fd);
  if (inputFd >= 0) ::close(inputFd);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

std::string readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read " + path);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

}  // namespace console::testing
