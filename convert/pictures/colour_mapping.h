// SPDX-License-Identifier: MIT
// convert/pictures/colour_mapping.h — a true-colour frame (the 320x200 of a CEL, or a picture at its
// own size) as colour indices and a palette: exactly when it has at most 256 colours,
// otherwise reduced with libimagequant; and the palette of a paletted picture completed. Either way the entries Runica draws its interface in keep
// their default colours whenever the picture leaves room for them.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "convert/base/gimp_palette.h"
#include "convert/pictures/cel_file.h"
#include "convert/pictures/picture_fit.h"

namespace Convert {

// The entries Runica draws its menus, box, readout and questions in (0 black fields, 4 red
// bands, 7 menu face, 32 box outline, 50 lettering, 64 cross cursor, 128 separators), in the
// order a picture of too many colours takes them over: the red bands behind reserved
// entries first, then the thin separators and the cross cursor, the black fields, the box
// outline, the menu face, and the lettering, which every text needs, last.
constexpr std::array<std::uint8_t, 7> kInterfaceColours = {4, 128, 64, 0, 32, 7, 50};
constexpr std::size_t kFreeEntries = 256 - kInterfaceColours.size();

bool IsInterfaceColour(std::size_t entry);

// The palette Runica starts with and OLD PAL returns to (its PALLETTE.COL): the VGA
// power-on colours. Every entry a converted picture leaves unused holds its colour.
const Palette& DefaultPalette();

// "4", "4 and 128", "4, 128 and 64".
std::string EntryList(const std::vector<std::uint8_t>& entries);

struct MappedColours {
  // The frame's pixels, one index each (map.Pixels() of them, which only for the 320x200
  // frame makes a CEL), and the palette; entries no pixel uses are the default's.
  Cel cel;
  // The same palette in 8 bits: each entry a pixel uses in the frame's own colour (the
  // reduced colour when quantized), the others cel.palette's widened.
  Colours exact{};
  std::size_t colours = 0; // distinct colours of the frame
  std::size_t entries = 0; // palette entries the pixels use
  bool quantized = false;  // reduced to the palette's colours rather than kept exactly
};

// `rgb` holds the frame's red, green and blue bytes, pixel after pixel, with the padding of
// `map` black. Picture colours take the entries that are not interface colours, in the
// order they first appear; a colour equal to one of the interface colours widened to 8 bits
// takes that colour's entry instead, so the padding is colour 0 (one that only rounds to it
// in the DAC's 6 bits takes an entry of its own). More than 256 colours are reduced to at most kFreeEntries of their own beside the interface colours.
// `input` names the picture in errors.
MappedColours MapColours(std::span<const std::uint8_t> rgb, const FrameMap& map, bool dither,
                         const std::string& input);

// The interface entries of a CEL made by MapColours that hold picture colours for want of
// room, in kInterfaceColours' order: none when the picture had no more than kFreeEntries
// colours besides those equal to the interface colours.
std::vector<std::uint8_t> InterfaceColoursTaken(const Cel& cel);

struct PalettedColours {
  // Interface entries the picture's pixels show in a colour of their own, left there.
  std::vector<std::uint8_t> inUse;
  // Interface entries whose pixels and colour were moved to a free entry: (from, to).
  std::vector<std::pair<std::uint8_t, std::uint8_t>> moved;
};

// A paletted picture's frame (map.Pixels() indices in `cel`), its indices and the colours
// its pixels use as they are: every entry no pixel of the picture uses (the padding of `map`
// does not count) gets the default colour. With `freeInterface`, the pixels of each interface entry in use in a colour of its
// own move to an entry nothing uses, with that colour, the lettering and the menu face
// first, as long as such entries are left; the padding stays 0.
// `exact`, when given, holds the picture's palette in its 8 bits and is completed and moved
// along with it (the entries no pixel uses widened from the default).
PalettedColours CompletePalette(Cel& cel, const FrameMap& map, bool freeInterface, Colours* exact = nullptr);

}  // namespace Convert
