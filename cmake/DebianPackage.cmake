# The Debian package: `cpack` in a build tree writes
# console-puzzles_<version>-<revision>_<arch>.deb with the three programs, their
# manual pages, and the copyright and changelogs in /usr/share/doc/console-puzzles/.
# Included by cmake/Packaging.cmake, which sets what every package shares.
set(packageRevision 1)
set(PACKAGE_MAINTAINER "Console puzzles maintainers <maintainers@example.org>"
    CACHE STRING "The Debian package's maintainer, as: Name <address>")
set(debianDir ${PROJECT_SOURCE_DIR}/cmake/debian)
set(docDir ${CMAKE_INSTALL_DATAROOTDIR}/doc/${packageName})

# The copyright file in Debian's machine-readable form, made from LICENSE:
# its copyright line, and its terms indented by one blank, empty lines as " .".
string(REGEX REPLACE "^.*\n(Permission )" "\\1" licenceTerms "${licence}")
string(STRIP "${licenceTerms}" licenceTerms)
string(REPLACE "\n\n" "\n.\n" licenceTerms "${licenceTerms}")
string(REPLACE "\n" "\n " licenceTerms " ${licenceTerms}")
configure_file(${debianDir}/copyright.in ${PROJECT_BINARY_DIR}/debian/copyright @ONLY)

# The Debian changelog names the package's version; it must be this one.
file(STRINGS ${debianDir}/changelog latestEntry LIMIT_COUNT 1)
set(packageVersion ${PROJECT_VERSION}-${packageRevision})
if(NOT latestEntry MATCHES "^${packageName} \\(${packageVersion}\\) ")
  message(FATAL_ERROR "cmake/debian/changelog: the latest entry is not ${packageVersion}")
endif()
# ... and its date is the release date of CHANGELOG.md.
file(STRINGS ${debianDir}/changelog latestTrailer REGEX "^ -- " LIMIT_COUNT 1)
string(REGEX MATCH ", ([0-9][0-9]?) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) " _ "${latestTrailer}")
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND months "${CMAKE_MATCH_2}" month)
math(EXPR month "${month} + 1")
string(LENGTH "${CMAKE_MATCH_1}" dayDigits)
set(day ${CMAKE_MATCH_1})
if(dayDigits EQUAL 1)
  set(day 0${day})
endif()
if(month LESS 10)
  set(month 0${month})
endif()
if(NOT "${CMAKE_MATCH_3}-${month}-${day}" STREQUAL RELEASE_DATE)
  message(FATAL_ERROR "cmake/debian/changelog: the latest entry is not dated ${RELEASE_DATE}")
endif()

# The upstream changelog and the Debian one, compressed.
set(changelogs ${PROJECT_BINARY_DIR}/debian/changelog.gz
               ${PROJECT_BINARY_DIR}/debian/changelog.Debian.gz)
add_gzipped_file(${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_BINARY_DIR}/debian/changelog.gz)
add_gzipped_file(${debianDir}/changelog ${PROJECT_BINARY_DIR}/debian/changelog.Debian.gz)
add_custom_target(changelogs ALL DEPENDS ${changelogs})
install(FILES ${PROJECT_BINARY_DIR}/debian/copyright ${changelogs} DESTINATION ${docDir})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_CONTACT "${PACKAGE_MAINTAINER}")
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The architecture of the programs: this machine's for a native build, and
# for a cross build Debian's name of the toolchain's processor. The
# dependencies come from dpkg-shlibdeps, which CPack runs on this machine's
# libraries; for a cross build, cmake/debian/cross-depends.cmake runs it on
# the target's when cpack runs.
find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
if(CMAKE_CROSSCOMPILING)
  set(debianArchitectures "^(i.86|x86)$=i386" "^(x86_64|amd64|AMD64)$=amd64"
                          "^(aarch64|arm64)$=arm64" "^armv7=armhf" "^arm=armel" "^s390x$=s390x"
                          "^(ppc64le|powerpc64le)$=ppc64el" "^riscv64$=riscv64")
  set(packageArchitecture)
  foreach(entry ${debianArchitectures})
    string(REPLACE "=" ";" entry ${entry})
    list(GET entry 0 processorPattern)
    if(NOT packageArchitecture AND CMAKE_SYSTEM_PROCESSOR MATCHES "${processorPattern}")
      list(GET entry 1 packageArchitecture)
    endif()
  endforeach()
  if(NOT packageArchitecture)
    message(WARNING "No Debian architecture known for the processor ${CMAKE_SYSTEM_PROCESSOR}: "
                    "the package is labelled ${CMAKE_SYSTEM_PROCESSOR}")
    set(packageArchitecture ${CMAKE_SYSTEM_PROCESSOR})
  endif()
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${packageArchitecture})
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
  set(CPACK_PROJECT_CONFIG_FILE ${debianDir}/cross-depends.cmake)
  set(CPACK_PROJECT_DPKG_SHLIBDEPS ${DPKG_SHLIBDEPS})
  set(CPACK_PROJECT_BINARY_DIR ${PROJECT_BINARY_DIR})
  set(CPACK_PROJECT_CROSS_LIBRARY_DIR ${CMAKE_FIND_ROOT_PATH}/lib)
  set(CPACK_PROJECT_PROGRAMS ${PROJECT_BINARY_DIR}/bin/garments ${PROJECT_BINARY_DIR}/bin/planner
                             ${PROJECT_BINARY_DIR}/bin/lamps)
else()
  # Unset, CPack asks dpkg --print-architecture.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${packageRevision})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

# cpack, then the package unpacked with dpkg -x and its programs run there,
# through the emulator in a cross build.
if(BUILD_TESTING AND DPKG_SHLIBDEPS AND NOT SANITIZED_BUILD)
  set(packageTarget)
  if(CMAKE_CROSSCOMPILING)
    set(packageTarget ${packageArchitecture} ${CMAKE_CROSSCOMPILING_EMULATOR})
  endif()
  add_test(NAME debian_package_unpacks_and_runs
           COMMAND ${PROJECT_SOURCE_DIR}/tools/test-deb-package.sh ${PROJECT_BINARY_DIR}
                   ${packageTarget})
  # It installs the build tree as the install test does.
  set_tests_properties(debian_package_unpacks_and_runs install_puts_programs_and_manual_pages_in_place
                       PROPERTIES RESOURCE_LOCK installingTheBuildTree)
endif()
