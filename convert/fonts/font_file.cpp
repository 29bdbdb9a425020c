// SPDX-License-Identifier: MIT
// convert/fonts/font_file.cpp — reading a font file and checking it against its size.
#include "convert/fonts/font_file.h"

#include "convert/convert_files.h"

namespace Convert {

namespace {

std::string SizeText(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

// The sizes at which a file of `bytes` bytes would be a font file, as "10x10, 5x20".
std::string SizesThatFit(std::uint64_t bytes) {
  std::string sizes;
  if (bytes == 0 || bytes % kGlyphCount != 0) return sizes;
  const std::uint64_t cell = bytes / kGlyphCount;
  for (int w = kSmallestSide; w <= kLargestSide; ++w) {
    for (int h = kSmallestSide; h <= kLargestSide; ++h) {
      if (static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h) != cell) continue;
      if (!sizes.empty()) sizes += ", ";
      sizes += SizeText(w, h);
    }
  }
  return sizes;
}

}  // namespace

FontFile ReadFontFile(const std::string& path, int width, int height) {
  const auto inRange = [](int side) { return side >= kSmallestSide && side <= kLargestSide; };
  if (!inRange(width) || !inRange(height)) {
    throw Error(path, "size " + SizeText(width, height) + " is out of range (width and height are 2 to 31 each)");
  }
  FontFile font;
  font.width = width;
  font.height = height;
  const std::size_t expected = static_cast<std::size_t>(kGlyphCount) * static_cast<std::size_t>(width) *
                               static_cast<std::size_t>(height);
  font.bytes = ReadFileOfSize(path, expected, [&](std::uint64_t actual) {
    std::string reason = std::to_string(actual) + " bytes, which is not 62 glyphs of " + SizeText(width, height) +
                         " (" + std::to_string(expected) + " bytes)";
    const std::string fits = SizesThatFit(actual);
    if (!fits.empty()) reason += "; it would fit --size " + fits;
    return reason;
  });
  return font;
}

}  // namespace Convert
