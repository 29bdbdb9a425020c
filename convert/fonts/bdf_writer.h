// SPDX-License-Identifier: MIT
// convert/fonts/bdf_writer.h — a font file as a BDF 2.1 bitmap font: one bit a pixel, colour 0 off,
// every other colour on; each glyph a character cell of the saved size standing on the baseline.
#pragma once
#include <string>

#include "convert/fonts/font_file.h"

namespace Convert {

// `family` names the font in its FONT line and FAMILY_NAME; characters that an X font name
// cannot hold become "_".
std::string BdfFont(const FontFile& font, const std::string& family);

}  // namespace Convert
