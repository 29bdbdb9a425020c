# SPDX-License-Identifier: MIT
# The data files SMALL.FON, PALLETTE.COL and SAMPLE.CEL, written by runica-make-data from
# their sources into the build's demo folder (RUNICA_DEMO_DIR, RUNICA_DATA_FILES). The
# target runs under `runner` (node for the web build's program; nothing for a native one).
function(runica_data_files)
  cmake_parse_arguments(PARSE_ARGV 0 data "" "" "RUNNER;LINK_OPTIONS")
  add_executable(runica-make-data data/make_data.cpp)
  target_link_libraries(runica-make-data PRIVATE runica_core runica_warnings)
  if(data_LINK_OPTIONS)
    target_link_options(runica-make-data PRIVATE ${data_LINK_OPTIONS})
  endif()
  set(demo ${PROJECT_BINARY_DIR}/demo)
  set(files ${demo}/SMALL.FON ${demo}/PALLETTE.COL ${demo}/SAMPLE.CEL)
  add_custom_command(
    OUTPUT ${files}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${demo}
    COMMAND ${data_RUNNER} $<TARGET_FILE:runica-make-data> ${PROJECT_SOURCE_DIR}/data/small_font.txt ${demo}
    DEPENDS runica-make-data ${PROJECT_SOURCE_DIR}/data/small_font.txt
    COMMENT "Writing SMALL.FON, PALLETTE.COL and SAMPLE.CEL")
  add_custom_target(runica-data ALL DEPENDS ${files})
  set(RUNICA_DEMO_DIR ${demo} PARENT_SCOPE)
  set(RUNICA_DATA_FILES ${files} PARENT_SCOPE)
endfunction()
