// SPDX-License-Identifier: MIT
// convert/recorded_palette.h — the colours a font file's record gives it by default: where the
// record of the fonts saved names the font with a palette, the GIMP palette written beside
// that palette, which holds the picture's own 8-bit colours.
#pragma once
#include <optional>
#include <string>

namespace Convert {

struct RecordedColours {
  std::string gimpPalette;  // NAME.gpl beside the palette
  std::string palette;      // NAME.COL, the palette the record names for the font
};

// For the font file at `fontPath`: the GIMP palette beside the palette the record names for
// it, when there is one and it rounds to that palette byte for byte (so that it still holds
// the colours of the picture the palette came from). None otherwise, with nothing said.
std::optional<RecordedColours> RecordedGimpPalette(const std::string& fontPath);

}  // namespace Convert
