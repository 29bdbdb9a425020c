// SPDX-License-Identifier: MIT
// convert/fonts/font_file.cpp — reading a font file and checking it against its size.
#include "convert/fonts/font_file.h"

#include <array>

#include "convert/convert_files.h"

namespace Convert {

namespace {

std::string SizeText(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

}  // namespace

std::uint8_t FontFile::RowByte(int glyph, int row, int index) const {
  unsigned bits = 0;
  for (int bit = 0; bit < 8; ++bit) {
    const int column = index * 8 + bit;
    if (column < width && Lit(glyph, column, row)) bits |= 0x80u >> bit;
  }
  return static_cast<std::uint8_t>(bits);
}

std::uint8_t AutoBackground(const FontFile& font) {
  std::array<std::size_t, 256> counts{};
  for (int glyph = 0; glyph < kGlyphCount; ++glyph) {
    bool stored = false;
    for (int column = 0; column < font.width && !stored; ++column) {
      for (int row = 0; row < font.height && !stored; ++row) stored = font.At(glyph, column, row) != 0;
    }
    if (!stored) continue;
    for (int column = 0; column < font.width; ++column) {
      for (int row = 0; row < font.height; ++row) {
        const bool border = column == 0 || row == 0 || column == font.width - 1 || row == font.height - 1;
        if (border) ++counts[font.At(glyph, column, row)];
      }
    }
  }
  std::size_t best = 0;
  for (std::size_t colour = 1; colour < counts.size(); ++colour) {
    if (counts[colour] > counts[best]) best = colour;
  }
  return static_cast<std::uint8_t>(best);
}

FontFile ReadFontFile(const std::string& path, int width, int height, int first) {
  if (!Platform::FontSizes::IsSide(width) || !Platform::FontSizes::IsSide(height)) {
    throw Error(path, "size " + SizeText(width, height) + " is out of range (width and height are 2 to 31 each)");
  }
  FontFile font;
  font.width = width;
  font.height = height;
  font.first = first;
  const std::uint64_t expected = Platform::FontSizes::FileBytes(width, height);
  font.bytes = ReadFileOfSize(path, expected, [&](std::uint64_t actual) {
    std::string reason = std::to_string(actual) + " bytes, which is not 62 glyphs of " + SizeText(width, height) +
                         " (" + std::to_string(expected) + " bytes)";
    const std::string fits = Platform::FontSizes::SizesThatFit(actual);
    if (!fits.empty()) reason += "; it would fit --size " + fits;
    return reason;
  });
  return font;
}

}  // namespace Convert
