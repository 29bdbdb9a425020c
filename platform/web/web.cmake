# SPDX-License-Identifier: MIT
# The web page (`make web`): the program on the web host, built with emscripten into
# runica.html with its .js, .wasm and .data; and once more with emscripten's run-time
# checks (-sASSERTIONS=1) into checked/, which the web tests also drive.

# The data files, written by runica-make-data under node on the build machine's files
# (one file: the wasm inside the .js, which the node of today would otherwise try to fetch).
find_program(RUNICA_NODE NAMES node nodejs REQUIRED)
runica_data_files(RUNNER ${RUNICA_NODE}
  LINK_OPTIONS -sNODERAWFS=1 -sENVIRONMENT=node -sALLOW_MEMORY_GROWTH=1 -sSINGLE_FILE=1)

# The host of the page.
runica_layer(runica_web_host SOURCES platform/web/web_host.cpp platform/web/canvas.cpp
  platform/web/page_input.cpp platform/web/page_calls.cpp
  LINKS runica_frontend runica_screen runica_core)

# runica_page(TARGET FOLDER [LINK OPTIONS...]): the page in FOLDER.
set(RUNICA_PAGE_FILES runica.html page.js page.css decode_worker.js)
function(runica_page target folder)
  add_executable(${target} programs/runica-web/main.cpp)
  target_link_libraries(${target} PRIVATE runica_start_entry runica_web_host runica_warnings)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME runica SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${folder})
  # The program's loop waits under Asyncify; the page is a plain module for any static
  # server: no threads, no SharedArrayBuffer. Drive C: is IndexedDB (IDBFS); the data
  # files and the text font are preloaded elsewhere, as IDBFS hides what lies under it.
  target_link_options(${target} PRIVATE
    -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web
    -sFORCE_FILESYSTEM=1 -lidbfs.js -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_runica_glyphs_unsaved,_runica_go_on_with_font,_runica_font_box_size,_runica_convert_font,_runica_convert_grab,_runica_open_picture,_runica_dos_name,_runica_export_formats,_runica_take_waiting_keys,_runica_merge_font_lists,_runica_last_saved_font
    -sEXPORTED_RUNTIME_METHODS=FS,allocateUTF8,UTF8ToString
    --pre-js ${PROJECT_SOURCE_DIR}/platform/web/pre.js
    "SHELL:--preload-file ${RUNICA_DEMO_DIR}@/runica/data"
    "SHELL:--preload-file ${RUNICA_SYSTEM_TEXT_FONT}@${RUNICA_TEXT_FONT}"
    ${ARGN})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/platform/web/pre.js
    ${RUNICA_DATA_FILES})
  add_dependencies(${target} runica-data)
  # The page's own files beside the program, copied again whenever one changes.
  set(sources)
  set(copies)
  foreach(file ${RUNICA_PAGE_FILES})
    list(APPEND sources ${PROJECT_SOURCE_DIR}/platform/web/${file})
    list(APPEND copies ${folder}/${file})
  endforeach()
  add_custom_command(OUTPUT ${copies} COMMAND ${CMAKE_COMMAND} -E copy ${sources} ${folder} DEPENDS ${sources})
  add_custom_target(${target}-page ALL DEPENDS ${copies})
  # Its decoder (the Worker's program, runica-decode.js), unthreaded, held to the 1 GiB the decoding child may take.
  add_executable(${target}-decode programs/runica-decode/main.cpp)
  target_link_libraries(${target}-decode PRIVATE runica_convert_pictures runica_warnings)
  set_target_properties(${target}-decode PROPERTIES OUTPUT_NAME runica-decode SUFFIX .js
    RUNTIME_OUTPUT_DIRECTORY ${folder})
  target_link_options(${target}-decode PRIVATE -sENVIRONMENT=worker -sALLOW_MEMORY_GROWTH=1
    -sMAXIMUM_MEMORY=1073741824 -sFORCE_FILESYSTEM=1 -sEXPORTED_RUNTIME_METHODS=FS,allocateUTF8
    -sEXPORTED_FUNCTIONS=_runica_decode,_runica_decode_size,_malloc,_free ${ARGN})
endfunction()
runica_page(runica-web ${PROJECT_BINARY_DIR})
runica_page(runica-web-checked ${PROJECT_BINARY_DIR}/checked -sASSERTIONS=1)
