# Hardening of what users run: stack protector, _FORTIFY_SOURCE, position
# independent executables and full RELRO (the relocations resolved at start
# and their table made read-only, so a stray write cannot redirect a call).
# Distributions bring their own flags and leave HARDENING off.
include(CheckCXXSourceCompiles)

# -fPIE for the libraries too, not the -fPIC that CMake's
# POSITION_INDEPENDENT_CODE gives them: -fPIC lets any of their functions be
# interposed, so calls between them are not inlined, and planner's month
# scan took 11 % longer (income 1 and the prices 1 to 2^23, best of 15:
# 0.167 s against 0.150 s).
add_compile_options(-fPIE -fstack-protector-strong)
add_link_options(-pie -Wl,-z,relro,-z,now)

# Level 3 checks objects whose size is known only at run time too; glibc
# offers it only to compilers with __builtin_dynamic_object_size, and it
# says so in __USE_FORTIFY_LEVEL. The checks need an optimised build, and
# glibc warns without one, so an unoptimised build gets none. The programs
# call nothing that level 3 checks beyond level 2 today, yet GCC 12 lays out
# the registers of garments' all-orders loops a little worse with it:
# `garments --all` on 10 garments into /dev/null 46.2 ms against 44.4 ms
# with level 2 (best of 21); into a pipe the difference is below the noise.
set(CMAKE_REQUIRED_FLAGS "-O2 -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=3")
check_cxx_source_compiles([[
#include <cstring>
#if !defined(__USE_FORTIFY_LEVEL) || __USE_FORTIFY_LEVEL < 3
#error no _FORTIFY_SOURCE=3 here
#endif
int main() { return 0; }
]] FORTIFY_SOURCE_3_WORKS)
unset(CMAKE_REQUIRED_FLAGS)
if(FORTIFY_SOURCE_3_WORKS)
  set(fortifyLevel 3)
else()
  set(fortifyLevel 2)
endif()
if(CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
  add_compile_options(-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=${fortifyLevel})
endif()
