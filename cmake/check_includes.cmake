# SPDX-License-Identifier: MIT
# cmake -DROOT=DIR -DRULES=FILE -P check_includes.cmake — fails on every #include under DIR
# that reaches a file of a layer its own layer may not include from. FILE holds one rule a
# line, "FOLDER=ALLOWED FOLDERS" or "FOLDER/FILE=ALLOWED FOLDERS" (cmake/layer_rules.cmake
# reads it); a source follows the longest rule that names it or a folder holding it, and may
# always include from its own layer. The layers are the rules' folders (platform/sdl,
# convert/pictures, ...): a file belongs to the longest of them that holds it.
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

set(top_folders app vga mouse browser platform convert programs data bench fuzz tests)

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
foreach(top IN LISTS top_folders)
  file(GLOB_RECURSE sources RELATIVE "${ROOT}" "${ROOT}/${top}/*.cpp" "${ROOT}/${top}/*.h")
  foreach(source IN LISTS sources)
    longest_match("${source}" "${rule_keys}" TRUE rule)
    if(rule STREQUAL "")
      message("${source}: no rule for its folder")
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
endforeach()

if(faults GREATER 0)
  message(FATAL_ERROR "${faults} include(s) across the layers")
endif()
message("includes: every folder keeps to its layers")
