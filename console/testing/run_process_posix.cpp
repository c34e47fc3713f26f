#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>

#include "descriptors.h"
#include "program_emulator.h"
#include "run_process.h"

namespace console::testing {

namespace {

constexpr std::size_t kSlowReadSize = 4096;

// The descriptor closes on exec, but the copy dup2 makes in runChild does not, so the program
// keeps just its standard stream.
int openOrThrow(const std::string& path, int flags) {
  int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot open " + path);
  return fd;
}

[[noreturn]] void runChild(const std::string& program, const std::vector<std::string>& arguments,
                           int inputFd, int outputFd, int errorFd, const ProcessOptions& options) {
  ::dup2(inputFd, STDIN_FILENO);
  ::dup2(outputFd, STDOUT_FILENO);
  ::dup2(errorFd, STDERR_FILENO);
  if (options.closedStream >= 0) ::close(options.closedStream);
  // An ignored signal stays ignored across exec.
  ::signal(SIGPIPE, options.sigpipeIgnored ? SIG_IGN : SIG_DFL);
  if (options.addressSpaceLimit != 0) {
    rlimit limit{options.addressSpaceLimit, options.addressSpaceLimit};
    ::setrlimit(RLIMIT_AS, &limit);
  }
  if (options.hostProgram) {
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    execCommand(words);
  } else {
    execProgram(program, arguments);
  }
  ::_exit(127);
}

// Seconds on a clock that setting the system time does not move, so deadlines hold.
double now() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void closeAndForget(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

/// The parent's side of a running child: its input to feed, its output and
/// errors to collect, as each pipe becomes ready.
class Exchange {
 public:
  Exchange(int inputFd, int outputFd, int errorFd, const std::string& input,
           const ProcessOptions& options, ProcessResult& result)
      : fds_{outputFd, errorFd, inputFd}, input_(input), options_(options), result_(result) {
    // With nothing to feed, the input pipe closes at once and gives the child end of input.
    if (input_.empty()) closeAndForget(fds_[kInput]);
  }
  ~Exchange() {
    for (int& fd : fds_) closeAndForget(fd);
  }

  // Input does not count: once both outputs are closed, unsent input no longer keeps the exchange
  // going.
  bool outputOpen() const { return fds_[kOutput] >= 0 || fds_[kError] >= 0; }

  /// Waits at most `milliseconds` and serves every pipe that is ready.
  void serve(int milliseconds) {
    pollfd ready[3];
    // poll skips negative descriptors and clears their revents, so closed pipes need no special
    // case.
    for (int i = 0; i < 3; ++i)
      ready[i] = {fds_[i], static_cast<short>(i == kInput ? POLLOUT : POLLIN), 0};
    if (::poll(ready, 3, milliseconds) < 0) {
      if (errno == EINTR) return;
      throw std::runtime_error("poll failed");
    }
    // Hangups and errors count as ready, so that the following read or write meets them and closes
    // the pipe; otherwise poll would keep returning at once.
    const short done = POLLIN | POLLOUT | POLLHUP | POLLERR;
    if ((ready[kOutput].revents & done) != 0) readOutput();
    if ((ready[kError].revents & done) != 0) collect(fds_[kError], result_.standardError, 65536);
    if ((ready[kInput].revents & done) != 0) writeInput();
  }

 private:
  // The order must match the initializer of fds_ in the constructor.
  enum { kOutput, kError, kInput };

  void readOutput() {
    std::string& output = result_.standardOutput;
    std::size_t size = options_.slowReaderPauseMilliseconds > 0 ? kSlowReadSize : 65536;
    // The cap keeps output from passing the limit: with a limit of 5000 and a slow reader, the
    // reads ask for at most 4096, then 904 bytes. Equality is therefore enough to detect the limit
    // below.
    collect(fds_[kOutput], output, std::min(size, options_.stopReadingOutputAfter - output.size()));
    if (output.size() == options_.stopReadingOutputAfter) closeAndForget(fds_[kOutput]);
    if (options_.slowReaderPauseMilliseconds > 0)
      ::usleep(static_cast<useconds_t>(options_.slowReaderPauseMilliseconds) * 1000);
  }

  /// Appends what one read of `fd` gives; closes it at its end.
  void collect(int& fd, std::string& sink, std::size_t size) {
    char buffer[65536];
    ssize_t got = ::read(fd, buffer, std::min(size, sizeof buffer));
    if (got > 0) {
      sink.append(buffer, static_cast<std::size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      closeAndForget(fd);
    }
  }

  void writeInput() {
    std::size_t& sent = result_.inputSent;
    // A partial write resumes at `sent`. The pipe is non-blocking, so a child busy writing output
    // cannot stall the parent here.
    ssize_t written = ::write(fds_[kInput], input_.data() + sent, input_.size() - sent);
    if (written > 0) sent += static_cast<std::size_t>(written);
    // A child that has gone, or closed its input, ends the feeding.
    if ((written < 0 && errno != EAGAIN && errno != EINTR) || sent == input_.size())
      closeAndForget(fds_[kInput]);
  }

  int fds_[3];
  // These references are not copies: all three objects must outlive the Exchange.
  const std::string& input_;
  const ProcessOptions& options_;
  ProcessResult& result_;
};

}  // namespace

ProcessResult runProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& input, const ProcessOptions& options) {
  // A child that stops reading early must not take the test down with it.
  ::signal(SIGPIPE, SIG_IGN);
  int in[2], out[2], err[2];
  openPipe(in);
  openPipe(out);
  openPipe(err);
  // The write end alone: the runner's read end keeps its own flags.
  if (options.nonBlockingOutput) ::fcntl(out[1], F_SETFL, O_NONBLOCK);
  int inputFd = in[0];
  if (!options.standardInputPath.empty())
    inputFd = openOrThrow(options.standardInputPath, O_RDONLY);
  int outputFd = out[1];
  if (!options.standardOutputPath.empty())
    outputFd = openOrThrow(options.standardOutputPath, O_WRONLY);
  pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) runChild(program, arguments, inputFd, outputFd, err[1], options);
  // The parent must drop its copies of the write ends, or its reads would never reach the end of
  // output.
  for (int fd : {in[0], out[1], err[1]}) ::close(fd);
  if (inputFd != in[0]) ::close(inputFd);
  if (outputFd != out[1]) ::close(outputFd);
  ::fcntl(in[1], F_SETFL, O_NONBLOCK);

  ProcessResult result;
  {
    // This block ends before waitpid, so the parent no longer holds its pipe ends while it waits.
    Exchange exchange(in[1], out[0], err[0], input, options, result);
    double deadline = now() + options.timeoutSeconds;
    while (exchange.outputOpen()) {
      double left = deadline - now();
      if (left <= 0) {
        result.timedOut = true;
        ::kill(child, SIGKILL);
        break;
      }
      // The cast rounds down; the added millisecond keeps a remainder such as 0.0004 s from
      // becoming a zero timeout and a busy loop.
      exchange.serve(static_cast<int>(left * 1000) + 1);
    }
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // Just one of the two applies: a child killed at the deadline has signal SIGKILL and keeps
  // exitStatus -1.
  if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

std::vector<std::string> programCommand(const std::string& program,
                                        const std::vector<std::string>& arguments) {
  std::vector<std::string> words{PROGRAM_EMULATOR_WORDS};
  words.push_back(program);
  words.insert(words.end(), arguments.begin(), arguments.end());
  return words;
}

void execCommand(const std::vector<std::string>& words) {
  std::vector<char*> argv;
  // The pointers reach into `words`, which must stay alive until the exec. execv searches no PATH,
  // so the first word must be a path.
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  ::execv(argv[0], argv.data());
}

void execProgram(const std::string& program, const std::vector<std::string>& arguments) {
  execCommand(programCommand(program, arguments));
}

const char* fullDevice() {
  static const char* const device = ::access("/dev/full", W_OK) == 0 ? "/dev/full" : nullptr;
  return device;
}

bool addressSpaceLimitIsEnforced() {
  static const bool enforced = [] {
    // The child limits itself to 64 MiB and asks for 256 MiB: exit status 0 means the allocation
    // was refused. Forking keeps the limit off the test process, and the static keeps the answer
    // for later calls.
    constexpr std::size_t kLimit = std::size_t{64} << 20;
    pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
      rlimit limit{kLimit, kLimit};
      if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(1);
      // Through a volatile pointer, so that the compiler cannot drop the
      // allocation as unused.
      void* (*volatile allocate)(std::size_t) = std::malloc;
      ::_exit(allocate(4 * kLimit) == nullptr ? 0 : 1);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }();
  return enforced;
}

}  // namespace console::testing
