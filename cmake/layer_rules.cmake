# SPDX-License-Identifier: MIT
# The table of layers, as the checks of the layers read it: include() it from a script run
# with -P after setting RULES to a file of one rule a line, "FOLDER=ALLOWED FOLDERS" or
# "FOLDER/FILE=ALLOWED FOLDERS". It sets
#   rule_keys           every rule's FOLDER or FOLDER/FILE
#   rule_layers         the rules' folders: the layers (platform/sdl, convert/pictures, ...)
#   allowed_<KEY>       the folders rule KEY allows, a list
# and defines longest_match() and layer_of() below.
file(STRINGS "${RULES}" rule_lines)
set(rule_keys "")
set(rule_layers "")
foreach(line IN LISTS rule_lines)
  string(REGEX MATCH "^([^=]+)=(.*)$" _ "${line}")
  set(key "${CMAKE_MATCH_1}")
  string(STRIP "${CMAKE_MATCH_2}" allowed)
  string(REPLACE " " ";" allowed "${allowed}")
  set(allowed_${key} "${allowed}")
  list(APPEND rule_keys "${key}")
  # A rule for one file (programs/runica/main.cpp) is no layer of its own.
  if(NOT key MATCHES "\\.[A-Za-z0-9]+$")
    list(APPEND rule_layers "${key}")
  endif()
endforeach()

# The longest of `candidates` that is `path` itself (when `files_too`) or a folder holding it;
# empty when none is.
function(longest_match path candidates files_too out)
  set(best "")
  foreach(c IN LISTS candidates)
    string(LENGTH "${c}" c_length)
    string(LENGTH "${best}" best_length)
    if((path MATCHES "^${c}/" OR (files_too AND path STREQUAL c)) AND c_length GREATER best_length)
      set(best "${c}")
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

# The layer a file of the tree belongs to: the longest layer holding it, else platform/X for
# the platform's parts and the first component for the rest.
function(layer_of path out)
  longest_match("${path}" "${rule_layers}" FALSE f)
  if(NOT f)
    string(REGEX MATCH "^platform/[^/]+" f "${path}")
  endif()
  if(NOT f)
    string(REGEX MATCH "^[^/]+" f "${path}")
  endif()
  set(${out} "${f}" PARENT_SCOPE)
endfunction()
