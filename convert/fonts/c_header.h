// SPDX-License-Identifier: MIT
// convert/fonts/c_header.h — a font as a C header: its pixels' colour numbers in a static const
// array, with the cell size, each glyph's code, first drawn column and advance, and the colours.
#pragma once
#include <string>

#include "convert/fonts/font_model.h"

namespace Convert {

// A valid C identifier made from a file's base name: "my-font" gives my_font, "8x8" font_8x8.
std::string CIdentifier(const std::string& baseName);

// The array is called `name` (a valid identifier), the tables name_codes, name_lefts,
// name_advances and name_colours; the macros are NAME_WIDTH, NAME_HEIGHT, NAME_ASCENT,
// NAME_GLYPHS and NAME_BACKGROUND, the include guard NAME_H. `source` is named in the first comment.
std::string CHeader(const FontModel& font, const std::string& name, const std::string& source);

}  // namespace Convert
