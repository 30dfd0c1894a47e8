# The Debian package: cpack in the build directory (scripts/package builds a
# release without the tests and runs it). The programs look for the shipped
# files where they were built to be installed, so the package installs under
# the same prefix: configure with -DCMAKE_INSTALL_PREFIX=/usr for a package a
# Debian system installs.
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)

# The package's changelog. Its first entry is this release: the programs'
# version with the package's own revision after the dash (4.2.5.1-1), which
# the package takes as its release number.
set(changelog ${CMAKE_CURRENT_LIST_DIR}/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog})
file(STRINGS ${changelog} changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^${PROJECT_NAME} \\(([^ )]+)-([0-9][^ )-]*)\\) ")
  message(FATAL_ERROR "packaging/changelog: the first line names no version: ${changelog_head}")
endif()
set(changelog_version ${CMAKE_MATCH_1})
set(changelog_revision ${CMAKE_MATCH_2})
if(NOT changelog_version STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "packaging/changelog begins with version ${changelog_version}, the "
                      "programs are ${PROJECT_VERSION}: add this release's entry on top")
endif()

# The sysop's guide and the changelog, compressed as Debian installs
# documentation (gzip -9n: no name or time in the header).
set(docs)
foreach(doc "${CMAKE_SOURCE_DIR}/docs/sysop.md;sysop.md.gz" "${changelog};changelog.Debian.gz")
  list(GET doc 0 source)
  list(GET doc 1 compressed)
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/doc/${compressed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/doc
    COMMAND gzip -9 -n -c ${source} > ${CMAKE_BINARY_DIR}/doc/${compressed}
    DEPENDS ${source}
    COMMENT "Compressing ${compressed}")
  list(APPEND docs ${CMAKE_BINARY_DIR}/doc/${compressed})
endforeach()
add_custom_target(docs ALL DEPENDS ${docs})
install(FILES ${docs} DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The scripts that start the door for a board, with their READMEs, as they
# are in the source tree (the scripts executable).
install(DIRECTORY ${CMAKE_SOURCE_DIR}/contrib/ DESTINATION ${CMAKE_INSTALL_DATADIR}/ridgecard/contrib
        USE_SOURCE_PERMISSIONS)
# Synchronet runs the program its install-xtrn.ini names, by its full path:
# the installed copy names the ridge-c installed with it, under whatever
# prefix the install is given (the source's names the default prefix's).
install(CODE "
  set(ini \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/ridgecard/contrib/synchronet/install-xtrn.ini\")
  file(READ \"\${ini}\" text)
  string(REPLACE \"/usr/local/bin/ridge-c\" \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/ridge-c\" text \"\${text}\")
  file(WRITE \"\${ini}\" \"\${text}\")
")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ridgecard)
set(CPACK_PACKAGE_VENDOR "Ridgecard developers")
set(CPACK_PACKAGE_CONTACT "Ridgecard developers <ridgecard@example.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "patience tournament door for bulletin board systems")
set(CPACK_PACKAGE_DESCRIPTION
    "Ridgecard is a patience game that a bulletin board system runs as a door for
one caller at a time. Every caller gets the same deals on a day, and the
scores make a tournament of the month with day champions and standings.
The package holds the door ridge-c, rc_setup (the sysop's configuration
editor), rc_edit (the data editor of the month's records), rc_slb (the
message library compiler), rc_watch (watches a node live, with the sysop
keys), rc_league (the tool of a league of boards), the message library, the
title screens, a sample configuration, the sysop's guide and the scripts
that start the door for a board.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${changelog_revision})
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
