# SPDX-License-Identifier: MIT
# The C libraries of the web build, under the names the native build finds them by:
# emscripten builds of Debian's sources that scripts/web-libs.sh puts in RUNICA_WEB_PREFIX
# (Debian's emscripten has no ports to build them itself).
set(RUNICA_WEB_PREFIX "${PROJECT_BINARY_DIR}/prefix" CACHE PATH "Where scripts/web-libs.sh installed the web build's C libraries")
function(runica_web_library target library)
  if(NOT EXISTS ${RUNICA_WEB_PREFIX}/lib/lib${library}.a)
    message(FATAL_ERROR "${RUNICA_WEB_PREFIX}/lib/lib${library}.a is missing: `make web` builds it (scripts/web-libs.sh)")
  endif()
  add_library(${target} STATIC IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES IMPORTED_LOCATION ${RUNICA_WEB_PREFIX}/lib/lib${library}.a
    INTERFACE_INCLUDE_DIRECTORIES ${RUNICA_WEB_PREFIX}/include)
  target_link_libraries(${target} INTERFACE ${ARGN})
endfunction()
runica_web_library(ZLIB::ZLIB z)
runica_web_library(PNG::PNG png ZLIB::ZLIB)
runica_web_library(GIF::GIF gif)
runica_web_library(runica_web_jpeg jpeg)
runica_web_library(PkgConfig::IMAGEQUANT imagequant)
runica_web_library(runica_web_brotli brotlienc)
runica_web_library(PkgConfig::WOFF2 woff2enc runica_web_brotli)
add_library(PkgConfig::PICTURE_LIBS INTERFACE IMPORTED GLOBAL)
target_link_libraries(PkgConfig::PICTURE_LIBS INTERFACE PNG::PNG runica_web_jpeg)

# The program ends by throwing (Runtime::Halt), also across a wait under Asyncify.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# The text font, where the page's file system has it.
set(RUNICA_TEXT_FONT "/runica/default8x16.psf.gz" CACHE FILEPATH "PSF font of the text screen, in the page")
set(RUNICA_SYSTEM_TEXT_FONT "/usr/share/consolefonts/default8x16.psf.gz" CACHE FILEPATH
  "PSF font of the text screen, put into the page")
