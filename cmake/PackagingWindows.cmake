# The Windows package: one .zip holding the program, the example (configuration, lists
# and the node file they give), the README and the licence side by side in a folder of
# their own (`cpack --preset windows-x64`, or the windows-* workflows).
# The text files a sysop opens in Notepad get CR LF line ends; the README begins with its
# Windows part (doc/README-windows.md). They are made again whenever a source changes.
set(vantrope_windows_text "${PROJECT_BINARY_DIR}/windows-package")
function(vantrope_crlf_file output)
  set(text "")
  foreach(input IN LISTS ARGN)
    file(READ "${input}" part)
    string(APPEND text "${part}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${input}")
  endforeach()
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE "${vantrope_windows_text}/${output}" "${text}")
endfunction()
vantrope_crlf_file(README.md "${CMAKE_SOURCE_DIR}/doc/README-windows.md" "${CMAKE_SOURCE_DIR}/README.md")
vantrope_crlf_file(vantrope.cfg "${CMAKE_SOURCE_DIR}/examples/vantrope.cfg")
vantrope_crlf_file(LICENSE.txt "${CMAKE_SOURCE_DIR}/LICENSE")

install(TARGETS vantrope RUNTIME DESTINATION .)
install(FILES "${vantrope_windows_text}/vantrope.cfg" "${CMAKE_SOURCE_DIR}/examples/nodelist.099"
              "${CMAKE_SOURCE_DIR}/examples/points.lst" "${CMAKE_SOURCE_DIR}/examples/binkd-nodes.inc"
              "${vantrope_windows_text}/README.md" "${vantrope_windows_text}/LICENSE.txt"
        DESTINATION .)

set(CPACK_PACKAGE_NAME "vantrope")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_GENERATOR ZIP)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_FILE_NAME "vantrope-${PROJECT_VERSION}-${CMAKE_SYSTEM_PROCESSOR}-windows")
include(CPack)
