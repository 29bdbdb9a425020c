// SPDX-License-Identifier: MIT
// convert/fonts/ttf_face.cpp — the glyphs of a Runica font file, row by row, one ink colour an
// index.
#include "convert/fonts/ttf_face.h"

namespace Convert {

TrueTypeFace FaceOfFontFile(const FontFile& font, const TrueTypeOptions& options) {
  TrueTypeFace face;
  face.height = font.height;
  face.ascent = font.height;
  for (std::size_t index = 0; index < 256; ++index) {
    face.colours.push_back({DacTo8(options.palette[3 * index]), DacTo8(options.palette[3 * index + 1]),
                            DacTo8(options.palette[3 * index + 2])});
  }
  face.layers = options.layers;
  face.family = options.family;
  face.copyright = options.copyright;
  face.created = options.created;
  for (int k = 0; k < kGlyphCount; ++k) {
    TrueTypeGlyph glyph;
    glyph.code = static_cast<char32_t>(font.Code(k));
    glyph.width = font.width;
    glyph.advance = font.width;
    for (int row = 0; row < font.height; ++row) {
      for (int column = 0; column < font.width; ++column) {
        glyph.ink.push_back(font.Lit(k, column, row) ? static_cast<std::uint16_t>(font.At(k, column, row) + 1) : 0);
      }
    }
    face.glyphs.push_back(std::move(glyph));
  }
  return face;
}

}  // namespace Convert
