// SPDX-License-Identifier: MIT
// convert/fonts/glyph_colours.h — the colours a font's indices stand for, for the outputs that
// keep them (the BMFont atlas, the sample picture): a palette file, or the VGA power-on one.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "convert/convert_files.h"
#include "convert/fonts/png_sheet.h"

namespace Convert {

// The palette file at `path`, or the power-on palette when there is none.
Palette PaletteOrPowerOn(const std::optional<std::string>& path);

// Index `index` of `palette` as an opaque 0xFFRRGGBB.
std::uint32_t OpaqueColour(const Palette& palette, std::uint8_t index);

}  // namespace Convert
