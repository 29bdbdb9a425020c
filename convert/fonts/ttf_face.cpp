// SPDX-License-Identifier: MIT
// convert/fonts/ttf_face.cpp — the face of a font: the ink colours it uses, numbered from 1.
#include "convert/fonts/ttf_face.h"

#include <map>

namespace Convert {

TrueTypeFace FaceOfFont(const FontModel& font, const TrueTypeOptions& options) {
  TrueTypeFace face;
  face.height = font.height;
  face.ascent = font.ascent;
  face.layers = options.layers;
  face.family = options.family;
  face.copyright = options.copyright;
  face.created = options.created;
  std::map<std::uint16_t, std::uint16_t> inkOf;  // a pixel number -> its ink number
  for (const std::uint16_t colour : font.InkColours()) {
    face.colours.push_back(font.colours[colour]);
    inkOf[colour] = static_cast<std::uint16_t>(face.colours.size());
  }
  for (const FontGlyph& glyph : font.glyphs) {
    TrueTypeGlyph out;
    out.code = glyph.code;
    out.width = glyph.width;
    out.left = 0;  // the drawn columns start at the pen: the whole cell, or the ink trimmed to it
    out.advance = glyph.advance;
    for (int row = 0; row < font.height; ++row) {
      for (int column = 0; column < glyph.width; ++column) {
        const std::uint16_t pixel = font.At(glyph, glyph.left + column, row);
        out.ink.push_back(pixel == font.background ? 0 : inkOf[pixel]);
      }
    }
    face.glyphs.push_back(std::move(out));
  }
  return face;
}

}  // namespace Convert
