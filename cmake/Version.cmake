# SPDX-License-Identifier: GPL-3.0-or-later
# The facts about this build that more than one file needs: the version, set
# once by project(VERSION) in the top CMakeLists.txt, and the program's desktop
# id. The programs read them from the generated velmo/BuildInfo.h; the AppStream
# file, the man pages and the package take them from the variables here.
include(GNUInstallDirs)

# The id names the desktop entry, the icon and the AppStream file alike. The
# project has no domain of its own, so it takes the form tied to its repository.
set(VELMO_APP_ID io.github.velmo.Velmo)
set(VELMO_RELEASE_DATE 2026-12-24)

# The installed sample lies at this path from the program's folder, so an install
# moved elsewhere as a whole (DESTDIR, a package unpacked into another root)
# still finds it.
set(VELMO_SAMPLE_BOOK_DIR ${CMAKE_INSTALL_DATADIR}/velmo)
file(RELATIVE_PATH VELMO_SAMPLE_BOOK_FROM_PROGRAM /${CMAKE_INSTALL_BINDIR} /${VELMO_SAMPLE_BOOK_DIR}/velmo.mdb)

configure_file(${CMAKE_CURRENT_LIST_DIR}/BuildInfo.h.in ${CMAKE_BINARY_DIR}/generated/velmo/BuildInfo.h @ONLY)
include_directories(${CMAKE_BINARY_DIR}/generated)
