// SPDX-License-Identifier: MIT
// convert/colour_mapping.h — a true-colour frame as colour indices and a palette: exactly
// when it has at most 256 colours, otherwise reduced to 256 with libimagequant.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "convert/cel_file.h"
#include "convert/picture_fit.h"

namespace Convert {

struct MappedColours {
  Cel cel;                 // the pixels and the palette; entries no pixel uses are 0
  std::size_t colours = 0; // distinct colours of the frame
  std::size_t entries = 0; // palette entries in use: `colours`, or what quantizing made
  bool quantized = false;  // reduced to the palette's colours rather than kept exactly
};

// `rgb` holds the frame's red, green and blue bytes, pixel after pixel, with the padding of
// `map` black; the padding gets colour index 0, and entry 0 is then black. `input` names
// the picture in errors.
MappedColours MapColours(const std::vector<std::uint8_t>& rgb, const FrameMap& map, bool dither,
                         const std::string& input);

}  // namespace Convert
