# SPDX-License-Identifier: MIT
# The layers (the table RUNICA_INCLUDE_RULES in the top CMakeLists.txt), checked twice: no
# file includes from a layer its own may not (cmake/check_includes.cmake), and no layer's
# archive calls what only a layer it may not call, or a program, defines
# (cmake/check_links.cmake, with binutils' nm). These tests need no test program and none of
# the test packages: tests/CMakeLists.txt registers them first, whatever is missing.
string(REPLACE ";" "\n" RUNICA_INCLUDE_RULES_TEXT "${RUNICA_INCLUDE_RULES}")
file(WRITE ${PROJECT_BINARY_DIR}/include_rules.txt "${RUNICA_INCLUDE_RULES_TEXT}\n")
add_test(NAME include_layers COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR}
  -DRULES=${PROJECT_BINARY_DIR}/include_rules.txt -P ${PROJECT_SOURCE_DIR}/cmake/check_includes.cmake)
set_tests_properties(include_layers PROPERTIES LABELS layers)
# The include check's own test runs it over tests/include_check/, a tree with one forbidden
# include of each form, and a file in a folder without a row, planted in it: each test
# requires its line, and none passes when an allowed include (vga/allowed.cpp,
# programs/runica/main.cpp) is reported, or a planted file but the loose one has no row.
set(RUNICA_PLANTED_INCLUDES
  "upward=vga/upward.cpp: may not include app/runica5.h [(]vga may include"
  "parent_relative=vga/relative_up.cpp: may not include app/runica5.h, written \"[.][.]/app/runica5.h\""
  "own_relative=vga/relative_here.cpp: may not include app/runica5.h, written \"[.]/app/runica5.h\""
  "angle_brackets=vga/angle.cpp: may not include app/runica5.h, written <app/runica5.h>"
  "program_into_host=app/host.cpp: may not include platform/sdl/video.h"
  "sdl_host_into_converter=platform/sdl/video.cpp: may not include convert/pictures/picture_decode.h"
  "pictures_into_fonts=convert/pictures/picture_decode.cpp: may not include convert/fonts/font_file.h, written \"[.][.]/fonts/font_file.h\""
  "no_row=tools/loose.cpp: no row for its folder tools in the table of layers")
foreach(planted IN LISTS RUNICA_PLANTED_INCLUDES)
  string(REGEX MATCH "^([^=]+)=(.*)$" _ "${planted}")
  add_test(NAME include_layers_refuse_${CMAKE_MATCH_1} COMMAND ${CMAKE_COMMAND}
    -DROOT=${CMAKE_CURRENT_SOURCE_DIR}/include_check -DRULES=${PROJECT_BINARY_DIR}/include_rules.txt
    -P ${PROJECT_SOURCE_DIR}/cmake/check_includes.cmake)
  set_tests_properties(include_layers_refuse_${CMAKE_MATCH_1} PROPERTIES LABELS layers
    PASS_REGULAR_EXPRESSION "${CMAKE_MATCH_2}"
    FAIL_REGULAR_EXPRESSION "allowed[.]cpp:|main[.]cpp:|(vga|app|platform|convert|programs)/[^:\n]*: no row")
endforeach()

# runica_link_objects(FILE ROOT DIR LAYERS TARGETS... PROGRAMS TARGETS...): the list the
# link check reads, written into FILE when the build is generated: each layer's archive and
# each program's objects, with their sources relative to DIR.
function(runica_link_objects file)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "ROOT" "LAYERS;PROGRAMS")
  set(content "")
  foreach(kind layer program)
    string(TOUPPER "${kind}s" targets)
    foreach(target IN LISTS arg_${targets})
      string(APPEND content "${kind} ${target}\n")
      get_target_property(sources ${target} SOURCES)
      get_target_property(folder ${target} SOURCE_DIR)
      foreach(source IN LISTS sources)
        if(NOT source MATCHES "^\\$<")
          cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${folder}" NORMALIZE)
          cmake_path(RELATIVE_PATH source BASE_DIRECTORY "${arg_ROOT}")
          string(APPEND content "source ${source}\n")
        endif()
      endforeach()
      if(kind STREQUAL "layer")
        string(APPEND content "file $<TARGET_FILE:${target}>\n")
      else()
        string(APPEND content "file $<JOIN:$<TARGET_OBJECTS:${target}>,\nfile >\n")
      endif()
    endforeach()
  endforeach()
  file(GENERATE OUTPUT "${file}" CONTENT "${content}")
endfunction()

# The targets of `folder` and of the folders below it.
function(runica_targets_under folder out)
  get_property(targets DIRECTORY "${folder}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(below DIRECTORY "${folder}" PROPERTY SUBDIRECTORIES)
  foreach(subfolder IN LISTS below)
    runica_targets_under("${subfolder}" more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} "${targets}" PARENT_SCOPE)
endfunction()

# The layers are what runica_layer made; the programs every other target with a source in
# programs/. Both are read once every folder has defined its targets, so that a layer or a
# program added anywhere is checked too.
function(runica_write_link_objects)
  get_property(layers GLOBAL PROPERTY RUNICA_LAYERS)
  runica_targets_under("${PROJECT_SOURCE_DIR}" targets)
  set(programs "")
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(target IN_LIST layers OR NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|OBJECT_LIBRARY|SHARED_LIBRARY)$")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(folder ${target} SOURCE_DIR)
    foreach(source IN LISTS sources)
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${folder}" NORMALIZE)
      if(source MATCHES "^${PROJECT_SOURCE_DIR}/programs/")
        list(APPEND programs ${target})
        break()
      endif()
    endforeach()
  endforeach()
  runica_link_objects(${PROJECT_BINARY_DIR}/link_objects.txt ROOT ${PROJECT_SOURCE_DIR}
    LAYERS ${layers} PROGRAMS ${programs})
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL runica_write_link_objects)

find_program(RUNICA_NM nm REQUIRED)
find_program(RUNICA_CXXFILT c++filt REQUIRED)
set(RUNICA_LINK_CHECK ${CMAKE_COMMAND} -DRULES=${PROJECT_BINARY_DIR}/include_rules.txt -DNM=${RUNICA_NM}
  -DCXXFILT=${RUNICA_CXXFILT} -P ${PROJECT_SOURCE_DIR}/cmake/check_links.cmake)
add_test(NAME link_layers COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR}
  -DOBJECTS=${PROJECT_BINARY_DIR}/link_objects.txt ${RUNICA_LINK_CHECK})
set_tests_properties(link_layers PROPERTIES LABELS layers)
# The link check's own test reads tests/layer_check/, a few layers built here with calls
# planted in them through declarations of their own, without include: up from the graphics
# library into the program, sideways from the SDL host into the converter, and from the host
# into a program's object. Each test requires its line, and none passes when an allowed
# call (to the PC model, the C library or the standard library) is reported.
set(RUNICA_PLANTED_LAYERS ${CMAKE_CURRENT_SOURCE_DIR}/layer_check)
set(planted_layers "")
foreach(layer vga app platform/core platform/sdl convert/base)
  string(REPLACE "/" "_" name "layer_check_${layer}")
  file(GLOB sources ${RUNICA_PLANTED_LAYERS}/${layer}/*.cpp)
  add_library(${name} STATIC ${sources})
  target_link_libraries(${name} PRIVATE runica_warnings)
  list(APPEND planted_layers ${name})
endforeach()
add_library(layer_check_program OBJECT ${RUNICA_PLANTED_LAYERS}/programs/runica/main.cpp)
target_link_libraries(layer_check_program PRIVATE runica_warnings)
runica_link_objects(${PROJECT_BINARY_DIR}/layer_check_objects.txt ROOT ${RUNICA_PLANTED_LAYERS}
  LAYERS ${planted_layers} PROGRAMS layer_check_program)
set(RUNICA_PLANTED_CALLS
  "upward=vga/vidro2.cpp: may not call Runica5::Beep[(][)], defined in app/runica5.cpp of layer app [(]layer vga may call: "
  "sideways=platform/sdl/video.cpp: may not call Convert::LowerCase[(]int[)], defined in convert/base/convert_files.cpp of layer convert/base [(]layer platform/sdl may call: "
  "into_program=platform/sdl/video.cpp: may not call Programs::StartOptions[(][)], defined in programs/runica/main.cpp of the program layer_check_program [(]layer platform/sdl may call: ")
foreach(planted IN LISTS RUNICA_PLANTED_CALLS)
  string(REGEX MATCH "^([^=]+)=(.*)$" _ "${planted}")
  add_test(NAME link_layers_refuse_${CMAKE_MATCH_1} COMMAND ${CMAKE_COMMAND} -DROOT=${RUNICA_PLANTED_LAYERS}
    -DOBJECTS=${PROJECT_BINARY_DIR}/layer_check_objects.txt ${RUNICA_LINK_CHECK})
  set_tests_properties(link_layers_refuse_${CMAKE_MATCH_1} PROPERTIES LABELS layers
    PASS_REGULAR_EXPRESSION "${CMAKE_MATCH_2}" FAIL_REGULAR_EXPRESSION "Platform::Ticks|puts|basic_string|to_string")
endforeach()
