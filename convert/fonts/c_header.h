// SPDX-License-Identifier: MIT
// convert/fonts/c_header.h — a font file as a C header: its bytes in a static const unsigned char
// array, with the glyph size and the first code beside it.
#pragma once
#include <string>

#include "convert/fonts/font_file.h"

namespace Convert {

// A valid C identifier made from a file's base name: "my-font" gives my_font, "8x8" font_8x8.
std::string CIdentifier(const std::string& baseName);

// The array is called `name` (a valid identifier); the macros are NAME_WIDTH, NAME_HEIGHT,
// NAME_FIRST and NAME_GLYPHS, the include guard NAME_H. `source` is named in the first comment.
std::string CHeader(const FontFile& font, const std::string& name, const std::string& source);

}  // namespace Convert
