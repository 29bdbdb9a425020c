// SPDX-License-Identifier: MIT
// convert/sample_command.cpp — setting the text and drawing it.
#include "convert/sample_command.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "convert/base/convert_files.h"
#include "convert/font_export.h"
#include "convert/fonts/glyph_colours.h"
#include "convert/fonts/png_sheet.h"
#include "convert/recorded_palette.h"
#include "platform/screen/cp437.h"

namespace Convert {

namespace {

// Sets a line of text in a font and writes it as an enlarged PNG. The text is decoded into one row
// of glyph pointers per line, the rows are measured to size the picture, and each lit font pixel
// is then painted as a square block. Refusals over the file extension, an empty result or the size
// come before any pixel is allocated. The limit here applies to each side after scaling.
constexpr int kLargestPicture = 16384;  // pixels; a picture past this is a mistake, not a sample

// Names a character for the note on those left out: printable ASCII as itself, anything else in
// hexadecimal with at least four digits, so 0xE9 gives "U+00E9".
std::string Character(long code) {
  if (code >= 0x20 && code < 0x7F) return std::string(1, static_cast<char>(code));
  char text[16];
  std::snprintf(text, sizeof text, "U+%04lX", static_cast<unsigned long>(code));
  return text;
}

}  // namespace

std::vector<std::string> RunSample(const SampleCommand& c) {
  std::string extension = std::filesystem::path(c.output).extension().string();
  // Folds ASCII letters only, so ".PNG" is accepted whatever the locale.
  for (char& ch : extension) ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
  if (extension != ".png") {
    throw Error(c.output, "unknown format " + (extension.empty() ? std::string("(no extension)") : "\"" + extension + "\"") +
                              " (sample writes .png)");
  }
  CheckSetting(c.setting, c.width, c.height, c.input);
  std::vector<FontSource> sources = {{c.input, c.first}};
  sources.insert(sources.end(), c.added.begin(), c.added.end());
  // A palette given in the command wins; the record is consulted only without one, and only for
  // the main input, not for the added fonts.
  const std::optional<RecordedColours> recorded = c.palette ? std::nullopt : RecordedGimpPalette(c.input);
  FontModel font = FontOfFontFiles(sources, c.width, c.height,
                                   PaletteOrPowerOn(recorded ? std::optional(recorded->gimpPalette) : c.palette),
                                   std::nullopt);
  // Must come before the rows are built: they keep pointers into `font` and are measured by each
  // glyph's width and advance.
  SetGlyphs(font, c.setting);

  // The glyphs of each line; characters the font does not hold are left out.
  std::vector<std::vector<const FontGlyph*>> lines(1);
  // Each missing character is kept once, in order of first appearance.
  std::vector<long> skipped;
  for (const char32_t code : Platform::Cp437::DecodeUtf8(c.text)) {
    if (code == U'\n') {
      lines.emplace_back();
    } else if (const FontGlyph* glyph = font.Find(code)) {
      lines.back().push_back(glyph);
    } else if (std::find(skipped.begin(), skipped.end(), static_cast<long>(code)) == skipped.end()) {
      skipped.push_back(static_cast<long>(code));
    }
  }
  // Each line as wide as its pen travels, or as its last glyph reaches where that is further.
  long widest = 0;
  for (const auto& line : lines) {
    long pen = 0, reach = 0;
    for (const FontGlyph* glyph : line) {
      // Two glyphs of width 8 and advance 6 reach 6 + 8 = 14 while the pen stops at 12, so 14
      // columns are needed to keep the last glyph whole.
      reach = std::max(reach, pen + glyph->width);
      pen += glyph->advance;
    }
    widest = std::max({widest, pen, reach});
  }
  const std::string range = "codes " + CodeRanges(font);
  if (widest == 0) throw Error(c.input, "the font holds none of the characters of --text (it holds " + range + ")");
  const long width = widest * c.scale;
  const long height = static_cast<long>(lines.size()) * c.height * c.scale;
  // Tested while the sizes are still `long`, before they are narrowed to `int` and the pixels
  // allocated.
  if (width > kLargestPicture || height > kLargestPicture) {
    throw Error(c.output, std::to_string(width) + "x" + std::to_string(height) + " pixels is too large for a sample (" +
                              std::to_string(kLargestPicture) + " a side at most); use a shorter --text or a smaller --scale");
  }

  // Packs a palette entry as 0xAARRGGBB with full alpha: red 255, green 128, blue 0 becomes
  // 0xFFFF8000.
  const auto opaque = [&](std::uint16_t number) {
    const Rgb& rgb = font.colours[number];
    return 0xFF000000u | static_cast<std::uint32_t>(rgb[0]) << 16 | static_cast<std::uint32_t>(rgb[1]) << 8 | rgb[2];
  };
  RgbaImage image;
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  // Between the glyphs and past the end of a shorter line, the font's background colour.
  image.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), opaque(font.background));
  for (std::size_t line = 0; line < lines.size(); ++line) {
    long pen = 0;
    for (const FontGlyph* glyph : lines[line]) {
      for (int column = 0; column < glyph->width; ++column) {
        for (int row = 0; row < c.height; ++row) {
          // Unlit pixels are skipped rather than painted as background, so where an advance is
          // smaller than the width, the earlier glyph still shows through the gaps of the next.
          if (!font.Lit(*glyph, glyph->left + column, row)) continue;
          const std::uint32_t colour = opaque(font.At(*glyph, glyph->left + column, row));
          const long x0 = (pen + column) * c.scale;
          // At scale 3 and height 16, row 4 of the second line starts at (16 + 4) * 3 = 60 and
          // fills picture rows 60 to 62.
          const long y0 = (static_cast<long>(line) * c.height + row) * c.scale;
          for (long y = y0; y < y0 + c.scale; ++y) {
            std::fill_n(image.pixels.begin() + y * width + x0, c.scale, colour);
          }
        }
      }
      pen += glyph->advance;
    }
  }
  WriteFileAtomically(c.output, PngBytes(image, c.output));

  std::vector<std::string> out = {"wrote " + c.output + ": " + std::to_string(image.width) + "x" +
                                  std::to_string(image.height) + " pixels" +
                                  (recorded ? ", in the colours of " + recorded->gimpPalette + ", beside " +
                                                  recorded->palette + ", the palette the record names for " + c.input
                                            : std::string())};
  // Missing characters don't fail the command as long as something could be drawn; they are only
  // reported after the picture is written.
  if (!skipped.empty()) {
    std::string list;
    for (const long code : skipped) {
      if (!list.empty()) list += ' ';
      list += Character(code);
    }
    out.push_back("note: left out the characters the font does not hold (it holds " + range + "): " + list);
  }
  return out;
}

}  // namespace Convert
