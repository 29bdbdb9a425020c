// SPDX-License-Identifier: MIT
// convert/sample_command.cpp — setting the text and drawing it.
#include "convert/sample_command.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "convert/convert_files.h"
#include "convert/fonts/font_file.h"
#include "convert/fonts/glyph_colours.h"

namespace Convert {

namespace {

constexpr int kLargestPicture = 16384;  // pixels; a picture past this is a mistake, not a sample

// The code points of UTF-8 text; a byte that starts no valid sequence stands for itself,
// as Latin-1.
std::vector<long> CodePoints(const std::string& text) {
  std::vector<long> codes;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned lead = byte(i);
    std::size_t more = 0;
    long code = lead, least = 0;
    if (lead >= 0xC2 && lead <= 0xDF) more = 1, code = lead & 0x1F, least = 0x80;
    if (lead >= 0xE0 && lead <= 0xEF) more = 2, code = lead & 0x0F, least = 0x800;
    if (lead >= 0xF0 && lead <= 0xF4) more = 3, code = lead & 0x07, least = 0x10000;
    bool valid = lead < 0x80 || more > 0;
    for (std::size_t n = 1; valid && n <= more; ++n) {
      if (i + n >= text.size() || (byte(i + n) & 0xC0) != 0x80) {
        valid = false;
      } else {
        code = code << 6 | (byte(i + n) & 0x3F);
      }
    }
    if (more > 0 && (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))) valid = false;
    if (!valid) more = 0, code = lead;
    codes.push_back(code);
    i += more + 1;
  }
  return codes;
}

std::string Character(long code) {
  if (code >= 0x20 && code < 0x7F) return std::string(1, static_cast<char>(code));
  char text[16];
  std::snprintf(text, sizeof text, "U+%04lX", static_cast<unsigned long>(code));
  return text;
}

}  // namespace

std::vector<std::string> RunSample(const SampleCommand& c) {
  std::string extension = std::filesystem::path(c.output).extension().string();
  for (char& ch : extension) ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
  if (extension != ".png") {
    throw Error(c.output, "unknown format " + (extension.empty() ? std::string("(no extension)") : "\"" + extension + "\"") +
                              " (sample writes .png)");
  }
  const FontFile font = ReadFontFile(c.input, c.width, c.height, c.first);
  const Palette palette = PaletteOrPowerOn(c.palette);

  // The glyphs of each line; characters the font does not hold are left out.
  std::vector<std::vector<int>> lines(1);
  std::vector<long> skipped;
  for (const long code : CodePoints(c.text)) {
    if (code == '\n') {
      lines.emplace_back();
    } else if (code >= font.first && code < font.first + kGlyphCount) {
      lines.back().push_back(static_cast<int>(code - font.first));
    } else if (std::find(skipped.begin(), skipped.end(), code) == skipped.end()) {
      skipped.push_back(code);
    }
  }
  std::size_t longest = 0;
  for (const auto& line : lines) longest = std::max(longest, line.size());
  const std::string range = "codes " + std::to_string(font.first) + " to " + std::to_string(font.first + kGlyphCount - 1);
  if (longest == 0) throw Error(c.input, "the font holds none of the characters of --text (it holds " + range + ")");
  const long width = static_cast<long>(longest) * c.width * c.scale;
  const long height = static_cast<long>(lines.size()) * c.height * c.scale;
  if (width > kLargestPicture || height > kLargestPicture) {
    throw Error(c.output, std::to_string(width) + "x" + std::to_string(height) + " pixels is too large for a sample (" +
                              std::to_string(kLargestPicture) + " a side at most); use a shorter --text or a smaller --scale");
  }

  RgbaImage image;
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  // Past the end of a shorter line, the font's background colour.
  image.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                      OpaqueColour(palette, AutoBackground(font)));
  for (std::size_t line = 0; line < lines.size(); ++line) {
    for (std::size_t n = 0; n < lines[line].size(); ++n) {
      for (int column = 0; column < c.width; ++column) {
        for (int row = 0; row < c.height; ++row) {
          const std::uint32_t colour = OpaqueColour(palette, font.At(lines[line][n], column, row));
          const long x0 = (static_cast<long>(n) * c.width + column) * c.scale;
          const long y0 = (static_cast<long>(line) * c.height + row) * c.scale;
          for (long y = y0; y < y0 + c.scale; ++y) {
            std::fill_n(image.pixels.begin() + y * width + x0, c.scale, colour);
          }
        }
      }
    }
  }
  WriteFileAtomically(c.output, PngBytes(image, c.output));

  std::vector<std::string> out = {"wrote " + c.output + ": " + std::to_string(image.width) + "x" +
                                  std::to_string(image.height) + " pixels"};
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
