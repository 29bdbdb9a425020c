// SPDX-License-Identifier: MIT
// convert/fonts/glyph_colours.cpp — palettes for the coloured outputs.
#include "convert/fonts/glyph_colours.h"

#include "platform/core/colour_table.h"

namespace Convert {

Palette PaletteOrPowerOn(const std::optional<std::string>& path) {
  return path ? ReadPaletteFile(*path) : Platform::ColourTable::PowerOnPalette();
}

std::uint32_t OpaqueColour(const Palette& palette, std::uint8_t index) {
  const std::size_t at = static_cast<std::size_t>(index) * 3;
  return 0xFF000000u | static_cast<std::uint32_t>(DacTo8(palette[at])) << 16 |
         static_cast<std::uint32_t>(DacTo8(palette[at + 1])) << 8 | DacTo8(palette[at + 2]);
}

}  // namespace Convert
