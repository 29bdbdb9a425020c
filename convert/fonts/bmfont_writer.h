// SPDX-License-Identifier: MIT
// convert/fonts/bmfont_writer.h — a font as a BMFont: the descriptor (text or XML) and its atlas,
// an RGBA PNG of the glyphs in their own colours on a transparent background, packed in a
// grid with one pixel between cells, a power of two on each side.
#pragma once
#include <string>
#include <vector>

#include "convert/fonts/font_model.h"
#include "convert/fonts/png_sheet.h"

namespace Convert {

enum class BmFontFlavour { Text, Xml };

struct BmFontAtlas {
  RgbaImage image;
  int columns = 0;               // cells across; glyph n of the font is in cell n
  int cellWidth = 0;             // the widest glyph's drawn columns
  int CellX(std::size_t n) const { return static_cast<int>(n) % columns * (cellWidth + 1); }
  int CellY(std::size_t n, int height) const { return static_cast<int>(n) / columns * (height + 1); }
};

// Every glyph's drawn columns x the cell height, the background transparent.
BmFontAtlas PackBmFontAtlas(const FontModel& font);

// The descriptor: `face` names the font, `pageFile` the atlas beside it.
std::string BmFontDescriptor(const FontModel& font, const BmFontAtlas& atlas, const std::string& face,
                             const std::string& pageFile, BmFontFlavour flavour);

// The atlas's path for the descriptor at `output`: BASE_0.png beside it.
std::string BmFontAtlasPath(const std::string& output);

}  // namespace Convert
