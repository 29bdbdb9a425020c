// SPDX-License-Identifier: MIT
// data/make_data.cpp — runica-make-data FONT_SOURCE OUTDIR: writes the program's data files
// into OUTDIR: SMALL.FON from the readable font source, PALLETTE.COL (the VGA power-on
// palette) and SAMPLE.CEL, a full-screen picture of the characters " " to "Z" to grab from.
#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "data/sample_layout.h"
#include "platform/core/cel_format.h"
#include "platform/core/colour_table.h"

namespace {

constexpr int kFirstGlyph = 32;   // " "
constexpr int kGlyphCount = 62;   // " " .. "]"
constexpr int kGlyphBytes = 25;
using FontBytes = std::array<std::uint8_t, kGlyphCount * kGlyphBytes>;

constexpr int kWidth = Platform::CelFormat::kWidth;
constexpr int kHeight = Platform::CelFormat::kHeight;
using Picture = std::vector<std::uint8_t>;

struct SourceError {
  int line;
  std::string what;
};

// The source: lines "char CODE 'C'", each followed by five rows of five cells, # lit and
// . unlit, for the codes 32 to 93 in order; lines starting with ";" and blank lines are
// skipped. Bytes are [column][row], 1 for lit.
FontBytes ParseFont(std::istream& in) {
  FontBytes font{};
  std::string text;
  int lineNo = 0;
  int glyph = -1;   // glyph being read
  int row = 5;      // rows of it read so far
  while (std::getline(in, text)) {
    ++lineNo;
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (text.empty() || text[0] == ';') continue;
    if (text.rfind("char ", 0) == 0) {
      if (row != 5) throw SourceError{lineNo, "the glyph before this one has fewer than 5 rows"};
      ++glyph;
      if (glyph >= kGlyphCount) throw SourceError{lineNo, "more than 62 glyphs"};
      const int code = kFirstGlyph + glyph;
      const std::string expected = "char " + std::to_string(code) + " '" + static_cast<char>(code) + "'";
      if (text != expected) throw SourceError{lineNo, "expected \"" + expected + "\""};
      row = 0;
      continue;
    }
    if (glyph < 0 || row == 5) throw SourceError{lineNo, "a row outside a glyph"};
    if (text.size() != 5 || text.find_first_not_of("#.") != std::string::npos)
      throw SourceError{lineNo, "a row must be five cells of # or ."};
    for (int column = 0; column < 5; ++column)
      font[static_cast<std::size_t>(glyph * kGlyphBytes + column * 5 + row)] = text[column] == '#' ? 1 : 0;
    ++row;
  }
  if (glyph != kGlyphCount - 1 || row != 5) throw SourceError{lineNo, "the source must end after 62 whole glyphs"};
  return font;
}

bool Lit(const FontBytes& font, int code, int column, int row) {
  return font[static_cast<std::size_t>((code - kFirstGlyph) * kGlyphBytes + column * 5 + row)] != 0;
}

// A glyph at `scale` with its top-left corner at (x, y).
void DrawGlyph(Picture& picture, const FontBytes& font, int code, int x, int y, int scale, std::uint8_t colour) {
  for (int column = 0; column < 5; ++column)
    for (int row = 0; row < 5; ++row) {
      if (!Lit(font, code, column, row)) continue;
      for (int dy = 0; dy < scale; ++dy)
        for (int dx = 0; dx < scale; ++dx)
          picture[static_cast<std::size_t>((y + row * scale + dy) * kWidth + x + column * scale + dx)] = colour;
    }
}

// A line of text at the font's own size, centred, its glyphs on rows y..y+4.
void DrawCentredText(Picture& picture, const FontBytes& font, const std::string& text, int y, std::uint8_t colour) {
  const int width = static_cast<int>(text.size()) * 6 - 1;
  int x = (kWidth - width) / 2;
  for (char c : text) {
    DrawGlyph(picture, font, static_cast<unsigned char>(c), x, y, 1, colour);
    x += 6;
  }
}

Picture DrawSample(const FontBytes& font) {
  Picture picture(static_cast<std::size_t>(kWidth) * kHeight, 0);
  using namespace SampleLayout;
  constexpr std::uint8_t kDotColour = 18;     // a dark grey: marks the cell corners
  constexpr std::uint8_t kTitleColour = 31;   // white
  constexpr std::uint8_t kHintColour = 26;    // mid grey
  const int rows = (kLastChar - kFirstChar) / kColumns + 1;
  for (int gy = 0; gy <= rows; ++gy)
    for (int gx = 0; gx < kColumns; ++gx)
      picture[static_cast<std::size_t>((kGridTop + gy * kCellSize) * kWidth + kGridLeft + gx * kCellSize)] = kDotColour;
  for (int c = kFirstChar; c <= kLastChar; ++c) {
    const Point at = GlyphOrigin(c);
    DrawGlyph(picture, font, c, at.x, at.y, kScale, static_cast<std::uint8_t>(GlyphColour(c)));
  }
  DrawCentredText(picture, font, "RUNICA SAMPLE PICTURE", 30, kTitleColour);
  DrawCentredText(picture, font, "PUT THE BOX ON A LETTER AND PRESS ITS KEY", 160, kHintColour);
  DrawCentredText(picture, font, "CLICK THE TOP STRIP FOR THE MENU", 170, kHintColour);
  return picture;
}

bool WriteFile(const std::filesystem::path& path, const std::uint8_t* bytes, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
  out.close();
  if (!out) {
    std::cerr << "runica-make-data: cannot write " << path.string() << "\n";
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: runica-make-data FONT_SOURCE OUTDIR\n";
    return 2;
  }
  const std::filesystem::path source = argv[1];
  const std::filesystem::path outdir = argv[2];

  std::ifstream in(source);
  if (!in) {
    std::cerr << "runica-make-data: cannot read " << source.string() << "\n";
    return 1;
  }
  FontBytes font{};
  try {
    font = ParseFont(in);
  } catch (const SourceError& e) {
    std::cerr << "runica-make-data: " << source.string() << ":" << e.line << ": " << e.what << "\n";
    return 1;
  }

  std::error_code ec;
  std::filesystem::create_directories(outdir, ec);
  const auto& palette = Platform::ColourTable::PowerOnPalette();
  const std::vector<std::uint8_t> cel = Platform::CelFormat::CelFileBytes(palette, DrawSample(font));
  const bool written = WriteFile(outdir / "SMALL.FON", font.data(), font.size()) &&
                       WriteFile(outdir / "PALLETTE.COL", palette.data(), palette.size()) &&
                       WriteFile(outdir / "SAMPLE.CEL", cel.data(), cel.size());
  return written ? 0 : 1;
}
