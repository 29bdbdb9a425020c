// SPDX-License-Identifier: MIT
// convert/fonts/psf_writer.h — a font as a PSF2 console font: one bit a pixel, the background off,
// every other colour on; 256 positions (512 where more are needed), each code below 256 at its
// own position (or its code page's), the others at free ones, and a Unicode table naming them.
#pragma once
#include <cstdint>
#include <vector>

#include "convert/fonts/font_model.h"

namespace Convert {

constexpr std::size_t kMostPsfGlyphs = 512;

// A font of fixed width with at most 512 glyphs; positions it leaves out are blank.
std::vector<std::uint8_t> Psf2Font(const FontModel& font);

}  // namespace Convert
