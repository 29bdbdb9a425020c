// SPDX-License-Identifier: MIT
// convert/fonts/ttf_writer.h — a font file as a TrueType font made of its pixels: one outline a
// glyph (every pixel not of the background), and optionally colour layers (COLR version 0
// with a CPAL palette), one outline a colour, so that colour-aware clients show each pixel
// in the colour it was grabbed in and others draw the whole glyph in the text colour.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "convert/convert_files.h"
#include "convert/fonts/font_file.h"

namespace Convert {

// Font units a pixel: the em is this times the glyph height.
constexpr int kUnitsPerPixel = 128;

struct TrueTypeOptions {
  std::string family;              // the name the font is known by (UTF-8)
  std::optional<Palette> colours;  // colour layers in these colours; none: no layers
  std::int64_t created = 0;        // seconds since 1970, for the head table's dates
};

// Whether `code` (a character code of the font) goes into the character map: the printable
// ASCII and Latin-1 codes, which are their own Unicode code points. The control codes 0..31
// and 127..159 are not; their glyphs are in the font under a name but have no code.
bool InCharacterMap(int code);

// The output line that names the font's codes left out of the character map; empty when
// every code is in it.
std::string CharacterMapNote(const FontFile& font);

// The time the head table gives as the font's creation: SOURCE_DATE_EPOCH when it is set, so
// that a build can make the same file twice, else now.
std::int64_t FontCreationTime();

// The whole font file: the tables glyf, loca, head, hhea, hmtx, maxp, cmap, name, OS/2,
// post and prep (and COLR, CPAL), checksummed. Glyph 0 is .notdef, glyph k + 1 the font's glyph k,
// the colour layers after them.
std::vector<std::uint8_t> TrueTypeFont(const FontFile& font, const TrueTypeOptions& options);

}  // namespace Convert
