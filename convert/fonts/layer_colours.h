// SPDX-License-Identifier: MIT
// convert/fonts/layer_colours.h — the palette of a TrueType font's colour layers: its glyphs'
// distinct ink colours, at most 256, more reduced to 256 with libimagequant.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Convert {

using Rgb = std::array<std::uint8_t, 3>;

// The layers' palette made from a font's ink colours: entryOf[k] is the palette entry of ink
// colour k, -1 for a colour no pixel uses; two ink colours of the same RGB share an entry.
struct LayerColours {
  std::vector<Rgb> palette;
  std::vector<int> entryOf;
  std::size_t distinct = 0;  // distinct colours the pixels use, before any reduction
  bool Reduced() const { return distinct > palette.size(); }
};

// `colours` with `pixels[k]` pixels inked in colour k: the used ones in the order of their
// first index, or, past 256 of them, the 256 (or fewer) libimagequant makes for them, each
// colour weighted by its pixels, each mapped to its nearest. Throws Convert::Error("", ...)
// when libimagequant fails.
LayerColours ColoursOfLayers(const std::vector<Rgb>& colours, const std::vector<std::size_t>& pixels);

}  // namespace Convert
