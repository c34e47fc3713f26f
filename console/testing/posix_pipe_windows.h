// Test support on Windows: pipe() as POSIX names it, over the C runtime's
// _pipe, so that tests which hand a reader a pipe build unchanged. The pipe
// is binary, as a POSIX pipe is; its buffer is a Linux pipe's default size.
#pragma once

#include <fcntl.h>
#include <io.h>

inline int pipe(int fds[2]) { return _pipe(fds, 64 * 1024, _O_BINARY); }
