# GoogleTest built from source inside this build, for a cross toolchain that
# has no prebuilt copy (MinGW-w64, another processor's). Debian's
# libgtest-dev puts the source into /usr/src/googletest;
# GOOGLETEST_SOURCE_DIR points elsewhere if needed.
set(GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest source tree")
if(NOT EXISTS ${GOOGLETEST_SOURCE_DIR}/CMakeLists.txt)
  message(FATAL_ERROR "No GoogleTest source in ${GOOGLETEST_SOURCE_DIR} (install libgtest-dev)")
endif()
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
# Our warning flags are not GoogleTest's business: its headers are system
# headers to us, and its sources compile without warnings (GCC 12 finds
# false ones in them for 32-bit targets).
add_subdirectory(${GOOGLETEST_SOURCE_DIR} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
target_compile_options(gtest PRIVATE -w)
target_compile_options(gtest_main PRIVATE -w)
