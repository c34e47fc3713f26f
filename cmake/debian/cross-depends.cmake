# Read by cpack in a cross build (CPACK_PROJECT_CONFIG_FILE): the Debian
# package's Depends, worked out for the target. dpkg-shlibdeps looks for the
# libraries the programs need in the root of the cross toolchain, where
# Debian's cross packages keep the target's libraries, and names each by what
# those packages say of it: the target's package, qualified by the target's
# architecture (libc6:s390x), or else the cross package itself
# (libgcc-s1-s390x-cross). Either stands for the package of that name on a
# system of the target's architecture, the one this package is for, so the
# qualifier and the cross suffix are dropped.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(architecture ${CPACK_DEBIAN_PACKAGE_ARCHITECTURE})
if(NOT CPACK_PROJECT_DPKG_SHLIBDEPS)
  message(FATAL_ERROR "No dpkg-shlibdeps, which works out the package's dependencies: "
                      "tools/install-build-deps.sh installs it (dpkg-dev).")
endif()

# dpkg-shlibdeps works in a source package's tree: an empty debian/control
# is all it reads of one.
set(scratch ${CPACK_PROJECT_BINARY_DIR}/debian/cross-depends)
file(MAKE_DIRECTORY ${scratch}/debian)
file(TOUCH ${scratch}/debian/control)
set(arguments -O -l${CPACK_PROJECT_CROSS_LIBRARY_DIR})
foreach(program ${CPACK_PROJECT_PROGRAMS})
  list(APPEND arguments -e${program})
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_HOST_ARCH=${architecture}
                        ${CPACK_PROJECT_DPKG_SHLIBDEPS} ${arguments}
                WORKING_DIRECTORY ${scratch}
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "dpkg-shlibdeps failed on the programs for ${architecture}:\n${errors}")
endif()

# Nothing for static programs.
set(depends)
if(output MATCHES "shlibs:Depends=([^\n]*)")
  set(depends "${CMAKE_MATCH_1}")
endif()
string(REGEX REPLACE "([a-z0-9][a-z0-9.+-]*)-${architecture}-cross" "\\1" depends "${depends}")
string(REPLACE ":${architecture}" "" depends "${depends}")
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${depends}")
