// SPDX-License-Identifier: MIT
// convert/font_export.h — `runica-convert font`: the program's headerless font files (62 glyphs
// of W x H colour indices, column by column), one or more joined, in any export format.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "convert/fonts/export_formats.h"
#include "convert/fonts/font_model.h"

namespace Convert {

struct FontExportOptions {
  std::string input;                   // the font file SAVE wrote
  std::vector<FontSource> added;       // --add FILE:FIRST, in the order given
  int width = 0, height = 0;           // --size WxH, each 2..31
  std::string output;                  // its extension (in any case) picks the format
  std::optional<std::string> palette;  // --palette P.COL, the colours of the indices
  long first = 32;                     // --first: the code of the first glyph
  std::optional<int> background;       // --background N; none: auto (the glyphs' borders)
  FontSetting setting;                 // --proportional, --spacing, --space-width, --baseline
  ExportChoices choices;               // --format, --colour or --no-colour, --family, --copyright
  std::string found;                   // where the size came from, when the record of fonts saved gave it
};

// Writes the font in the output's format and returns the lines that say what was written.
// Throws Convert::Error on bad input; writes nothing then.
std::vector<std::string> ExportFont(const FontExportOptions& options);

// The checks every export makes of the setting against the font's cell: --spacing from
// -(width - 1), --baseline up to the height. Throws Convert::Error(input, ...).
void CheckSetting(const FontSetting& setting, int width, int height, const std::string& input);

}  // namespace Convert
