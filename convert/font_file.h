// SPDX-License-Identifier: MIT
// convert/font_file.h — a font file as SAVE writes it: 62 glyphs, each W columns of H colour
// indices, column by column, no header; read and checked against the size it was saved at.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace Convert {

constexpr int kGlyphCount = 62;
constexpr int kSmallestSide = 2, kLargestSide = 31;

struct FontFile {
  int width = 0, height = 0;
  int first = 32;                   // the code of glyph 0; glyph k has code first + k
  std::vector<std::uint8_t> bytes;  // 62 x width x height

  // Column `column`, row `row` (both from 0, row 0 at the top) of glyph `glyph` (0..61).
  std::uint8_t At(int glyph, int column, int row) const {
    const auto size = [](int n) { return static_cast<std::size_t>(n); };
    return bytes[(size(glyph) * size(width) + size(column)) * size(height) + size(row)];
  }
  // One bit a pixel, as the monochrome formats store a row: colour 0 is off, any other on.
  int RowBytes() const { return (width + 7) / 8; }
  // Byte `index` (0..RowBytes() - 1) of row `row` of glyph `glyph`: leftmost column in the top
  // bit, the columns past the width 0.
  std::uint8_t RowByte(int glyph, int row, int index) const;
  int Code(int glyph) const { return first + glyph; }
};

// Throws Convert::Error(path, ...) when the size is outside 2..31 or the file cannot be read
// or is not 62 glyphs of that size.
FontFile ReadFontFile(const std::string& path, int width, int height, int first);

}  // namespace Convert
