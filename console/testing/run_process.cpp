// What the runners of every platform share: plain C++. The running of a
// program is run_process_posix.cpp's or run_process_windows.cpp's.
#include "run_process.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace console::testing {

std::string readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read " + path);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

}  // namespace console::testing
