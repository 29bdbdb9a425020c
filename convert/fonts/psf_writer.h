// SPDX-License-Identifier: MIT
// convert/fonts/psf_writer.h — a font file as a PSF2 console font: one bit a pixel, colour 0 off,
// every other colour on, with a Unicode table that maps glyph k to U+(first + k).
#pragma once
#include <cstdint>
#include <vector>

#include "convert/fonts/font_file.h"

namespace Convert {

// The codes first..first + 61 must all be Unicode scalar values.
std::vector<std::uint8_t> Psf2Font(const FontFile& font);

}  // namespace Convert
