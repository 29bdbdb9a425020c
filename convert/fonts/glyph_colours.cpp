// SPDX-License-Identifier: MIT
// convert/fonts/glyph_colours.cpp — palettes for the coloured outputs.
#include "convert/fonts/glyph_colours.h"

#include "platform/core/colour_table.h"

namespace Convert {

Palette PaletteOrPowerOn(const std::optional<std::string>& path) {
  return path ? ReadPaletteFile(*path) : Platform::ColourTable::PowerOnPalette();
}

}  // namespace Convert
