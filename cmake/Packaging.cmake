# Installation layout and the packages CPack makes from it: the program in bin/ (stripped
# in the packages), the man page gzipped in share/man/man1/, the examples, the README, the
# copyright file in Debian's machine-readable format and the changelog in
# share/doc/vantrope/. The .deb is what a distribution would take: lintian finds no error
# in it (tests/package/check_deb.sh).
include(GNUInstallDirs)

# -n leaves the name and time out of the gzip header, so that the same input always gives
# the same bytes; -9 is the compression Debian asks for.
find_program(VANTROPE_GZIP gzip REQUIRED)
function(vantrope_gzip source)
  add_custom_command(OUTPUT "${source}.gz"
    COMMAND "${VANTROPE_GZIP}" -9 -n -k -f "${source}"
    DEPENDS "${source}"
    VERBATIM)
endfunction()

configure_file("${CMAKE_SOURCE_DIR}/doc/vantrope.1.in" "${PROJECT_BINARY_DIR}/doc/vantrope.1" @ONLY)
vantrope_gzip("${PROJECT_BINARY_DIR}/doc/vantrope.1")

# The copyright file: the licence of LICENSE in Debian's copyright format, so that it has
# one source only.
file(READ "${CMAKE_SOURCE_DIR}/LICENSE" vantrope_license)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" vantrope_copyright_line "${vantrope_license}")
set(vantrope_copyright_holders "${CMAKE_MATCH_1}")
string(FIND "${vantrope_license}" "Permission is hereby granted" vantrope_license_start)
string(SUBSTRING "${vantrope_license}" ${vantrope_license_start} -1 vantrope_license_text)
string(STRIP "${vantrope_license_text}" vantrope_license_text)
# Every line indented by one blank, an empty line written as " .".
string(REPLACE "\n\n" "\n.\n" vantrope_license_text "${vantrope_license_text}")
string(REPLACE "\n" "\n " vantrope_license_text "${vantrope_license_text}")
file(WRITE "${PROJECT_BINARY_DIR}/doc/copyright"
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${PROJECT_NAME}
Upstream-Contact: vantrope developers <vantrope@example.org>

Files: *
Copyright: ${vantrope_copyright_holders}
License: Expat
 ${vantrope_license_text}
")

# The changelog of a package without a Debian revision: one entry for this version, dated
# by SOURCE_DATE_EPOCH where the build sets it.
string(TIMESTAMP vantrope_changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE "${PROJECT_BINARY_DIR}/doc/changelog"
"${PROJECT_NAME} (${PROJECT_VERSION}) unstable; urgency=medium

  * Release ${PROJECT_VERSION}; README.md describes what it does.

 -- vantrope developers <vantrope@example.org>  ${vantrope_changelog_date}
")
vantrope_gzip("${PROJECT_BINARY_DIR}/doc/changelog")

add_custom_target(vantrope_documents ALL
  DEPENDS "${PROJECT_BINARY_DIR}/doc/vantrope.1.gz" "${PROJECT_BINARY_DIR}/doc/changelog.gz")

install(FILES "${PROJECT_BINARY_DIR}/doc/vantrope.1.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
install(FILES "${CMAKE_SOURCE_DIR}/README.md" "${PROJECT_BINARY_DIR}/doc/copyright"
              "${PROJECT_BINARY_DIR}/doc/changelog.gz"
        DESTINATION "${CMAKE_INSTALL_DOCDIR}")
install(DIRECTORY "${CMAKE_SOURCE_DIR}/examples/" DESTINATION "${CMAKE_INSTALL_DOCDIR}")

set(CPACK_PACKAGE_NAME "vantrope")
set(CPACK_PACKAGE_VENDOR "vantrope developers")
set(CPACK_PACKAGE_CONTACT "vantrope developers <vantrope@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "binkp node file from FidoNet nodelists and pointlists")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "vantrope reads the FidoNet nodelists and pointlists named in its configuration,
keeps the nodes whose flags announce binkp over the Internet (IBN), works out
each node's Internet host and writes one line per node into a node file, from
a template, for a binkp mailer such as binkd to include.")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_GENERATOR "DEB;TGZ")
# The packages hold the program without its symbols and debug information.
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_PACKAGE_SECTION "net")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
include(CPack)
