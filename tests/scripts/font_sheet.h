// SPDX-License-Identifier: MIT
// tests/scripts/font_sheet.h — a font sheet drawn by the tests with known glyphs: 7x9 cells,
// 10 to a row from (4, 6) with 3 pixels across and 2 down between them, on colour 17 (not
// 0, so that every export must find the background), the glyphs in many colours. As a CEL
// and as the font file that grabbing it must give.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace FontSheet {

using Bytes = std::vector<std::uint8_t>;

constexpr int kWidth = 7, kHeight = 9;
constexpr int kColumns = 10, kLeft = 4, kTop = 6, kGapX = 3, kGapY = 2;
constexpr std::uint8_t kBackground = 17;
constexpr int kBlankGlyph = 20;   // a cell left all background, as is space (glyph 0)
constexpr int kExtraCells = 3;    // drawn past the font's last code, 93, so left out
const std::string kCell = std::to_string(kWidth) + "x" + std::to_string(kHeight);

inline int CellX(int k) { return kLeft + (k % kColumns) * (kWidth + kGapX); }
inline int CellY(int k) { return kTop + (k / kColumns) * (kHeight + kGapY); }

// Column i, row j of the glyph in cell k: the border is background, inside a pattern of
// background and colours 40..69 that differs from cell to cell.
inline std::uint8_t Pixel(int k, int i, int j) {
  if (k == 0 || k == kBlankGlyph) return kBackground;
  if (i == 0 || j == 0 || i == kWidth - 1 || j == kHeight - 1) return kBackground;
  if ((i * 5 + j * 3 + k) % 4 == 0) return kBackground;
  return static_cast<std::uint8_t>(40 + (k * 7 + i + 2 * j) % 30);
}

// The header's palette: entry n is (n, 63 - n % 64, 3n) in 6 bits, unlike the power-on one.
inline Bytes HeaderPalette() {
  Bytes palette(768);
  for (std::size_t n = 0; n < 256; ++n) {
    palette[3 * n] = static_cast<std::uint8_t>(n % 64);
    palette[3 * n + 1] = static_cast<std::uint8_t>(63 - n % 64);
    palette[3 * n + 2] = static_cast<std::uint8_t>((3 * n) % 64);
  }
  return palette;
}

// The 320x200 picture, row by row: background everywhere, the 62 glyphs and the extra cells.
inline Bytes Picture() {
  Bytes pixels(320 * 200, kBackground);
  for (int k = 0; k < 62 + kExtraCells; ++k) {
    for (int i = 0; i < kWidth; ++i)
      for (int j = 0; j < kHeight; ++j)
        pixels[static_cast<std::size_t>((CellY(k) + j) * 320 + CellX(k) + i)] = Pixel(k, i, j);
  }
  return pixels;
}

inline Bytes Cel() {
  Bytes cel(32, 0);
  const Bytes palette = HeaderPalette(), pixels = Picture();
  cel.insert(cel.end(), palette.begin(), palette.end());
  cel.insert(cel.end(), pixels.begin(), pixels.end());
  return cel;
}

// The font file of codes 32..93: glyph k, column by column.
inline Bytes Font() {
  Bytes font;
  for (int k = 0; k < 62; ++k)
    for (int i = 0; i < kWidth; ++i)
      for (int j = 0; j < kHeight; ++j) font.push_back(Pixel(k, i, j));
  return font;
}

// The grab that cuts this sheet.
inline std::vector<std::string> GrabArguments() {
  return {"--cell", kCell, "--columns", std::to_string(kColumns), "--origin",
          std::to_string(kLeft) + "," + std::to_string(kTop), "--gap",
          std::to_string(kGapX) + "," + std::to_string(kGapY)};
}

}  // namespace FontSheet
