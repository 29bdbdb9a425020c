// SPDX-License-Identifier: MIT
// convert/fonts/glyph_colours.cpp — palettes for the coloured outputs.
#include "convert/fonts/glyph_colours.h"

#include "platform/core/colour_table.h"

namespace Convert {

Colours PaletteOrPowerOn(const std::optional<std::string>& path) {
  return path ? ReadColoursFile(*path) : Widened(Platform::ColourTable::PowerOnPalette());
}

}  // namespace Convert
