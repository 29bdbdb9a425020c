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
  std::vector<std::uint8_t> bytes;  // 62 x width x height

  // Column `column`, row `row` (both from 0, row 0 at the top) of glyph `glyph` (0..61).
  std::uint8_t At(int glyph, int column, int row) const {
    const auto size = [](int n) { return static_cast<std::size_t>(n); };
    return bytes[(size(glyph) * size(width) + size(column)) * size(height) + size(row)];
  }
};

// Throws Convert::Error(path, ...) when the size is outside 2..31 or the file cannot be read
// or is not 62 glyphs of that size.
FontFile ReadFontFile(const std::string& path, int width, int height);

}  // namespace Convert
