# SPDX-License-Identifier: MIT
# cmake -DROOT=DIR -DRULES=FILE -P check_includes.cmake — fails on every #include "..."
# under DIR that reaches a folder its own folder may not include from. FILE holds one rule a
# line, "FOLDER=ALLOWED FOLDERS" or "FOLDER/FILE=ALLOWED FOLDERS"; the longest match wins,
# and a file may always include from its own folder. Includes are written from the root
# ("platform/core/display.h"); one that names no folder of the root is the file's own.
cmake_minimum_required(VERSION 3.20)
if(NOT ROOT OR NOT RULES)
  message(FATAL_ERROR "usage: cmake -DROOT=DIR -DRULES=FILE -P check_includes.cmake")
endif()

set(top_folders app vga mouse browser platform convert data bench fuzz tests)

# The folder an include or a source file belongs to: platform/X for the platform's parts,
# else the first component.
function(folder_of path out)
  string(REGEX MATCH "^platform/[^/]+" f "${path}")
  if(NOT f)
    string(REGEX MATCH "^[^/]+" f "${path}")
  endif()
  set(${out} "${f}" PARENT_SCOPE)
endfunction()

file(STRINGS "${RULES}" rule_lines)
set(keys "")
foreach(line IN LISTS rule_lines)
  string(REGEX MATCH "^([^=]+)=(.*)$" _ "${line}")
  set(key "${CMAKE_MATCH_1}")
  string(REPLACE " " ";" allowed "${CMAKE_MATCH_2}")
  set(allowed_${key} "${allowed}")
  list(APPEND keys "${key}")
endforeach()

set(faults 0)
foreach(top IN LISTS top_folders)
  file(GLOB_RECURSE sources RELATIVE "${ROOT}" "${ROOT}/${top}/*.cpp" "${ROOT}/${top}/*.h")
  foreach(source IN LISTS sources)
    # The rule: the file's own entry, else the longest folder that holds it.
    set(rule "")
    foreach(key IN LISTS keys)
      string(LENGTH "${key}" key_length)
      string(LENGTH "${rule}" rule_length)
      if((source STREQUAL key OR source MATCHES "^${key}/") AND key_length GREATER rule_length)
        set(rule "${key}")
      endif()
    endforeach()
    if(rule STREQUAL "")
      message("${source}: no rule for its folder")
      math(EXPR faults "${faults} + 1")
      continue()
    endif()
    folder_of("${source}" own)
    file(STRINGS "${ROOT}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(include IN LISTS includes)
      string(REGEX MATCH "\"([^\"]+)\"" _ "${include}")
      set(target "${CMAKE_MATCH_1}")
      string(REGEX MATCH "^[^/]+" first "${target}")
      if(NOT first IN_LIST top_folders OR NOT target MATCHES "/")
        continue()
      endif()
      folder_of("${target}" reached)
      if(NOT reached STREQUAL own AND NOT reached IN_LIST allowed_${rule})
        message("${source}: may not include ${target} (${rule} may include: ${allowed_${rule}})")
        math(EXPR faults "${faults} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults GREATER 0)
  message(FATAL_ERROR "${faults} include(s) across the layers")
endif()
message("includes: every folder keeps to its layers")
