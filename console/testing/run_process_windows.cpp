// runProcess on Windows: the child gets three pipes through CreateProcess,
// and a thread apiece feeds its input and drains its two outputs, so that
// none of them can fill up and stall the others.
#include <windows.h>

#include <stdexcept>
#include <string>
#include <thread>

#include "run_process.h"

namespace console::testing {

namespace {

/// Both ends of an anonymous pipe; only `child` is inherited.
struct Pipe {
  HANDLE parent = nullptr;
  HANDLE child = nullptr;
};

/// A pipe whose child end is for reading when `childReads`, else for writing.
Pipe makePipe(bool childReads) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE readEnd, writeEnd;
  if (!::CreatePipe(&readEnd, &writeEnd, &inherit, 0)) throw std::runtime_error("pipe failed");
  Pipe pipe = childReads ? Pipe{writeEnd, readEnd} : Pipe{readEnd, writeEnd};
  ::SetHandleInformation(pipe.parent, HANDLE_FLAG_INHERIT, 0);
  return pipe;
}

/// One argument quoted the way the C runtime splits a command line again:
/// backslashes are literal except in front of a quote.
std::string quoted(const std::string& argument) {
  std::string text = "\"";
  std::size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') backslashes = backslashes * 2 + 1;
    text.append(backslashes, '\\');
    backslashes = 0;
    text += c;
  }
  text.append(backslashes * 2, '\\');
  text += '"';
  return text;
}

/// Reads `from` into `sink` until its end, or until `limit` bytes, when it
/// closes the pipe early as a reader that has seen enough does. With a
/// pause, it takes 4 KiB at a time and waits that long after each piece.
void drain(HANDLE from, std::string& sink, std::size_t limit, int pauseMilliseconds) {
  char buffer[65536];
  DWORD piece = pauseMilliseconds > 0 ? 4096 : sizeof buffer;
  DWORD got;
  while (sink.size() < limit && ::ReadFile(from, buffer, piece, &got, nullptr) && got > 0) {
    sink.append(buffer, got < limit - sink.size() ? got : limit - sink.size());
    if (pauseMilliseconds > 0) ::Sleep(static_cast<DWORD>(pauseMilliseconds));
  }
  ::CloseHandle(from);
}

/// Writes `input` to `to` until the reader has taken it all or has gone,
/// counting in `sent` what it took.
void feed(HANDLE to, const std::string& input, std::size_t& sent) {
  DWORD written;
  while (sent < input.size()) {
    DWORD piece = static_cast<DWORD>(input.size() - sent < 65536 ? input.size() - sent : 65536);
    if (!::WriteFile(to, input.data() + sent, piece, &written, nullptr)) break;
    sent += written;
  }
  ::CloseHandle(to);
}

/// An existing file, opened for the child to inherit.
HANDLE openFile(const std::string& path, DWORD access) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE file = ::CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + path);
  return file;
}

}  // namespace

ProcessResult runProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& input, const ProcessOptions& options) {
  // Windows has no address-space limit, no SIGPIPE, no non-blocking pipes
  // and no closed descriptors to hand over; the tests that need them are not
  // built here.
  if (options.addressSpaceLimit != 0 || options.sigpipeIgnored || options.nonBlockingOutput ||
      options.closedStream >= 0)
    throw std::runtime_error("runProcess: option without a Windows counterpart");
  Pipe in = makePipe(true);
  Pipe out = makePipe(false);
  Pipe err = makePipe(false);
  HANDLE inputHandle = options.standardInputPath.empty()
                           ? in.child
                           : openFile(options.standardInputPath, GENERIC_READ);
  HANDLE outputHandle = options.standardOutputPath.empty()
                            ? out.child
                            : openFile(options.standardOutputPath, GENERIC_WRITE);

  std::string commandLine = quoted(program);
  for (const std::string& argument : arguments) {
    commandLine += ' ';
    commandLine += quoted(argument);
  }
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = inputHandle;
  startup.hStdOutput = outputHandle;
  startup.hStdError = err.child;
  PROCESS_INFORMATION child{};
  // Wine, on a loaded machine, now and then fails to start a process with
  // an internal error that the next attempt does not meet: a few more tries
  // keep that from failing a test of the program.
  BOOL started = FALSE;
  for (int attempt = 0; attempt < 5 && !started; ++attempt) {
    if (attempt > 0) {
      if (::GetLastError() != ERROR_INTERNAL_ERROR) break;
      ::Sleep(100);
    }
    started = ::CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0,
                               nullptr, nullptr, &startup, &child);
  }
  const DWORD error = started ? 0 : ::GetLastError();
  ::CloseHandle(in.child);
  ::CloseHandle(out.child);
  ::CloseHandle(err.child);
  if (inputHandle != in.child) ::CloseHandle(inputHandle);
  if (outputHandle != out.child) ::CloseHandle(outputHandle);
  if (!started) {
    ::CloseHandle(in.parent);
    ::CloseHandle(out.parent);
    ::CloseHandle(err.parent);
    throw std::runtime_error("cannot start " + program + ": error " + std::to_string(error));
  }
  ::CloseHandle(child.hThread);

  ProcessResult result;
  std::string fed = options.standardInputPath.empty() ? input : std::string();
  std::thread feeder(feed, in.parent, std::cref(fed), std::ref(result.inputSent));
  std::thread outputDrain(drain, out.parent, std::ref(result.standardOutput),
                          options.stopReadingOutputAfter, options.slowReaderPauseMilliseconds);
  std::thread errorDrain(drain, err.parent, std::ref(result.standardError),
                         std::numeric_limits<std::size_t>::max(), 0);
  DWORD limit = static_cast<DWORD>(options.timeoutSeconds) * 1000;
  if (::WaitForSingleObject(child.hProcess, limit) == WAIT_TIMEOUT) {
    result.timedOut = true;
    ::TerminateProcess(child.hProcess, 1);
    ::WaitForSingleObject(child.hProcess, INFINITE);
  }
  feeder.join();
  outputDrain.join();
  errorDrain.join();
  DWORD status = 0;
  ::GetExitCodeProcess(child.hProcess, &status);
  ::CloseHandle(child.hProcess);
  result.exitStatus = static_cast<int>(status);
  return result;
}

// The tests run under Wine, whose drive Z: is the host's root.
const char* fullDevice() { return "/dev/full"; }

// Windows has no address-space limit for one process.
bool addressSpaceLimitIsEnforced() { return false; }

}  // namespace console::testing
