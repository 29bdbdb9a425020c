# SPDX-License-Identifier: MIT
# cmake -DROOT=DIR -DRULES=FILE -DOBJECTS=FILE -DNM=nm -DCXXFILT=c++filt -P check_links.cmake
# — fails on every call from a layer's archive to a function or variable that only a layer
# it may not call, or a program, defines: a call across the layers that a hand-written
# declaration makes without an include, which the include check cannot see and the linker
# accepts. The layers each layer may call are those it may include from (RULES, as the
# include check reads it: cmake/layer_rules.cmake); its own layer always.
#
# OBJECTS lists what was built, one entry a "layer NAME" or "program NAME" line, then its
# sources ("source PATH", relative to DIR) and files ("file PATH": a layer's archive, a
# program's objects). An entry belongs to the layer of its sources (layer_of); a layer whose
# sources lie in two layers is refused. nm reads each entry's files once.
#
# What a layer's archive leaves undefined (nm's U, w and v) is looked for in the layer itself
# and in the layers it may call; found there (strong or weak), or nowhere (a system library),
# it is allowed. Otherwise, where another layer or a program defines it strongly, it is
# refused, naming the calling file, the symbol demangled, the defining file and its layer.
# Weak definitions elsewhere (inline functions, template instantiations, emitted in every
# object that uses them) refuse nothing.
cmake_minimum_required(VERSION 3.20)
if(NOT ROOT OR NOT RULES OR NOT OBJECTS OR NOT NM OR NOT CXXFILT)
  message(FATAL_ERROR "usage: cmake -DROOT=DIR -DRULES=FILE -DOBJECTS=FILE -DNM=nm -DCXXFILT=c++filt -P check_links.cmake")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/layer_rules.cmake)

set(faults 0)
file(STRINGS "${OBJECTS}" manifest)
set(entries "")
foreach(line IN LISTS manifest)
  if(line MATCHES "^(layer|program) (.+)$")
    set(entry "${CMAKE_MATCH_2}")
    list(APPEND entries "${entry}")
    set(kind_${entry} "${CMAKE_MATCH_1}")
    set(sources_${entry} "")
    set(files_${entry} "")
  elseif(line MATCHES "^(source|file) (.+)$")
    list(APPEND ${CMAKE_MATCH_1}s_${entry} "${CMAKE_MATCH_2}")
  endif()
endforeach()

# Each entry's layer, and the source and layer of each of its objects: an object (an
# archive's member, or a program's object file) is named after its source, "vidro2.cpp.o".
# A program's sources may lie in several folders (programs/runica, programs).
foreach(entry IN LISTS entries)
  set(layer_${entry} "")
  foreach(source IN LISTS sources_${entry})
    layer_of("${source}" layer)
    if(layer_${entry} STREQUAL "")
      set(layer_${entry} "${layer}")
    elseif(NOT layer STREQUAL layer_${entry} AND kind_${entry} STREQUAL "layer")
      message("${entry}: its sources lie in two layers, ${layer_${entry}} and ${layer} (${source}): a layer is one library")
      math(EXPR faults "${faults} + 1")
    endif()
    get_filename_component(name "${source}" NAME)
    if(DEFINED source_${entry}_${name}.o)
      set(source_${entry}_${name}.o "${entry}(${name}.o)")
    else()
      set(source_${entry}_${name}.o "${source}")
      set(layer_${entry}_${name}.o "${layer}")
    endif()
  endforeach()
endforeach()

# The layer an object of an entry belongs to: a layer's own, or for a program the layer of
# the object's source.
function(object_layer entry member out)
  if(kind_${entry} STREQUAL "program" AND DEFINED layer_${entry}_${member})
    set(${out} "${layer_${entry}_${member}}" PARENT_SCOPE)
  else()
    set(${out} "${layer_${entry}}" PARENT_SCOPE)
  endif()
endfunction()

# Read every entry's symbols: defined_<LAYER>_<SYMBOL> for each definition, strong or weak;
# strong_<SYMBOL> the files defining it strongly, with their entry; refs_<ENTRY> a layer's
# undefined symbols, each with the file that uses it.
foreach(entry IN LISTS entries)
  foreach(file IN LISTS files_${entry})
    if(NOT EXISTS "${file}")
      message(FATAL_ERROR "${entry}: ${file} is not built: build first (cmake --build)")
    endif()
  endforeach()
  execute_process(COMMAND "${NM}" -g ${files_${entry}} OUTPUT_VARIABLE listing ERROR_VARIABLE errors
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} -g failed on ${entry} (${status}): ${errors}")
  endif()
  # One file alone gets no header line from nm.
  list(GET files_${entry} 0 first)
  get_filename_component(member "${first}" NAME)
  object_layer("${entry}" "${member}" layer)
  set(refs_${entry} "")
  string(REPLACE "\n" ";" listing "${listing}")
  foreach(line IN LISTS listing)
    if(line MATCHES "^[0-9a-fA-F]* +([A-Za-z]) ([^ ]+)$")
      set(type "${CMAKE_MATCH_1}")
      set(symbol "${CMAKE_MATCH_2}")
      if(type MATCHES "^[Uwv]$")
        list(APPEND refs_${entry} "${symbol} ${member}")
      elseif(type MATCHES "^[WVu]$")
        set(defined_${layer}_${symbol} TRUE)
      elseif(type MATCHES "^[A-Zi]$")
        set(defined_${layer}_${symbol} TRUE)
        list(APPEND strong_${symbol} "${entry} ${member}")
      endif()
    elseif(line MATCHES "^(.+):$")
      get_filename_component(member "${CMAKE_MATCH_1}" NAME)
      object_layer("${entry}" "${member}" layer)
    endif()
  endforeach()
endforeach()

# A file of an entry, as the source it comes from where that is known.
function(shown_file entry member out)
  if(DEFINED source_${entry}_${member})
    set(${out} "${source_${entry}_${member}}" PARENT_SCOPE)
  else()
    set(${out} "${entry}(${member})" PARENT_SCOPE)
  endif()
endfunction()

# Each refusal n: refusal_<n> its line, where ${symbol} stands for the symbol refused_<n>
# until it is demangled.
set(refusals 0)
set(refused_symbols "")
foreach(entry IN LISTS entries)
  if(NOT kind_${entry} STREQUAL "layer")
    continue()
  endif()
  set(layer "${layer_${entry}}")
  longest_match("${layer}/" "${rule_keys}" FALSE rule)
  set(may "${allowed_${rule}}")
  foreach(ref IN LISTS refs_${entry})
    string(REGEX MATCH "^([^ ]+) (.+)$" _ "${ref}")
    set(symbol "${CMAKE_MATCH_1}")
    set(member "${CMAKE_MATCH_2}")
    if(defined_${layer}_${symbol} OR NOT DEFINED strong_${symbol})
      continue()
    endif()
    set(found FALSE)
    foreach(allowed IN LISTS may)
      if(defined_${allowed}_${symbol})
        set(found TRUE)
        break()
      endif()
    endforeach()
    if(found)
      continue()
    endif()
    set(where "")
    foreach(definition IN LISTS strong_${symbol})
      string(REGEX MATCH "^([^ ]+) (.+)$" _ "${definition}")
      set(owner "${CMAKE_MATCH_1}")
      shown_file("${owner}" "${CMAKE_MATCH_2}" defining)
      if(kind_${owner} STREQUAL "program")
        list(APPEND where "${defining} of the program ${owner}")
      else()
        list(APPEND where "${defining} of layer ${layer_${owner}}")
      endif()
    endforeach()
    list(JOIN where ", " where)
    shown_file("${entry}" "${member}" calling)
    if(may STREQUAL "")
      set(shown_may "its own folder only")
    else()
      list(JOIN may " " shown_may)
    endif()
    list(APPEND refused_symbols "${symbol}")
    set(refused_${refusals} "${symbol}")
    set(refusal_${refusals} "${calling}: may not call \${symbol}, defined in ${where} (layer ${layer} may call: ${shown_may})")
    math(EXPR refusals "${refusals} + 1")
  endforeach()
endforeach()

# The symbols as the source names them, demangled by c++filt (once a symbol refused).
list(REMOVE_DUPLICATES refused_symbols)
foreach(symbol IN LISTS refused_symbols)
  set(demangled_${symbol} "${symbol}")
  execute_process(COMMAND "${CXXFILT}" "${symbol}" OUTPUT_VARIABLE shown OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE status)
  if(status EQUAL 0 AND NOT shown STREQUAL "")
    set(demangled_${symbol} "${shown}")
  endif()
endforeach()
if(refusals GREATER 0)
  math(EXPR last "${refusals} - 1")
  foreach(n RANGE ${last})
    string(REPLACE "\${symbol}" "${demangled_${refused_${n}}}" line "${refusal_${n}}")
    message("${line}")
  endforeach()
endif()

math(EXPR faults "${faults} + ${refusals}")
if(faults GREATER 0)
  message(FATAL_ERROR "${faults} refused: calls across the layers, or a layer's sources in two layers")
endif()
message("calls: every layer's archive calls only what its layers define")
