# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a source of src/ includes around the layers: a path that climbs out
# of its folder ("../session/State.h"), a header of a layer that is not below
# its own, or one of a room of data/ that is not below its room. The build's include roots already refuse "reader/frmMain.h" in data/;
# this also catches what a relative path would sneak past them.
#
#   cmake -DSOURCE_DIR=<folder holding the layer folders> -P CheckLayers.cmake

cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "CheckLayers: give -DSOURCE_DIR=<the src folder>")
endif()

# What each layer may include besides its own folder; "velmo" is the generated
# build information, which every layer may read.
set(below_platform "")
set(below_data platform)
set(below_session data platform)
set(below_settings session data platform)
set(below_search settings session data platform)
set(below_navigation ${below_search})
set(below_output ${below_search})
set(below_feast output ${below_search})
set(below_reader search navigation output feast ${below_search})
set(below_app reader ${below_reader})
set(below_tools data platform)
set(layers platform data session settings search navigation output feast reader app tools)

# The rooms of data/: finding and the interchange formats stand on the store and
# never include each other. The store reaches up to them only where it is named
# here, each for its reason; another such include fails.
set(rooms data/store data/finding data/interchange)
set(room_below_data/store "")
set(room_below_data/finding data/store)
set(room_below_data/interchange data/store)
set(room_gates
  # The book owns its find engine and keeps the word index in the transaction
  # of each note.
  "data/store/Book.cpp>data/finding/FindEngine.h"
  "data/store/Book.cpp>data/finding/TextIndex.h"
  # The bookmarks and marks keep the word index's own tables in their transaction.
  "data/store/ReaderWork.cpp>data/finding/TextIndex.h"
  # An Access file is told from a broken book at open.
  "data/store/Book.cpp>data/interchange/JetBook.h"
  # The notes file is written and read in TSV fields.
  "data/store/Notes.cpp>data/interchange/Tsv.h"
  "data/store/ReaderWork.cpp>data/interchange/Tsv.h")

set(faults 0)
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp)
foreach(source IN LISTS sources)
  string(REGEX MATCH "^[^/]+" layer "${source}")
  if(NOT layer IN_LIST layers)
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" included "${line}")
    if(included MATCHES "(^|/)\\.\\./")
      message("${source}: #include \"${included}\" climbs out of its folder; name the layer instead")
      math(EXPR faults "${faults} + 1")
      continue()
    endif()
    if(NOT included MATCHES "/")
      continue()
    endif()
    string(REGEX MATCH "^data/[^/]+" from_room "${source}")
    string(REGEX MATCH "^data/[^/]+" to_room "${included}")
    if(from_room IN_LIST rooms AND to_room IN_LIST rooms AND NOT from_room STREQUAL to_room)
      if(NOT to_room IN_LIST room_below_${from_room} AND NOT "${source}>${included}" IN_LIST room_gates)
        message("${source}: #include \"${included}\": ${to_room} is not a room below ${from_room}")
        math(EXPR faults "${faults} + 1")
      endif()
      continue()
    endif()
    string(REGEX MATCH "^[^/]+" target "${included}")
    if(target STREQUAL layer OR target STREQUAL "velmo" OR target IN_LIST below_${layer})
      continue()
    endif()
    if(target IN_LIST layers)
      message("${source}: #include \"${included}\": ${target} is not a layer below ${layer}")
      math(EXPR faults "${faults} + 1")
    endif()
  endforeach()
endforeach()

if(faults GREATER 0)
  message(FATAL_ERROR "${faults} include(s) cross the layers")
endif()
message("Every include of ${SOURCE_DIR} keeps to the layers")
