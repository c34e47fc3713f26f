# The facilities of the system that POSIX does not promise. The code uses
# each where the system has it and a plain POSIX fallback where not, and
# reads which from the generated header platform_features.h.
# FORCE_POSIX_FALLBACKS takes every fallback on Linux too, so that the
# fallbacks are built and tested here (CI does so in the asan build).
option(FORCE_POSIX_FALLBACKS "Use the plain POSIX fallbacks, as on a system without the extras" OFF)

include(CheckCXXSymbolExists)

set(platformFacilities HAVE_DL_ITERATE_PHDR HAVE_CLOCK_BOOTTIME HAVE_PIPE2
                       HAVE_MEMFD_CREATE HAVE_FORKPTY HAVE_SIGNALFD HAVE_F_SETPIPE_SZ)
if(FORCE_POSIX_FALLBACKS OR WIN32)
  foreach(facility ${platformFacilities})
    set(${facility} OFF)
  endforeach()
else()
  # The load offset behind the report address (console/platform_posix.cpp).
  check_cxx_symbol_exists(dl_iterate_phdr link.h HAVE_DL_ITERATE_PHDR)
  # lamps' seed counts the time asleep, as an uptime does.
  check_cxx_symbol_exists(CLOCK_BOOTTIME time.h HAVE_CLOCK_BOOTTIME)
  # lamps' key wait wakes up for a pending stop signal at once through a
  # descriptor; without one it looks every few milliseconds.
  check_cxx_symbol_exists(signalfd sys/signalfd.h HAVE_SIGNALFD)
  # garments' output pipe grown, so that it waits for its reader less often.
  check_cxx_symbol_exists(F_SETPIPE_SZ fcntl.h HAVE_F_SETPIPE_SZ)
  # The tests: pipes made close-on-exec at once, files in memory for the fuzz
  # targets, and a pseudo-terminal with a process on it. forkpty is in libutil
  # with glibc before 2.34.
  check_cxx_symbol_exists(pipe2 "fcntl.h;unistd.h" HAVE_PIPE2)
  check_cxx_symbol_exists(memfd_create sys/mman.h HAVE_MEMFD_CREATE)
  find_library(UTIL_LIBRARY util)
  mark_as_advanced(UTIL_LIBRARY)
  if(UTIL_LIBRARY)
    set(CMAKE_REQUIRED_LIBRARIES ${UTIL_LIBRARY})
  endif()
  check_cxx_symbol_exists(forkpty pty.h HAVE_FORKPTY)
  unset(CMAKE_REQUIRED_LIBRARIES)
endif()

foreach(facility ${platformFacilities})
  if(${facility})
    set(${facility} 1)
  else()
    set(${facility} 0)
  endif()
endforeach()
configure_file(${CMAKE_CURRENT_LIST_DIR}/platform_features.h.in
               ${PROJECT_BINARY_DIR}/generated/platform_features.h @ONLY)
