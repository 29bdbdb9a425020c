// SPDX-License-Identifier: MIT
// convert/cel_commands.h — the subcommands around CEL files: `picture` (a picture in),
// `palette` (a CEL's own colours as a palette file) and `view` (a CEL out as a PNG).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "convert/base/gimp_palette.h"
#include "convert/pictures/picture_fit.h"

namespace Convert {

struct PictureCommand {
  std::string input, output;
  std::optional<std::string> palette;  // --palette OUT.COL
  Fit fit = Fit::Pad;
  bool dither = false;
  bool freeInterface = false;  // --free-ui-colours: a paletted picture's pixels off Runica's colours
};

struct PaletteCommand {
  std::string input, output;
};

struct ViewCommand {
  std::string input, output;
  std::optional<std::string> palette;  // --palette P.COL instead of the header's
};

// A picture converted as `picture` converts it, before anything is written: the CEL file's
// and the palette file's bytes, and how the colours and the size were taken ("12 colours,
// each kept; 640x400 scaled to 320x200"). Throws Convert::Error on failure.
struct ConvertedPicture {
  std::vector<std::uint8_t> cel, palette;
  Colours exact{};  // the palette's entries in 8 bits, those the pixels use in the picture's colours
  std::string how;
};
ConvertedPicture ConvertPicture(const PictureCommand& command);

// Each writes its outputs whole or not at all, throws Convert::Error on failure, and
// returns one line for each file written.
std::vector<std::string> RunPicture(const PictureCommand& command);
std::vector<std::string> RunPalette(const PaletteCommand& command);
std::vector<std::string> RunView(const ViewCommand& command);

}  // namespace Convert
