// SPDX-License-Identifier: MIT
// convert/import_command.h — `runica-convert import`: a one-colour font you already have (BDF, or
// a PSF console font) as a Runica font file, codes 32..93 at its cell size, to finish in the window.
#pragma once
#include <string>
#include <vector>

namespace Convert {

struct ImportCommand {
  std::string input, output;
  int ink = 0;         // --ink N: the colour index of the glyphs' pixels
  int background = 0;  // --background N: the colour of the rest of each cell
};

// Writes the font file whole or not at all; throws Convert::Error on failure.
std::vector<std::string> RunImport(const ImportCommand& command);

}  // namespace Convert
