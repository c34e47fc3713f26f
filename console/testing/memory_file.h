// Test support: a file that no name reaches, for the scratch files of the
// tests and fuzz targets: in memory where the system can make one
// (memfd_create), else a temporary file.
#pragma once

#include "platform_features.h"

#if HAVE_MEMFD_CREATE
#include <sys/mman.h>
#endif
#include <unistd.h>

#include <cstdio>

namespace console::testing {

/// A descriptor of a new, empty file open for reading and writing, gone with
/// its last descriptor; `name` shows only in the system's tools. -1 when
/// none can be had.
inline int openNamelessFile(const char* name) {
#if HAVE_MEMFD_CREATE
  return ::memfd_create(name, 0);
#else
  (void)name;
  std::FILE* file = std::tmpfile();
  if (file == nullptr) return -1;
  const int fd = ::dup(fileno(file));
  std::fclose(file);
  return fd;
#endif
}

}  // namespace console::testing
