# The package `cpack` makes in a build tree: on Linux the Debian package
# (cmake/DebianPackage.cmake), in the Windows build a .zip
# (cmake/WindowsZip.cmake); `cpack --config CPackSourceConfig.cmake` makes a
# tarball of the sources.
set(packageName console-puzzles)

# The copyright line of LICENSE names the vendor.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]+)" _ "${licence}")
set(copyrightHolders ${CMAKE_MATCH_1})

# CPack writes every CPACK_ value into its configuration files escaped, so
# that each reads back as it stands here (the ignore patterns among them).
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_PACKAGE_NAME ${packageName})
set(CPACK_PACKAGE_VENDOR "${copyrightHolders}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "three console puzzles: dressing orders, a purchase plan, a lamp automaton")
set(CPACK_PACKAGE_DESCRIPTION
    "Three small, independent console programs, each solving one puzzle and
showing its answer as text:
garments lists every order in which a set of garments can be put on, given
which goes on before which, with a trace of the search; planner plans month
by month what to sell and what to buy until every item of a price list is
owned; lamps is a keyboard puzzle, a hidden three-state automaton to be
explored through three lamps.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\.git" "/build/" "/\\.cache/" "/compile_commands\\.json$")

if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/WindowsZip.cmake)
else()
  include(${CMAKE_CURRENT_LIST_DIR}/DebianPackage.cmake)
endif()

include(CPack)
