// SPDX-License-Identifier: MIT
// convert/fonts/bdf_writer.h — a font as a BDF 2.1 bitmap font: one bit a pixel, the background
// off, every other colour on; each glyph its drawn columns, the font's baseline its origin.
#pragma once
#include <string>

#include "convert/fonts/font_model.h"

namespace Convert {

// `family` names the font in its FONT line and FAMILY_NAME; characters that an X font name
// cannot hold become "_".
std::string BdfFont(const FontModel& font, const std::string& family);

}  // namespace Convert
