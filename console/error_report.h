// The one way the console programs stop on an error: an error carrying a kind
// and a message, reported on standard output in the form
//
//   An unhandled exception occurred at $0040A1B2 :
//   Kind : message
//
// followed by exit status 217. Nothing here allocates once the error exists,
// so running out of memory can be reported too.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

namespace console {

class OutputWriter;

/// The exit status of a run stopped by an UnhandledError.
constexpr int kErrorExitStatus = 217;

class UnhandledError {
 public:
  /// `kind` must outlive the error (a string literal); the message is copied,
  /// cut to what fits.
  UnhandledError(const char* kind, std::string_view message);

  const char* kind() const { return kind_; }
  std::string_view message() const { return {message_, length_}; }

 private:
  static constexpr std::size_t kMaxMessage = 320;
  const char* kind_;
  char message_[kMaxMessage];
  std::size_t length_;
};

/// Thrown when standard input cannot be read (a directory, an I/O error).
/// Carries the errno value of the failed read.
struct ReadError {
  int error;
};

/// Runs `body` and turns its outcome into an exit status: 0 after a normal
/// end; the report and 217 after an UnhandledError or exhausted memory
/// ("EOutOfMemory" / "Out of memory"; std::bad_alloc, or std::length_error
/// from a container that the address space cannot hold); a one-line message on standard error
/// ("<program>: write error: <reason>") and 217 when standard output refuses
/// the bytes; likewise "<program>: read error: <reason>" and 217 when standard
/// input cannot be read (a ReadError). Such a message starts on a line of its
/// own also when standard error is the file `out` writes to and `out` has
/// left a line unfinished. A closed pipe ends the program by SIGPIPE,
/// quietly, as it does other Unix tools. `out` is flushed before the status
/// is returned.
int runProgram(const char* programName, OutputWriter& out, const std::function<void()>& body);

}  // namespace console
