# Hardening of what users run: stack protector, _FORTIFY_SOURCE, position
# independent executables and full RELRO (the relocations resolved at start
# and their table made read-only, so a stray write cannot redirect a call).
# Distributions bring their own flags and leave HARDENING off.
#
# The flags go in front of CMAKE_CXX_FLAGS and CMAKE_EXE_LINKER_FLAGS, so
# that a packager's own (-static, -static-pie, -fno-PIE, ...) come after them
# and win, as the compiler and linker take the last of two that disagree.
include(CheckLinkerFlag)

# -fPIE for the libraries too, not the -fPIC that CMake's
# POSITION_INDEPENDENT_CODE gives them: -fPIC lets any of their functions be
# interposed, so calls between them are not inlined, and planner's month
# scan is slower (docs/DEVELOPING.md, Building).
set(hardeningCompileFlags "-fPIE -fstack-protector-strong")

# Level 2, not 3: the programs call no libc function that level 3 would
# check beyond level 2, yet GCC 12 compiles planner's month scan more slowly
# with it (docs/DEVELOPING.md, Benchmarks). The checks need an optimised
# build, and glibc warns without one, so an unoptimised build gets none.
if(CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
  string(APPEND hardeningCompileFlags " -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2")
endif()

# RELRO is a GNU linker's (and lld's) feature; Apple's linker knows no -z.
set(hardeningLinkFlags "-pie")
if(NOT FORCE_POSIX_FALLBACKS)
  check_linker_flag(CXX "LINKER:-z,relro,-z,now" HAVE_LINKER_RELRO)
endif()
if(HAVE_LINKER_RELRO)
  string(APPEND hardeningLinkFlags " -Wl,-z,relro,-z,now")
endif()

set(CMAKE_CXX_FLAGS "${hardeningCompileFlags} ${CMAKE_CXX_FLAGS}")
set(CMAKE_EXE_LINKER_FLAGS "${hardeningLinkFlags} ${CMAKE_EXE_LINKER_FLAGS}")
