// SPDX-License-Identifier: MIT
// convert/fonts/font_model.h — the font every export writes: glyphs with a code each, a cell of
// up to 255 pixels a side, 8-bit colours, a background, each glyph's ink and advance, a baseline.
// Filled from Runica font files (font, sample) or from a sheet (grab), then set by SetGlyphs.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "convert/base/convert_files.h"
#include "convert/base/gimp_palette.h"

namespace Convert {

using Rgb = std::array<std::uint8_t, 3>;

constexpr int kLargestCell = 255;
constexpr char32_t kSpace = U' ';

struct FontGlyph {
  char32_t code = 0;
  std::vector<std::uint16_t> pixels;  // width x height numbers of FontModel::colours, row by row from the top
  int inkLeft = 0, inkWidth = 0;      // columns from the first to the last not of the background; 0 wide: none
  int left = 0, width = 0;            // the columns the exports draw (the whole cell, or the ink)
  int advance = 0;                    // pixels from this glyph's origin to the next one's
  int position = -1;                  // its PSF position where a code page gives one, else -1
};

struct FontModel {
  int width = 0, height = 0;     // the cell, 2..255 a side
  std::vector<Rgb> colours;      // what each pixel number stands for
  std::uint16_t background = 0;  // the number that is no ink
  int ascent = 0;                // rows above the baseline, 1..height; the descent is height - ascent
  bool proportional = false;
  std::vector<FontGlyph> glyphs;  // by rising code, space among them

  std::uint16_t At(const FontGlyph& glyph, int column, int row) const {
    return glyph
        .pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(width) + static_cast<std::size_t>(column)];
  }
  bool Lit(const FontGlyph& glyph, int column, int row) const { return At(glyph, column, row) != background; }
  // One bit a pixel, as the one-colour formats store a row of the drawn columns: the
  // leftmost in the top bit of byte 0, the bits past the width 0.
  int RowBytes(const FontGlyph& glyph) const { return (glyph.width + 7) / 8; }
  std::uint8_t RowByte(const FontGlyph& glyph, int row, int index) const;
  const FontGlyph* Find(char32_t code) const;
  // The numbers of the colours the glyphs' ink uses, rising.
  std::vector<std::uint16_t> InkColours() const;
};

// How the glyphs are set: --proportional, --spacing, --space-width, --baseline.
struct FontSetting {
  bool proportional = false;
  std::optional<int> spacing;     // -(width - 1)..31; default 1 proportional, else 0
  std::optional<int> spaceWidth;  // space's advance, proportional; default half the cell rounded up
  std::optional<int> ascent;      // --baseline N; none: auto
};

// Gives every glyph its ink, drawn columns and advance, adds an empty space where there is
// none, and sets the baseline. Returns the words that say how the baseline was chosen
// ("ascent 12 of 16, from the digits and capitals").
std::string SetGlyphs(FontModel& font, const FontSetting& setting);

// The codes held, as runs: "32 to 126, 9617".
std::string CodeRanges(const FontModel& font);

// The background cells stand on when none is given: the commonest colour of their borders
// (the first and last row and column of each cell counted), the lowest colour on a tie; 0
// where no cell was counted.
class BorderColours {
 public:
  // Counts the border of a width x height cell whose colour at (column, row) is at(column, row).
  template <typename ColourAt>
  void Count(int width, int height, ColourAt at) {
    for (int column = 0; column < width; ++column) {
      for (int row = 0; row < height; ++row) {
        if (column == 0 || row == 0 || column == width - 1 || row == height - 1) ++counts_[at(column, row)];
      }
    }
  }
  std::uint32_t Commonest() const;

 private:
  std::unordered_map<std::uint32_t, std::size_t> counts_;
};

// One Runica font file and the code of its first glyph.
struct FontSource {
  std::string path;
  long first = 32;
};

// The glyphs of Runica font files of one size (62 glyphs each, column by column) at their
// codes, in the palette's colours; a cell all 0 (never stored) is left out, and so is one
// all of the background but space. background: the colour that is no ink; none: the
// commonest of the stored glyphs' borders (the lowest on a tie). Two files giving one code
// are refused.
FontModel FontOfFontFiles(const std::vector<FontSource>& sources, int width, int height, const Colours& palette,
                          std::optional<int> background);

// Whether `code` is a Unicode scalar value: up to U+10FFFF and no surrogate.
bool IsCharacter(long code);

}  // namespace Convert
