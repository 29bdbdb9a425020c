# SPDX-License-Identifier: MIT
# cmake -DROOT=DIR -DRULES=FILE -P check_includes.cmake — fails on every #include under DIR
# that reaches a file of a layer its own layer may not include from, and on every file of
# code in a folder that no rule names. FILE holds one rule a line, "FOLDER=ALLOWED FOLDERS"
# or "FOLDER/FILE=ALLOWED FOLDERS" (cmake/layer_rules.cmake reads it); a source follows the
# longest rule that names it or a folder holding it, and may always include from its own
# layer. The layers are the rules' folders (platform/sdl, convert/pictures, ...): a file
# belongs to the longest of them that holds it.
#
# An include is resolved as the compiler would find it in the tree: "..." against the
# including file's folder, then the root; <...> against the root. "../app/x.h", "./app/x.h"
# and <app/x.h> are all the file app/x.h. An include that names no file of the tree is a
# system or library header and is not checked, except one written from the root that names
# a folder of the root ("app/missing.h"), which is checked as written.
cmake_minimum_required(VERSION 3.20)
if(NOT ROOT OR NOT RULES)
  message(FATAL_ERROR "usage: cmake -DROOT=DIR -DRULES=FILE -P check_includes.cmake")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/layer_rules.cmake)

# Every file of code under the root (.cpp, .h, .c), whatever its folder: the folders are
# found, not listed, so that a new one is checked too. Build folders (build* at the root),
# hidden ones (.git) and node_modules are no part of the tree. `top_folders` are the root's
# folders that hold code.
file(GLOB root_entries LIST_DIRECTORIES true RELATIVE "${ROOT}" "${ROOT}/*")
set(sources "")
set(top_folders "")
foreach(entry IN LISTS root_entries)
  if(entry MATCHES "^(build|\\.)" OR entry STREQUAL "node_modules")
    continue()
  endif()
  if(IS_DIRECTORY "${ROOT}/${entry}")
    file(GLOB_RECURSE found RELATIVE "${ROOT}" "${ROOT}/${entry}/*.cpp" "${ROOT}/${entry}/*.h" "${ROOT}/${entry}/*.c")
    list(FILTER found EXCLUDE REGEX "/(node_modules|\\.[^/]*)/")
    if(found)
      list(APPEND top_folders "${entry}")
      list(APPEND sources ${found})
    endif()
  elseif(entry MATCHES "\\.(cpp|h|c)$")
    list(APPEND sources "${entry}")
  endif()
endforeach()

# The file of the tree that `written` (as "..." when `quoted`, else <...>) in `source`
# names, relative to the root; empty for one outside the tree.
function(resolve source written quoted out)
  set(${out} "" PARENT_SCOPE)
  set(candidates "${written}")
  if(quoted)
    get_filename_component(dir "${source}" DIRECTORY)
    set(candidates "${dir}/${written}" "${written}")
  endif()
  foreach(candidate IN LISTS candidates)
    cmake_path(SET normal NORMALIZE "${candidate}")
    if(IS_ABSOLUTE "${normal}" OR normal MATCHES "^\\.\\.(/|$)")
      continue()
    endif()
    if(EXISTS "${ROOT}/${normal}" AND NOT IS_DIRECTORY "${ROOT}/${normal}")
      set(${out} "${normal}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  cmake_path(SET normal NORMALIZE "${written}")
  string(REGEX MATCH "^[^/]+" first "${normal}")
  if(first IN_LIST top_folders AND normal MATCHES "/")
    set(${out} "${normal}" PARENT_SCOPE)
  endif()
endfunction()

set(faults 0)
foreach(source IN LISTS sources)
  longest_match("${source}" "${rule_keys}" TRUE rule)
  if(rule STREQUAL "")
    get_filename_component(folder "${source}" DIRECTORY)
    if(folder STREQUAL "")
      set(folder "the root")
    endif()
    message("${source}: no row for its folder ${folder} in the table of layers (RUNICA_INCLUDE_RULES)")
    math(EXPR faults "${faults} + 1")
    continue()
  endif()
  layer_of("${source}" own)
  set(may "${allowed_${rule}}")
  if(may STREQUAL "")
    set(may "its own folder only")
  else()
    string(REPLACE ";" " " may "${may}")
  endif()
  file(STRINGS "${ROOT}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(include IN LISTS includes)
    string(REGEX MATCH "include[ \t]*([<\"])([^>\"]+)[>\"]" _ "${include}")
    set(written "${CMAKE_MATCH_2}")
    if(CMAKE_MATCH_1 STREQUAL "\"")
      set(quoted TRUE)
      set(shown "\"${written}\"")
    else()
      set(quoted FALSE)
      set(shown "<${written}>")
    endif()
    resolve("${source}" "${written}" ${quoted} target)
    if(target STREQUAL "")
      continue()
    endif()
    layer_of("${target}" reached)
    if(NOT reached STREQUAL own AND NOT reached IN_LIST allowed_${rule})
      set(as "")
      if(NOT shown STREQUAL "\"${target}\"")
        set(as ", written ${shown}")
      endif()
      message("${source}: may not include ${target}${as} (${rule} may include: ${may})")
      math(EXPR faults "${faults} + 1")
    endif()
  endforeach()
endforeach()

if(faults GREATER 0)
  message(FATAL_ERROR "${faults} refused: includes across the layers, or files in a folder without a row")
endif()
message("includes: every folder keeps to its layers")
