# SPDX-License-Identifier: GPL-3.0-or-later
# How Velmo is installed: the two programs, and on a freedesktop system (Linux,
# the BSDs) the desktop entry, the icon, the AppStream file, the man pages and the
# sample book, under the GNU folders of the prefix.
include(GNUInstallDirs)

# A windowed program everywhere: no console window on Windows, an application
# bundle on macOS.
set_target_properties(velmo PROPERTIES
  WIN32_EXECUTABLE ON
  MACOSX_BUNDLE ON
  MACOSX_BUNDLE_GUI_IDENTIFIER ${VELMO_APP_ID}
  MACOSX_BUNDLE_BUNDLE_NAME Velmo
  MACOSX_BUNDLE_BUNDLE_VERSION ${PROJECT_VERSION}
  MACOSX_BUNDLE_SHORT_VERSION_STRING ${PROJECT_VERSION})

install(TARGETS velmo velmo-book
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  BUNDLE DESTINATION .)

if(NOT UNIX OR APPLE)
  return()
endif()

set(VELMO_DIST ${PROJECT_SOURCE_DIR}/dist)
set(VELMO_DIST_OUT ${CMAKE_BINARY_DIR}/dist)

install(FILES ${VELMO_DIST}/${VELMO_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${VELMO_DIST}/${VELMO_APP_ID}.metainfo.xml.in ${VELMO_DIST_OUT}/${VELMO_APP_ID}.metainfo.xml @ONLY)
install(FILES ${VELMO_DIST_OUT}/${VELMO_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The licence in the form Debian reads it (the full text is LICENSE in the tree).
install(FILES ${VELMO_DIST}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The icon is drawn once, as SVG; the sizes a desktop asks for are rendered from it.
set(VELMO_ICON ${VELMO_DIST}/${VELMO_APP_ID}.svg)
install(FILES ${VELMO_ICON} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
set(VELMO_ICON_PNGS)
foreach(size IN ITEMS 16 22 24 32 48 64 128 256)
  set(png ${VELMO_DIST_OUT}/icons/${size}x${size}/${VELMO_APP_ID}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VELMO_DIST_OUT}/icons/${size}x${size}
    COMMAND ${RSVG_CONVERT} --width ${size} --height ${size} --output ${png} ${VELMO_ICON}
    DEPENDS ${VELMO_ICON}
    COMMENT "Rendering the ${size} px icon"
    VERBATIM)
  list(APPEND VELMO_ICON_PNGS ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# Man pages are installed compressed, as Debian and most others keep them; -n
# leaves the time out, so the same page gives the same bytes.
find_program(GZIP gzip REQUIRED)
set(VELMO_MAN_PAGES)
foreach(page IN ITEMS velmo velmo-book)
  configure_file(${PROJECT_SOURCE_DIR}/man/${page}.1.in ${VELMO_DIST_OUT}/man/${page}.1 @ONLY)
  set(gz ${VELMO_DIST_OUT}/man/${page}.1.gz)
  add_custom_command(OUTPUT ${gz}
    COMMAND ${GZIP} -9 -n -k -f ${VELMO_DIST_OUT}/man/${page}.1
    DEPENDS ${VELMO_DIST_OUT}/man/${page}.1
    VERBATIM)
  list(APPEND VELMO_MAN_PAGES ${gz})
  install(FILES ${gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

# The sample book, made from Debian's King James Version (bible-kjv) by the
# same script as `make run` uses, apart from the copy that `make run` opens (and
# the reader may have written notes into). Readers cannot write it where it is
# installed; they copy it into their own data folder to keep notes.
set(VELMO_SAMPLE_BOOK ${VELMO_DIST_OUT}/velmo.mdb)
find_program(BIBLE bible)
if(BIBLE)
  add_custom_command(OUTPUT ${VELMO_SAMPLE_BOOK}
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/make-sample-book $<TARGET_FILE:velmo-book> ${VELMO_SAMPLE_BOOK}
    DEPENDS velmo-book ${PROJECT_SOURCE_DIR}/scripts/make-sample-book
    COMMENT "Making the sample book"
    VERBATIM)
  install(FILES ${VELMO_SAMPLE_BOOK} DESTINATION ${VELMO_SAMPLE_BOOK_DIR})
else()
  message(STATUS "The sample book is left out: the bible program (Debian package bible-kjv) is missing")
  unset(VELMO_SAMPLE_BOOK)
endif()

add_custom_target(velmo_desktop_files ALL DEPENDS ${VELMO_ICON_PNGS} ${VELMO_MAN_PAGES} ${VELMO_SAMPLE_BOOK})

# The tests' own home, as for every other test: nothing may touch the real one.
set(VELMO_PACKAGING_TEST_HOME ${CMAKE_BINARY_DIR}/tests/home-packaging)
set(VELMO_PACKAGING_TEST_ENVIRONMENT
  HOME=${VELMO_PACKAGING_TEST_HOME}
  XDG_CONFIG_HOME=${VELMO_PACKAGING_TEST_HOME}/.config
  XDG_DATA_HOME=${VELMO_PACKAGING_TEST_HOME}/.local/share
  XDG_CACHE_HOME=${VELMO_PACKAGING_TEST_HOME}/.cache)
add_test(NAME test_install COMMAND ${PROJECT_SOURCE_DIR}/tests/packaging/check-install ${CMAKE_BINARY_DIR} ${PROJECT_VERSION})
set_tests_properties(test_install PROPERTIES TIMEOUT 120 ENVIRONMENT "${VELMO_PACKAGING_TEST_ENVIRONMENT}")
