// SPDX-License-Identifier: MIT
// convert/base/gimp_palette.h — 256 colours of 8 bits a component, written and read as a GIMP
// palette (the text file GIMP, Krita, Inkscape and Aseprite read), beside the palette files
// of 6-bit DAC values that Runica itself loads.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "convert/base/convert_files.h"

namespace Convert {

// 256 entries of red, green, blue, each 0..255.
using Colours = std::array<std::uint8_t, 768>;

// A palette file's entries as 8-bit colours (DacTo8), and 8-bit colours rounded to the DAC.
Colours Widened(const Palette& palette);
Palette Rounded(const Colours& colours);

// "NAME.gpl" for "NAME.COL": the extension replaced by ".gpl", in lower case whatever the
// case of the one it replaces; ".gpl" added where there is none.
std::string GimpPaletteNameBeside(const std::string& palettePath);

// Whether `path` ends in ".gpl", in any case.
bool IsGimpPaletteName(const std::string& path);

// The name a GIMP palette written to `path` gives itself: the file's name without its
// extension.
std::string GimpPaletteTitle(const std::string& path);

// The text of a GIMP palette of the 256 colours, called `name`.
std::vector<std::uint8_t> GimpPaletteBytes(const Colours& colours, const std::string& name);

// Whether `bytes` begin as a GIMP palette does ("GIMP Palette" on the first line).
bool IsGimpPalette(const std::vector<std::uint8_t>& bytes);

// The colours of a GIMP palette's text: "Name:" and "Columns:" lines, comments (#) and blank
// lines are skipped; each other line is "R G B" (each 0..255) and perhaps a name. Up to 256
// entries; the entries it leaves out are black. Anything else is an Error naming `path` and
// the line.
Colours ParseGimpPalette(const std::vector<std::uint8_t>& bytes, const std::string& path);

// The colours a --palette file gives: a GIMP palette (told by its first line, whatever the
// file's name) as its 8-bit colours, else a palette file of 768 bytes widened.
Colours ReadColoursFile(const std::string& path);

}  // namespace Convert
