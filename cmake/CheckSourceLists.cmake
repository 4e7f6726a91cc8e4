# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a source of ours is named by no build file: the libraries, tests and
# benchmarks list their files by name, so a file that nobody added would not be
# built, and a test in it would never run. Each .cpp and .h must appear, by its
# path from that folder, in the CMakeLists.txt of a folder above it.
#
#   cmake -DSOURCE_DIR=<the repository> -P CheckSourceLists.cmake

cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "CheckSourceLists: give -DSOURCE_DIR=<the repository>")
endif()

# The planted sources of the layer check and the fixtures are read, not built.
set(not_built tests/layers tests/lists tests/fixtures)

set(faults 0)
foreach(top IN ITEMS src tests bench)
  file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${top}/*.cpp ${SOURCE_DIR}/${top}/*.h)
  foreach(source IN LISTS sources)
    set(skip FALSE)
    foreach(folder IN LISTS not_built)
      if(source MATCHES "^${folder}/")
        set(skip TRUE)
      endif()
    endforeach()
    if(skip)
      continue()
    endif()
    # The nearest build file above it names it, or one further up (src/ names
    # app/main.cpp, the program itself).
    get_filename_component(dir ${source} DIRECTORY)
    set(named_by "")
    while(dir AND NOT named_by)
      if(EXISTS ${SOURCE_DIR}/${dir}/CMakeLists.txt)
        file(RELATIVE_PATH named ${SOURCE_DIR}/${dir} ${SOURCE_DIR}/${source})
        file(READ ${SOURCE_DIR}/${dir}/CMakeLists.txt listing)
        string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" pattern "${named}")
        if(listing MATCHES "(^|[ \t\n(])${pattern}([ \t\n)]|$)")
          set(named_by ${dir})
        endif()
      endif()
      get_filename_component(dir ${dir} DIRECTORY)
    endwhile()
    if(NOT named_by)
      message("${source}: named in no build file; add it to the CMakeLists.txt of its folder")
      math(EXPR faults "${faults} + 1")
    endif()
  endforeach()
endforeach()

if(faults GREATER 0)
  message(FATAL_ERROR "${faults} source(s) named in no build file")
endif()
message("Every source of src, tests and bench is named in a build file")
