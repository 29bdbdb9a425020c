// SPDX-License-Identifier: MIT
// convert/font_export.h — `runica-convert font`: the program's headerless font file (62
// glyphs of W x H colour indices, column by column) to a PNG sheet, BDF, PSF2, a C header,
// a TrueType or WOFF2 font or a BMFont.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace Convert {

struct FontExportOptions {
  std::string input;                   // the font file SAVE wrote
  int width = 0, height = 0;           // --size WxH, each 2..31
  std::string output;                  // its extension picks the format: .png .bdf .psf(u) .h .ttf .woff2 .fnt
  std::optional<std::string> palette;  // --palette P.COL, for the PNG sheet's colours
  int first = 32;                      // --first: the code of the first glyph
  std::optional<int> background;       // --background N; none: auto (AutoBackground)
  std::optional<bool> colour;          // TrueType: --colour (layers even for one colour) or
                                       // --no-colour (none); neither: layers for 2+ colours
  std::optional<std::string> family;   // --family: the TrueType name; none: the output's name
  std::string copyright;               // --copyright: the TrueType copyright notice
  int spacing = 0;                     // --spacing N: BMFont's advance is width + N
  bool xml = false;                    // --format xml: BMFont's XML flavour
};

// Writes the font in the output's format and returns the lines that say what was written.
// Throws Convert::Error on bad input; writes nothing then.
std::vector<std::string> ExportFont(const FontExportOptions& options);

}  // namespace Convert
