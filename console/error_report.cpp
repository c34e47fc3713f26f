#include "error_report.h"

#include <cstdint>
#include <cstring>
#include <exception>
#include <new>
#include <stdexcept>

#include "output_writer.h"
#include "platform.h"

namespace console {

UnhandledError::UnhandledError(const char* kind, std::string_view message)
    : kind_(kind), length_(message.size() < kMaxMessage ? message.size() : kMaxMessage) {
  if (length_ > 0) std::memcpy(message_, message.data(), length_);
}

namespace {

/// The address the report names: that of the routine that has the report
/// written, as the linker placed it, taken to 32 bits. Any code address of the
/// program would do; this one is at hand. It is the same on every run of one
/// build, so two runs on the same input give the same bytes.
std::uint32_t reportAddress() {
  return static_cast<std::uint32_t>(
      platform::linkTimeAddress(reinterpret_cast<std::uintptr_t>(&runProgram)));
}

void writeHex8(OutputWriter& out, std::uint32_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  char* text = out.reserve(8);
  for (int i = 7; i >= 0; --i) {
    text[i] = kDigits[value & 0xF];
    value >>= 4;
  }
  out.commit(8);
}

/// The one-line message of a failed read or write on standard error. When
/// standard error is the file `out` writes to and `out` has left a line
/// unfinished (the lamps, which wait for their key on the same line), the
/// message starts on a line of its own: a line end, as output lines end,
/// goes in front of it, on standard error.
int reportIoError(const char* programName, const OutputWriter& out, const char* what, int error) {
  char line[256];
  std::size_t length = 0;
  auto append = [&](std::string_view part) {
    std::size_t n = part.size() < sizeof line - 1 - length ? part.size() : sizeof line - 1 - length;
    std::memcpy(line + length, part.data(), n);
    length += n;
  };
  if (out.endsInsideLine() && platform::isStandardError(out.fd())) append("\r\n");
  append(programName);
  append(": ");
  append(what);
  append(" error: ");
  append(std::strerror(error));
  append("\n");
  platform::writeToStandardError({line, length});
  return kErrorExitStatus;
}

int reportWriteError(const char* programName, const OutputWriter& out, int error) {
  if (platform::endIfReaderHasGone(error)) return kErrorExitStatus;
  return reportIoError(programName, out, "write", error);
}

/// Whether `failure` is exhausted memory: an allocation that failed, or a
/// container asked to grow beyond what the address space can hold (on a
/// 32-bit system, long before memory runs out).
bool isExhaustedMemory(const std::exception& failure) {
  return dynamic_cast<const std::bad_alloc*>(&failure) != nullptr ||
         dynamic_cast<const std::length_error*>(&failure) != nullptr;
}

/// Writes the report of `error` to `out` and flushes it.
void writeErrorReport(OutputWriter& out, const UnhandledError& error) {
  out.write("An unhandled exception occurred at $");
  writeHex8(out, reportAddress());
  out.write(" :");
  out.endLine();
  out.write(error.kind());
  out.write(" : ");
  out.write(error.message());
  out.endLine();
  out.flush();
}

}  // namespace

int runProgram(const char* programName, OutputWriter& out, const std::function<void()>& body) {
  platform::prepareStandardStreams();
  try {
    try {
      body();
      out.flush();
      return 0;
    } catch (const UnhandledError& error) {
      out.flush();
      writeErrorReport(out, error);
    } catch (const std::exception& failure) {
      if (!isExhaustedMemory(failure)) throw;
      out.flush();
      writeErrorReport(out, UnhandledError("EOutOfMemory", "Out of memory"));
    } catch (const ReadError& failure) {
      out.flush();
      return reportIoError(programName, out, "read", failure.error);
    }
  } catch (const WriteError& failure) {
    return reportWriteError(programName, out, failure.error);
  }
  return kErrorExitStatus;
}

}  // namespace console
