// Test support: what code writes through an OutputWriter, as it reaches the
// file descriptor.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "output_writer.h"
#include "scratch_file.h"

namespace console::testing {

/// The output of run after run, each written into one scratch file that is
/// emptied before it, and read back into a string that keeps its storage:
/// what a fuzz target needs, which makes millions of runs and should not
/// open a file and grow a string for each.
class OutputCapture {
 public:
  /// The file, for a writer that the caller makes and flushes itself.
  int fd() const { return file_.fd(); }
  /// Empties the file for the next run.
  void clear() { file_.clear(); }
  /// Everything written into the file since it was emptied; valid until the
  /// next call of text() or capture().
  const std::string& text() {
    file_.readInto(text_);
    return text_;
  }
  /// Empties the file, has `write` write through an OutputWriter holding
  /// `capacity` bytes, flushes it and returns what it wrote (as text()).
  template <class Write>
  const std::string& capture(Write&& write, std::size_t capacity = OutputWriter::kDefaultCapacity) {
    clear();
    {
      OutputWriter out(fd(), capacity);
      write(out);
      out.flush();
    }
    return text();
  }

 private:
  ScratchFile file_;
  std::string text_;
};

/// Everything `write` writes through an OutputWriter holding `capacity`
/// bytes, flushed at the end.
inline std::string captureOutput(const std::function<void(OutputWriter&)>& write,
                                 std::size_t capacity = OutputWriter::kDefaultCapacity) {
  OutputCapture output;
  return output.capture(write, capacity);
}

}  // namespace console::testing
