# Installation layout and the packages CPack makes from it: the program in bin/, the man
# page in share/man/man1/, the examples and the licence (as Debian's copyright file) in
# share/doc/vantrope/.
include(GNUInstallDirs)
configure_file("${CMAKE_SOURCE_DIR}/doc/vantrope.1.in" "${PROJECT_BINARY_DIR}/doc/vantrope.1" @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/doc/vantrope.1" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
install(FILES "${CMAKE_SOURCE_DIR}/README.md" DESTINATION "${CMAKE_INSTALL_DOCDIR}")
install(FILES "${CMAKE_SOURCE_DIR}/LICENSE" DESTINATION "${CMAKE_INSTALL_DOCDIR}" RENAME copyright)
install(DIRECTORY "${CMAKE_SOURCE_DIR}/examples/" DESTINATION "${CMAKE_INSTALL_DOCDIR}")

set(CPACK_PACKAGE_NAME "vantrope")
set(CPACK_PACKAGE_VENDOR "vantrope developers")
set(CPACK_PACKAGE_CONTACT "vantrope developers <vantrope@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "binkp node file from FidoNet nodelists and pointlists")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_GENERATOR "DEB;TGZ")
set(CPACK_DEBIAN_PACKAGE_SECTION "net")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
include(CPack)
