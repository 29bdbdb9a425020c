// SPDX-License-Identifier: MIT
// convert/fonts/glyph_colours.h — the colours a font's indices stand for, for the outputs that
// keep them (the BMFont atlas, the sample picture): a palette file, or the VGA power-on one.
#pragma once
#include <optional>
#include <string>

#include "convert/base/convert_files.h"

namespace Convert {

// The palette file at `path`, or the power-on palette when there is none.
Palette PaletteOrPowerOn(const std::optional<std::string>& path);

}  // namespace Convert
