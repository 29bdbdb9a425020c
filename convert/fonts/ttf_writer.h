// SPDX-License-Identifier: MIT
// convert/fonts/ttf_writer.h — pixel glyphs as a TrueType font: one outline a glyph (its inked
// pixels), and, for a font of several colours, colour layers (COLR version 0 with a CPAL
// palette), one outline a colour; and the same font as WOFF2 for the web.
// The writer's input, as agreed with the font model that fills it: TrueTypeFace and its
// glyphs; Woff2Font is declared in woff2_writer.h, included here.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "convert/fonts/woff2_writer.h"  // Woff2Font, the same font for the web

namespace Convert {

// One glyph of the font.
struct TrueTypeGlyph {
  char32_t code = 0;               // the Unicode code point it is mapped to (each code once); a control
                                   // character (U+0000..U+001F, U+007F..U+009F) keeps its glyph
                                   // under a name, left out of the character map
  int width = 0;                   // columns of `ink`; 0 for a glyph with no pixels (space)
  int left = 0;                    // pixels from the pen position to the first column of `ink` (lsb)
  int advance = 0;                 // advance width in pixels
  std::vector<std::uint16_t> ink;  // width x TrueTypeFace::height, row by row from the top:
                                   // 0 no ink, k > 0 the colour TrueTypeFace::colours[k - 1]
};

struct TrueTypeFace {
  int height = 0;  // pixel rows of every glyph (2..255)
  int ascent = 0;  // rows above the baseline, 1..height; the descent is height - ascent
  std::vector<std::array<std::uint8_t, 3>> colours;  // 8-bit RGB of the ink colours, any number
  // Auto: COLR/CPAL only where the glyphs use 2 or more ink colours (--colour: Always, a
  // one-colour font keeps its layer; --no-colour: Never, outlines only).
  enum class Layers { Auto, Always, Never } layers = Layers::Auto;
  std::string family, copyright;      // UTF-8; an empty family is "Runica"
  std::int64_t created = 0;           // seconds since 1970 (FontCreationTime)
  std::vector<TrueTypeGlyph> glyphs;  // in code order; glyph k is the font's glyph k + 1
};

struct TrueTypeResult {
  std::vector<std::uint8_t> bytes;
  // For the output line, each joined with ", ": "plain outlines, drawn in the text colour",
  // or "colour layers in N colours" and, past 256, "colours reduced from N to M".
  std::vector<std::string> notes;
};

// The time the head table gives as the font's creation: SOURCE_DATE_EPOCH when it is set, so
// that a build can make the same file twice, else now.
std::int64_t FontCreationTime();

// Font units a pixel for glyphs `height` rows high: 128, fewer past 128 rows, so that the
// em (height x units) stays within the 16384 units browsers' sanitizers take.
int UnitsPerPixel(int height);

// The whole font: glyf, loca, head, hhea, hmtx, maxp, cmap, name, OS/2, post and prep (and
// COLR, CPAL), checksummed. Glyph 0 is .notdef, glyph k + 1 the face's glyph k, the colour
// layers after them. Throws Convert::Error("", reason) when the face cannot be written (more
// than 65535 glyphs with their layers, a height or ascent out of range, ink not width x height).
TrueTypeResult TrueTypeFont(const TrueTypeFace& face);

// The line that names the face's codes left out of the character map (control characters);
// empty when every code is in it.
std::string CharacterMapNote(const TrueTypeFace& face);

}  // namespace Convert
