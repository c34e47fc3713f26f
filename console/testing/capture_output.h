// Test support: what code writes through an OutputWriter, as it reaches the
// file descriptor.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "output_writer.h"
#include "scratch_file.h"

namespace console::testing {

/// Everything `write` writes through an OutputWriter holding `capacity`
/// bytes, flushed at the end, read back from a scratch file.
inline std::string captureOutput(const std::function<void(OutputWriter&)>& write,
                                 std::size_t capacity = OutputWriter::kDefaultCapacity) {
  ScratchFile file;
  {
    OutputWriter out(file.fd(), capacity);
    write(out);
    out.flush();
  }
  return file.content();
}

}  // namespace console::testing
