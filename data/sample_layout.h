// SPDX-License-Identifier: MIT
// data/sample_layout.h — where SAMPLE.CEL shows each character from " " to "Z": a grid of
// 20x20 cells, 16 to a row, from the left edge, its first row at y = 60. Cell k (k = code
// - 32) has its top-left pixel at (20 * (k % 16), 60 + 20 * (k / 16)); the character's
// menu-font glyph is drawn in it at twice its size, 10x10 pixels, 5 pixels in from the
// cell's top-left corner, in the colour GlyphColour gives, on black. The default 10x10
// capture box with its outline at (cell x + 4, cell y + 4) holds exactly the glyph.
#pragma once

namespace SampleLayout {

constexpr int kFirstChar = 32;   // " "
constexpr int kLastChar = 90;    // "Z"
constexpr int kColumns = 16;
constexpr int kCellSize = 20;
constexpr int kGridLeft = 0;
constexpr int kGridTop = 60;
constexpr int kScale = 2;        // one font cell is kScale x kScale pixels
constexpr int kGlyphInset = 5;   // from the cell's top-left corner to the glyph's
constexpr int kGlyphSize = 5 * kScale;

struct Point {
  int x;
  int y;
};

// Top-left pixel of the cell of character `c` (kFirstChar..kLastChar).
constexpr Point CellOrigin(int c) {
  const int k = c - kFirstChar;
  return {kGridLeft + (k % kColumns) * kCellSize, kGridTop + (k / kColumns) * kCellSize};
}

// Top-left pixel of the drawn glyph of character `c`.
constexpr Point GlyphOrigin(int c) {
  const Point cell = CellOrigin(c);
  return {cell.x + kGlyphInset, cell.y + kGlyphInset};
}

// Colour of the glyph of character `c`: along each row of the grid the saturated hues of
// the default palette from magenta to cyan (36..54), on every second row their pale
// variants (60..78).
constexpr int GlyphColour(int c) {
  const int k = c - kFirstChar;
  const int hue = (k % kColumns) * 18 / (kColumns - 1);
  return ((k / kColumns) % 2 == 0 ? 36 : 60) + hue;
}

}  // namespace SampleLayout
