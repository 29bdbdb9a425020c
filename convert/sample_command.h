// SPDX-License-Identifier: MIT
// convert/sample_command.h — `runica-convert sample`: a line of text set in a font, as a PNG
// in the glyphs' own colours, to see the font before using it.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "convert/fonts/font_model.h"

namespace Convert {

struct SampleCommand {
  std::string input;                   // the font file SAVE (or grab) wrote
  int width = 0, height = 0;           // --size WxH
  long first = 32;                     // --first: the code of the first glyph
  std::vector<FontSource> added;       // --add FILE:FIRST
  FontSetting setting;                 // --proportional, --spacing, --space-width
  std::string text;                    // --text, UTF-8; a newline starts a new line
  std::string output;                  // .png
  int scale = 1;                       // --scale: pixels a font pixel, each way
  std::optional<std::string> palette;  // --palette P.COL; else the power-on palette
};

// Writes the picture whole or not at all; throws Convert::Error on failure. Returns the line
// that names it, and a note on the characters the font does not hold.
std::vector<std::string> RunSample(const SampleCommand& command);

}  // namespace Convert
