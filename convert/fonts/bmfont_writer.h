// SPDX-License-Identifier: MIT
// convert/fonts/bmfont_writer.h — a font as a BMFont: the descriptor (text or XML) and its atlas,
// an RGBA PNG of the glyphs in their own colours on a transparent background, packed in a
// grid with one pixel between cells, a power of two on each side.
#pragma once
#include <string>
#include <vector>

#include "convert/convert_files.h"
#include "convert/font_export.h"
#include "convert/fonts/font_file.h"
#include "convert/fonts/png_sheet.h"

namespace Convert {

enum class BmFontFlavour { Text, Xml };

struct BmFontAtlas {
  RgbaImage image;
  std::vector<int> glyphs;  // the glyphs it holds, in the order of the char records
  int columns = 0;          // cells across; glyph n of `glyphs` is in cell n
  int CellX(std::size_t n, int width) const { return static_cast<int>(n) % columns * (width + 1); }
  int CellY(std::size_t n, int height) const { return static_cast<int>(n) / columns * (height + 1); }
};

// Space and every glyph that is not all background, each W x H, the background transparent.
BmFontAtlas PackBmFontAtlas(const FontFile& font, const Palette& palette);

// The descriptor: `face` names the font, `pageFile` the atlas beside it; each glyph advances
// width + spacing.
std::string BmFontDescriptor(const FontFile& font, const BmFontAtlas& atlas, const std::string& face,
                             const std::string& pageFile, int spacing, BmFontFlavour flavour);

// The atlas's path for the descriptor at `output`: BASE_0.png beside it.
std::string BmFontAtlasPath(const std::string& output);

// `runica-convert font ... OUT.fnt`: the descriptor and its atlas, put in place together.
// Returns the lines that name them; `backgroundNote` tells how the background was chosen.
std::vector<std::string> WriteBmFont(const FontFile& font, const FontExportOptions& options,
                                     const std::string& backgroundNote);

}  // namespace Convert
