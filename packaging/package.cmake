# The Debian package: cpack in the build directory (scripts/package builds a
# release without the tests and runs it). The programs look for the shipped
# files where they were built to be installed, so the package installs under
# the same prefix: configure with -DCMAKE_INSTALL_PREFIX=/usr for a package a
# Debian system installs.
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)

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
editor), rc_slb (the message library compiler), the message library, the
title screens and a sample configuration.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
