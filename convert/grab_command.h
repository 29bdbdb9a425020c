// SPDX-License-Identifier: MIT
// convert/grab_command.h — `runica-convert grab`: a whole font sheet cut into a grid of cells
// and written as the font file SAVE writes, one cell a character, without the capture loop.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace Convert {

struct GrabCommand {
  std::string input, output;
  int width = 0, height = 0;           // --cell WxH, each 2..31
  int first = 32;                      // --first: the code of the sheet's first cell
  std::optional<int> columns;          // --columns; none: the whole cells that fit across
  int originX = 0, originY = 0;        // --origin X,Y: the first cell's top-left pixel
  int gapX = 0, gapY = 0;              // --gap X,Y: pixels between neighbouring cells
  std::optional<std::string> palette;  // --palette OUT.COL: the colours the indices refer to
};

// Whether `path` names a CEL file (by its extension, in any case); any other picture needs
// --palette, since its colours are only kept in the palette written beside the font.
bool IsCelName(const std::string& path);

// Writes the font (and the palette) whole or not at all; throws Convert::Error on failure.
// Returns the lines that name what was written, and notes on cells that were left out.
std::vector<std::string> RunGrab(const GrabCommand& command);

}  // namespace Convert
