# SPDX-License-Identifier: GPL-3.0-or-later
# `make package`: a Debian package made by CPack from the install rules, its
# Depends worked out by dpkg-shlibdeps from the libraries the programs link.
set(CPACK_PACKAGE_NAME velmo)
set(CPACK_PACKAGE_VENDOR "Velmo developers")
# The project has no address, homepage or bug tracker of its own yet: the
# package names none.
set(CPACK_PACKAGE_CONTACT "Velmo developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "reader and study tool for The Velmoran")
set(CPACK_PACKAGE_DESCRIPTION "Velmo shows the book of scripture The Velmoran a few sections at a time and
pages through it. It finds and queries text, goes to pages, sections and
bookmarks, keeps a note on every section, exports and prints pages, and
gathers the sections on a theme for a feast. It comes with a sample book and
with velmo-book, which makes, exports and searches books from the command line.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The faces the program asks for by name (Arial for print and for the windows'
# captions) are drawn in Liberation's metric-compatible faces where it is installed.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-liberation)

include(CPack)

if(UNIX AND NOT APPLE)
  add_test(NAME test_package COMMAND ${PROJECT_SOURCE_DIR}/tests/packaging/check-package ${CMAKE_BINARY_DIR} ${PROJECT_VERSION})
  set_tests_properties(test_package PROPERTIES TIMEOUT 300 ENVIRONMENT "${VELMO_PACKAGING_TEST_ENVIRONMENT}")
endif()
