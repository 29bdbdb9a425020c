// SPDX-License-Identifier: MIT
// convert/fonts/font_file.cpp — reading a font file and checking it against its size.
#include "convert/fonts/font_file.h"

#include "convert/base/convert_files.h"

namespace Convert {

namespace {

// Reads a font file that has no header to tell its glyph size: ReadFontFile checks the size the
// caller gives, works out the byte count from it and has ReadFileOfSize hold the file to that.
std::string SizeText(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

}  // namespace

FontFile ReadFontFile(const std::string& path, int width, int height) {
  if (!Platform::FontSizes::IsSide(width) || !Platform::FontSizes::IsSide(height)) {
    throw Error(path, "size " + SizeText(width, height) + " is out of range (width and height are 2 to 31 each)");
  }
  FontFile font;
  font.width = width;
  font.height = height;
  const std::uint64_t expected = Platform::FontSizes::FileBytes(width, height);
  // Words the refusal from the file's real length. For 8x16 the file must have 62 x 8 x 16 = 7936
  // bytes.
  font.bytes = ReadFileOfSize(path, expected, [&](std::uint64_t actual) {
    std::string reason = std::to_string(actual) + " bytes, which is not 62 glyphs of " + SizeText(width, height) +
                         " (" + std::to_string(expected) + " bytes)";
    const std::string fits = Platform::FontSizes::SizesThatFit(actual);
    if (!fits.empty()) reason += "; it would fit --size " + fits;
    return reason;
  });
  return font;
}

}  // namespace Convert
