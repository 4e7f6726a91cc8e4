# The facts about this build that more than one file needs: the version, set
# once by project(VERSION) in the top CMakeLists.txt, and the program's desktop
# id. The programs read them from the generated velmo/BuildInfo.h; the AppStream
# file, the man pages and the package take them from the variables here.
# The id names the desktop entry, the icon and the AppStream file alike. The
# project has no domain of its own, so it takes the form tied to its repository.
set(VELMO_APP_ID io.github.velmo.Velmo)
set(VELMO_HOMEPAGE https://github.com/velmo/velmo)
set(VELMO_RELEASE_DATE 2026-12-24)

configure_file(${CMAKE_CURRENT_LIST_DIR}/BuildInfo.h.in ${CMAKE_BINARY_DIR}/generated/velmo/BuildInfo.h @ONLY)
include_directories(${CMAKE_BINARY_DIR}/generated)
