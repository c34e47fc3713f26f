# The Windows download: `cpack` in the Windows build writes
# console-puzzles-<version>-win64.zip, one folder with the three programs, a
# README for Windows users, the manual pages as text, the examples and the
# licence: what `cmake --install` puts in its prefix there. The texts have
# CR LF line ends, as Windows' editors expect. Included by
# cmake/Packaging.cmake, which sets what every package shares.
set(CPACK_GENERATOR ZIP)
set(windowsDir ${PROJECT_SOURCE_DIR}/cmake/windows)
set(windowsTexts ${PROJECT_BINARY_DIR}/windows)

configure_file(${windowsDir}/README.txt.in ${windowsTexts}/README.txt @ONLY NEWLINE_STYLE CRLF)
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${windowsTexts}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)

# The manual pages, rendered by groff from the same pages as on Linux, as
# plain UTF-8 text (no bold or underlining by overstriking).
if(NOT GROFF)
  message(FATAL_ERROR "No groff, which renders the manual pages for the .zip: "
                      "tools/install-build-deps.sh --windows installs it.")
endif()
set(pageTexts)
foreach(page ${manPages})
  get_filename_component(program ${page} NAME_WE)
  set(pageText ${windowsTexts}/${program}.txt)
  add_custom_command(OUTPUT ${pageText}
                     COMMAND ${GROFF} -man -Tutf8 -P-cbou ${page} > ${pageText}.unix
                     COMMAND ${CMAKE_COMMAND} -DINPUT=${pageText}.unix -DOUTPUT=${pageText}
                             -P ${windowsDir}/windows-text.cmake
                     DEPENDS ${page} ${windowsDir}/windows-text.cmake)
  list(APPEND pageTexts ${pageText})
endforeach()
add_custom_target(windows_manual_pages ALL DEPENDS ${pageTexts})

install(FILES ${windowsTexts}/README.txt ${windowsTexts}/LICENSE.txt ${pageTexts} DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/garments/examples/socks_and_shoes.txt
              ${PROJECT_SOURCE_DIR}/planner/examples/budget.in
              ${PROJECT_SOURCE_DIR}/lamps/testdata/worked_example.keys
        DESTINATION examples)

# cpack, then the .zip unpacked and the examples of its README run there
# under Wine.
if(BUILD_TESTING AND CMAKE_CROSSCOMPILING_EMULATOR)
  add_test(NAME windows_zip_unpacks_and_runs
           COMMAND ${PROJECT_SOURCE_DIR}/tools/test-windows-zip.sh ${PROJECT_BINARY_DIR}
                   ${CMAKE_CROSSCOMPILING_EMULATOR})
  set_tests_properties(windows_zip_unpacks_and_runs install_puts_programs_and_manual_pages_in_place
                       PROPERTIES RESOURCE_LOCK installingTheBuildTree)
endif()
