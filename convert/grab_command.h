// SPDX-License-Identifier: MIT
// convert/grab_command.h — `runica-convert grab`: a whole font sheet cut into a grid of cells
// and written as the font file SAVE writes, one cell a character, without the capture loop;
// or straight to an export, every cell in the picture's own colours.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "convert/fonts/export_formats.h"
#include "convert/fonts/font_model.h"

namespace Convert {

struct GrabCommand {
  std::string input, output;
  int width = 0, height = 0;           // --cell WxH, each 2..255 (2..31 into a Runica font file)
  long first = 32;                     // --first: the code of the sheet's first cell
  std::optional<int> columns;          // --columns; none: the whole cells that fit across
  int originX = 0, originY = 0;        // --origin X,Y: the first cell's top-left pixel
  int gapX = 0, gapY = 0;              // --gap X,Y: pixels between neighbouring cells
  std::optional<std::string> palette;  // --palette OUT.COL: the colours the indices refer to
  std::optional<std::u32string> only;  // --only CHARS: replace just these glyphs of OUT

  // A direct export: OUT's extension is an export extension in lower case.
  std::optional<std::u32string> chars;     // --chars TEXT: one character a cell
  std::optional<std::string> charsFile;    // --chars-file FILE: the same, from a UTF-8 file
  bool codePage437 = false;                // --code-page 437: cell n is code page 437's n
  std::optional<std::uint32_t> background; // --background #RRGGBB as 0xRRGGBB; none: auto
  FontSetting setting;                     // --proportional, --spacing, --space-width, --baseline
  ExportChoices choices;                   // --format, --colour or --no-colour, --family, --copyright
};

// Whether `output` names a direct export: an export extension written in lower case
// (".fnt"); any other name, MYFONT.FNT included, is a Runica font file.
bool IsDirectExport(const std::string& output);

// Whether `path` names a CEL file (by its extension, in any case); any other picture needs
// --palette, since its colours are only kept in the palette written beside the font.
bool IsCelName(const std::string& path);

// Writes the font (and the palette) whole or not at all; throws Convert::Error on failure.
// Returns the lines that name what was written, and notes on cells that were left out.
std::vector<std::string> RunGrab(const GrabCommand& command);

}  // namespace Convert
