# The Windows package: one .zip holding the program, the example (configuration, lists
# and the node file they give), the README and the licence side by side in a folder of
# their own (`cpack --preset windows-x64`, or the windows-* workflows).
install(TARGETS vantrope RUNTIME DESTINATION .)
install(FILES "${CMAKE_SOURCE_DIR}/examples/vantrope.cfg" "${CMAKE_SOURCE_DIR}/examples/nodelist.099"
              "${CMAKE_SOURCE_DIR}/examples/points.lst" "${CMAKE_SOURCE_DIR}/examples/binkd-nodes.inc"
              "${CMAKE_SOURCE_DIR}/README.md"
        DESTINATION .)
install(FILES "${CMAKE_SOURCE_DIR}/LICENSE" DESTINATION . RENAME LICENSE.txt)

set(CPACK_PACKAGE_NAME "vantrope")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_GENERATOR ZIP)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_FILE_NAME "vantrope-${PROJECT_VERSION}-${CMAKE_SYSTEM_PROCESSOR}-windows")
include(CPack)
