// SPDX-License-Identifier: MIT
// convert/pictures/cel_file.cpp — reading and writing full-screen CEL pictures.
#include "convert/pictures/cel_file.h"

#include <algorithm>

namespace Convert {

// The palette and pixels are copied out by fixed offsets, which relies on the file being exactly
// kCelBytes long.
Cel ReadCelFile(const std::string& path) {
  const std::vector<std::uint8_t> bytes = ReadFileOfSize(path, kCelBytes, [](std::uint64_t actual) {
    return "not a full-screen CEL (" + std::to_string(actual) + " bytes, a full-screen CEL has " +
           std::to_string(kCelBytes) + ")";
  });
  Cel cel;
  std::copy_n(bytes.begin() + Platform::CelFormat::kPaletteAt, kPaletteBytes, cel.palette.begin());
  // kCelHeaderBytes counts the palette too: pixels start at 32 + 768 = 800, and 64000 of them end
  // at 64800.
  std::copy_n(bytes.begin() + kCelHeaderBytes, kCelPixels, cel.pixels.begin());
  return cel;
}

// Cel keeps no header block, so the first 32 bytes of a file that was read are not carried over
// here.
std::vector<std::uint8_t> CelFileBytes(const Cel& cel) { return Platform::CelFormat::CelFileBytes(cel.palette, cel.pixels); }

}  // namespace Convert
