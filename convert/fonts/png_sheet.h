// SPDX-License-Identifier: MIT
// convert/fonts/png_sheet.h — a font as a PNG sheet a person can check at a glance: every glyph
// in its own colours, scaled up, framed, labelled with its character and code, 16 to a row.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "convert/base/convert_files.h"
#include "convert/fonts/font_model.h"

namespace Convert {

// Cell k stands in column k % 16, row k / 16 of the grid: one cell a code from the font's
// lowest to its highest (a code it does not hold an empty frame) where they span at most
// kMostCells codes, else one a glyph. Each font pixel is a square of
// `scale` sheet pixels (the smallest scale of 2 or more at which the glyph's longer side is
// 32 pixels or more); the glyph is framed by a one-pixel line, and its label (the character,
// a space, the code in decimal) is written 4 pixels under the frame in a 3x5 font drawn twice
// its size. The frame holds the columns the exports draw: the whole cell, or with
// --proportional the ink.
struct SheetLayout {
  static constexpr int kColumns = 16;
  static constexpr int kMargin = 8;       // around the grid
  static constexpr int kGap = 8;          // between neighbouring cells, label included
  static constexpr int kLabelScale = 2;
  static constexpr int kLabelAdvance = 4 * kLabelScale;
  static constexpr int kLabelHeight = 5 * kLabelScale;
  static constexpr int kLabelGap = 4;     // from the frame's bottom line to the label
  static constexpr long kMostCells = 4096;

  int scale = 0;
  int frameWidth = 0, frameHeight = 0;    // the glyph and its frame
  int columnPitch = 0, rowPitch = 0;
  int width = 0, height = 0;              // of the whole sheet

  // `lastCode` sizes the labels; `cells` is how many cells the grid holds.
  static SheetLayout For(int glyphWidth, int glyphHeight, long lastCode, int cells) {
    SheetLayout layout;
    const int longer = glyphWidth > glyphHeight ? glyphWidth : glyphHeight;
    layout.scale = (32 + longer - 1) / longer;
    if (layout.scale < 2) layout.scale = 2;
    layout.frameWidth = glyphWidth * layout.scale + 2;
    layout.frameHeight = glyphHeight * layout.scale + 2;
    const int labelWidth =
        (2 + static_cast<int>(std::to_string(lastCode).size())) * kLabelAdvance - kLabelScale;
    const int cellWidth = layout.frameWidth > labelWidth ? layout.frameWidth : labelWidth;
    layout.columnPitch = cellWidth + kGap;
    layout.rowPitch = layout.frameHeight + kLabelGap + kLabelHeight + kGap;
    const int rows = (cells + kColumns - 1) / kColumns;
    layout.width = 2 * kMargin + kColumns * layout.columnPitch - kGap;
    layout.height = 2 * kMargin + rows * layout.rowPitch - kGap;
    return layout;
  }
  // The top-left corner of cell k's frame; its first pixel is one right and one down.
  int FrameX(int glyph) const { return kMargin + (glyph % kColumns) * columnPitch; }
  int FrameY(int glyph) const { return kMargin + (glyph / kColumns) * rowPitch; }
  int LabelY(int glyph) const { return FrameY(glyph) + frameHeight + kLabelGap; }
};

struct RgbaImage {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;  // 0xAARRGGBB, row by row
};

RgbaImage DrawFontSheet(const FontModel& font);

// `image` as the bytes of a PNG file (8-bit RGBA, alpha kept); shownPath names the output
// in an error.
std::vector<std::uint8_t> PngBytes(const RgbaImage& image, const std::string& shownPath);

}  // namespace Convert
