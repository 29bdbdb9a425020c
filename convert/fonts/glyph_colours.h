// SPDX-License-Identifier: MIT
// convert/fonts/glyph_colours.h — the colours a font's indices stand for, for the outputs that
// keep them (the BMFont atlas, the sample picture): a palette file or a GIMP palette, or the VGA
// power-on one.
#pragma once
#include <optional>
#include <string>

#include "convert/base/gimp_palette.h"

namespace Convert {

// The colours of the palette at `path` (ReadColoursFile), or of the power-on palette when
// there is none.
Colours PaletteOrPowerOn(const std::optional<std::string>& path);

}  // namespace Convert
