// SPDX-License-Identifier: MIT
// convert/font_export.h — `runica-convert font`: the program's headerless font file (62
// glyphs of W x H colour indices, column by column) to a PNG sheet, BDF, PSF2, a C header,
// a TrueType font or a BMFont.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace Convert {

struct FontExportOptions {
  std::string input;                   // the font file SAVE wrote
  int width = 0, height = 0;           // --size WxH, each 2..31
  std::string output;                  // its extension picks the format: .png .bdf .psf(u) .h .ttf
  std::optional<std::string> palette;  // --palette P.COL, for the PNG sheet's colours
  int first = 32;                      // --first: the code of the first glyph
  std::optional<int> background;       // --background N; none: auto (AutoBackground)
  bool colour = true;                  // TrueType: colour layers, unless --no-colour
  int spacing = 0;                     // --spacing N: BMFont's advance is width + N
  bool xml = false;                    // --format xml: BMFont's XML flavour
};

// Writes the font in the output's format and returns the lines that say what was written.
// Throws Convert::Error on bad input; writes nothing then.
std::vector<std::string> ExportFont(const FontExportOptions& options);

}  // namespace Convert
