// SPDX-License-Identifier: MIT
// convert/fonts/font_file.h — a font file as SAVE writes it: 62 glyphs, each W columns of H colour
// indices, column by column, no header; read and checked against the size it was saved at.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/font_sizes.h"

namespace Convert {

constexpr int kGlyphCount = Platform::FontSizes::kGlyphs;

struct FontFile {
  int width = 0, height = 0;
  int first = 32;                   // the code of glyph 0; glyph k has code first + k
  std::vector<std::uint8_t> bytes;  // 62 x width x height
  std::uint8_t background = 0;      // the colour that is "off" in the one-colour formats

  // Column `column`, row `row` (both from 0, row 0 at the top) of glyph `glyph` (0..61).
  std::uint8_t At(int glyph, int column, int row) const {
    const auto size = [](int n) { return static_cast<std::size_t>(n); };
    return bytes[(size(glyph) * size(width) + size(column)) * size(height) + size(row)];
  }
  // A pixel the one-colour formats draw: any colour but the background.
  bool Lit(int glyph, int column, int row) const { return At(glyph, column, row) != background; }
  // One bit a pixel, as the monochrome formats store a row: lit pixels on.
  int RowBytes() const { return (width + 7) / 8; }
  // Byte `index` (0..RowBytes() - 1) of row `row` of glyph `glyph`: leftmost column in the top
  // bit, the columns past the width 0.
  std::uint8_t RowByte(int glyph, int row, int index) const;
  int Code(int glyph) const { return first + glyph; }
};

// The background of a whole font, for --background auto: the commonest colour of the border
// pixels of all stored glyphs (those not all colour 0) together, the lowest index on a tie;
// 0 when no glyph is stored.
std::uint8_t AutoBackground(const FontFile& font);

// Throws Convert::Error(path, ...) when the size is outside 2..31 or the file cannot be read
// or is not 62 glyphs of that size.
FontFile ReadFontFile(const std::string& path, int width, int height, int first);

}  // namespace Convert
