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

// `image` as the bytes of a PNG file (32-bit RGBA, alpha kept); shownPath names the output
// in an error.
std::vector<std::uint8_t> PngBytes(const RgbaImage& image, const std::string& shownPath);

}  // namespace Convert
