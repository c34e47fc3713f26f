# The functions with which every folder declares its tests, fuzz targets and
# memory checks. Included before the folders, after GoogleTest is found.

# add_unit_tests(TEST_TARGET [LABELLED LABEL FILTER]): the GoogleTest cases of
# a test program for ctest. Each case is a test of its own, except for the
# Windows build: there Wine starts the whole program once, as starting it for
# every case would take most of the run (qemu-user starts a program in a few
# milliseconds). With LABELLED, the cases that the GoogleTest filter FILTER
# matches carry the ctest label LABEL, so that `ctest -L LABEL` runs them as
# a group and `ctest -LE LABEL` runs the rest.
# Every test program is built with the same definitions, the paths of the
# three programs and of the source tree, so that one precompiled GoogleTest
# header serves them all: gtest.h is then parsed once for the whole build,
# rather than for every test source or for every test program.
function(add_unit_tests target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LABELLED")
  get_property(headerOwner GLOBAL PROPERTY unitTestsPrecompiledHeader)
  if(headerOwner)
    target_precompile_headers(${target} REUSE_FROM ${headerOwner})
  else()
    target_precompile_headers(${target} PRIVATE <gtest/gtest.h>)
    set_property(GLOBAL PROPERTY unitTestsPrecompiledHeader ${target})
  endif()
  target_compile_definitions(${target} PRIVATE
    GARMENTS_PROGRAM="$<TARGET_FILE:garments>"
    PLANNER_PROGRAM="$<TARGET_FILE:planner>"
    LAMPS_PROGRAM="$<TARGET_FILE:lamps>"
    SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  add_dependencies(${target} garments planner lamps)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    # GCC 12 reports its own std::string code through a precompiled header as
    # out of bounds (a known false alarm it keeps quiet without one); the
    # sanitizer build checks the tests' bounds as they run.
    target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow)
  endif()
  if(WIN32 AND CMAKE_CROSSCOMPILING)
    add_test(NAME ${target} COMMAND ${target})
  elseif(arg_LABELLED)
    list(GET arg_LABELLED 0 label)
    list(GET arg_LABELLED 1 filter)
    gtest_discover_tests(${target} TEST_FILTER "-${filter}")
    gtest_discover_tests(${target} TEST_FILTER "${filter}" PROPERTIES LABELS ${label})
  else()
    gtest_discover_tests(${target})
  endif()
endfunction()

# add_golden_tests(PROGRAM_TARGET TESTDATA_DIR): one test per NAME.in there.
function(add_golden_tests program directory)
  if(BUILD_TESTING)
    add_test(NAME ${program}_golden
             COMMAND golden_runner $<TARGET_FILE:${program}> ${directory})
  endif()
endfunction()

# add_fuzz_target(fuzz_<program>_<what> SOURCE [GOLDEN_CASES TESTDATA_DIR]
# LIBRARIES...): under the fuzz preset a libFuzzer program; in every test
# build the same checks replayed on the seed corpus in fuzz_corpus/<what>/
# beside the source, past finds included, so that they keep holding without
# libFuzzer. A target that takes the golden cases of TESTDATA_DIR as inputs
# (console/testing/golden_case.h) replays them too; in the fuzz build its
# replay is built as well, which writes them out as seeds (tools/fuzz.sh).
function(add_fuzz_target name source)
  cmake_parse_arguments(PARSE_ARGV 2 fuzz "" "GOLDEN_CASES" "")
  string(REGEX MATCH "^fuzz_[a-z]+_(.+)$" matched ${name})
  set(corpus ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_corpus/${CMAKE_MATCH_1})
  if(BUILD_FUZZERS)
    add_executable(${name} ${source})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/console/testing)
    target_link_libraries(${name} PRIVATE ${fuzz_UNPARSED_ARGUMENTS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  endif()
  if(BUILD_TESTING OR (BUILD_FUZZERS AND fuzz_GOLDEN_CASES))
    set(replayMain fuzz_replay)
    set(golden)
    if(fuzz_GOLDEN_CASES)
      set(replayMain fuzz_replay_golden)
      set(golden --golden ${CMAKE_CURRENT_SOURCE_DIR}/${fuzz_GOLDEN_CASES})
    endif()
    add_executable(${name}_replay ${source} $<TARGET_OBJECTS:${replayMain}>)
    target_include_directories(${name}_replay PRIVATE ${PROJECT_SOURCE_DIR}/console/testing)
    target_link_libraries(${name}_replay PRIVATE ${fuzz_UNPARSED_ARGUMENTS})
  endif()
  if(BUILD_TESTING)
    add_test(NAME ${name}_corpus COMMAND ${name}_replay ${golden} ${corpus})
  endif()
endfunction()

# add_memcheck_test(NAME PROGRAM_TARGET INPUT STATUS [ARGUMENTS...]): the
# program under valgrind's memcheck with INPUT on standard input; passes when
# memcheck finds no error and no leak of any kind and the program ends with
# STATUS, and skips a statically linked program (tools/run-memcheck.sh). Only
# where valgrind is installed and the build is not sanitized.
find_program(VALGRIND valgrind)
function(add_memcheck_test name program input status)
  if(BUILD_TESTING AND VALGRIND AND NOT SANITIZED_BUILD AND NOT CMAKE_CROSSCOMPILING)
    add_test(NAME ${name}
             COMMAND ${PROJECT_SOURCE_DIR}/tools/run-memcheck.sh ${VALGRIND} ${CMAKE_READELF} ${input}
                     ${status} $<TARGET_FILE:${program}> ${ARGN})
    set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77)
  endif()
endfunction()
