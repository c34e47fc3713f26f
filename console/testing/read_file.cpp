// readFile of run_process.h: plain C++, shared by the runner of every platform.
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "run_process.h"

namespace console::testing {

std::string readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read " + path);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

}  // namespace console::testing
