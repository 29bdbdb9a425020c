// SPDX-License-Identifier: MIT
// convert/import_command.cpp — reading a BDF or PSF font's bitmaps and writing the cells of codes
// 32..93 column by column, as SAVE does.
#include "convert/import_command.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>

#include "convert/base/convert_files.h"
#include "convert/fonts/export_formats.h"
#include "convert/fonts/font_file.h"
#include "platform/core/font_sizes.h"
#include "platform/screen/psf_file.h"

namespace Convert {

namespace {

// Converts a BDF or PSF bitmap font into a font file of raw pixels for a fixed range of codes.
// RunImport reads the file, unpacks it where needed and picks a reader by extension; each reader
// fills a BitmapFont, a map from character to a grid of on and off. RunImport then turns the row
// order of those grids into the file's column order, with one colour index for ink and one for
// background. For a cell size out of range the readers return early with the size set, and
// RunImport refuses it for both formats.
constexpr char32_t kFirstCode = 32;
// 64 MiB, handed both to the reading of the file and to its unpacking, as a small gzip file can
// hold a large font.
constexpr std::uint64_t kLargestFont = 64u << 20;

// A one-colour font's cells: each a height x width grid of on and off, row by row.
struct BitmapFont {
  int width = 0, height = 0;
  // Filled with emplace, so the first bitmap given for a character stays and later ones are
  // ignored.
  std::map<char32_t, std::vector<bool>> cells;
};

std::string Text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// The -1 for any other character is how ReadBdf notices a row that ends too soon or is not
// hexadecimal.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// BDF: the font's bounding box is the cell; each glyph's BBX places its bitmap in it.
BitmapFont ReadBdf(const std::string& path, const std::string& text) {
  BitmapFont font;
  std::istringstream lines(text);
  std::string line;
  int boxX = 0, boxY = 0;
  bool haveBox = false;
  // This and the BBX values below carry over from line to line until a BITMAP line uses them, so a
  // glyph's ENCODING and BBX must come before its BITMAP.
  long encoding = -1;
  int w = 0, h = 0, x = 0, y = 0;
  const auto damaged = [&](const std::string& what) { return Error(path, "not a BDF font I can read: " + what); };
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string keyword;
    words >> keyword;
    if (keyword == "FONTBOUNDINGBOX") {
      if (!(words >> font.width >> font.height >> boxX >> boxY)) throw damaged("FONTBOUNDINGBOX");
      haveBox = true;
    } else if (keyword == "ENCODING") {
      // A failed read can leave 0 or the previous glyph's number, and the bitmap would be stored
      // under it. A negative number keeps the glyph out of the map.
      if (!(words >> encoding)) encoding = -1;
    } else if (keyword == "BBX") {
      if (!(words >> w >> h >> x >> y) || w < 0 || h < 0) throw damaged("BBX");
    } else if (keyword == "BITMAP") {
      if (!haveBox) throw damaged("no FONTBOUNDINGBOX before the glyphs");
      // Checked before the cell is allocated, so width * height stays small.
      if (!Platform::FontSizes::IsSide(font.width) || !Platform::FontSizes::IsSide(font.height)) {
        break;  // refused below, with the size
      }
      std::vector<bool> cell(static_cast<std::size_t>(font.width * font.height), false);
      // Both heights are measured from the baseline: the box's top is at height + boxY, the
      // bitmap's at y + h. With a box 16 high, boxY -4, and a bitmap 10 high at y 0, the first row
      // is 12 - 10 = 2.
      const int top = (font.height + boxY) - (y + h);  // the bitmap's first row in the cell
      const int left = x - boxX;
      for (int row = 0; row < h; ++row) {
        // The rows are taken from the same stream, so the outer loop does not see them as
        // keywords.
        if (!std::getline(lines, line)) throw damaged("a BITMAP ends early");
        for (int column = 0; column < w; ++column) {
          // One hexadecimal digit holds four pixels, the highest bit leftmost: column 5 is in
          // digit 1, under the mask 8 >> 1 = 4.
          const std::size_t digit = static_cast<std::size_t>(column / 4);
          const int value = digit < line.size() ? HexDigit(line[digit]) : -1;
          if (value < 0) throw damaged("a BITMAP row is short");
          // A bitmap may reach outside the font's box; those pixels are dropped and the rest is
          // kept.
          const int cx = left + column, cy = top + row;
          if ((value & (8 >> (column % 4))) && cx >= 0 && cy >= 0 && cx < font.width && cy < font.height) {
            cell[static_cast<std::size_t>(cy * font.width + cx)] = true;
          }
        }
      }
      if (encoding >= 0) font.cells.emplace(static_cast<char32_t>(encoding), std::move(cell));
    }
  }
  if (!haveBox) throw damaged("no FONTBOUNDINGBOX");
  return font;
}

// PSF 1 or 2: each position's bitmap, and its characters from the Unicode table (without
// one, position c is character c).
BitmapFont ReadPsf(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  namespace Psf = Platform::PsfFile;
  BitmapFont font;
  Psf::Header header;
  std::string reason;
  if (!Psf::ReadHeader(bytes, header, reason)) throw Error(path, reason);
  // The header's numbers are unsigned 32-bit; the cap keeps them positive as int, and 1024 is
  // still far too large to be accepted.
  font.width = static_cast<int>(std::min<std::uint32_t>(header.width, 1024));
  font.height = static_cast<int>(std::min<std::uint32_t>(header.height, 1024));
  if (!Platform::FontSizes::IsSide(font.width) || !Platform::FontSizes::IsSide(font.height)) {
    return font;  // refused by the caller, with the size
  }
  Psf::Font psf;
  if (!Psf::Read(bytes, psf, reason)) throw Error(path, reason);
  const auto cellOf = [&](std::size_t position) {
    std::vector<bool> cell(static_cast<std::size_t>(font.width * font.height), false);
    for (int row = 0; row < font.height; ++row) {
      for (int column = 0; column < font.width; ++column) {
        cell[static_cast<std::size_t>(row * font.width + column)] =
            psf.Lit(position, static_cast<std::size_t>(column), static_cast<std::size_t>(row));
      }
    }
    return cell;
  };
  for (std::size_t position = 0; position < header.count; ++position) {
    if (!header.hasTable) {
      font.cells.emplace(position, cellOf(position));
      continue;
    }
    // Characters that share a position each get their own copy of its cell, and a position without
    // characters adds nothing.
    for (const char32_t code : psf.characters[position]) font.cells.emplace(code, cellOf(position));
  }
  return font;
}

}  // namespace

std::vector<std::string> RunImport(const ImportCommand& c) {
  std::string name = c.input;
  std::vector<std::uint8_t> bytes = ReadWholeFile(c.input, kLargestFont);
  // Console fonts come as FONT.psf.gz: a gzipped name must hold a gzip file, and a PSF
  // font is unpacked wherever it is gzipped.
  const auto gunzip = [&] {
    if (std::string reason; !Platform::PsfFile::Gunzip(bytes, kLargestFont, reason)) throw Error(c.input, reason);
  };
  if (LowerCase(ExtensionOf(name)) == ".gz") {
    if (!Platform::PsfFile::IsGzip(bytes)) throw Error(c.input, "not a gzip file (no gzip magic number)");
    gunzip();
    // Takes off only .gz, so that FONT.psf.gz is judged by its inner extension.
    name = std::filesystem::path(name).replace_extension().string();
  }
  const std::string extension = LowerCase(ExtensionOf(name));
  BitmapFont font;
  if (extension == ".bdf") {
    font = ReadBdf(c.input, Text(bytes));
  } else if (extension == ".psf" || extension == ".psfu") {
    // Also runs on a plain .psf and on bytes already unpacked above, so it depends on Gunzip
    // accepting data that is not gzipped.
    gunzip();
    font = ReadPsf(c.input, bytes);
  } else {
    throw Error(c.input, "import reads a .bdf or .psf font (or one gzipped, .bdf.gz or .psf.gz)");
  }
  const auto size = std::to_string(font.width) + "x" + std::to_string(font.height);
  if (!Platform::FontSizes::IsSide(font.width) || !Platform::FontSizes::IsSide(font.height)) {
    throw Error(c.input, "its cells are " + size + ", and a Runica font's are 2 to 31 pixels a side");
  }
  const auto w = static_cast<std::size_t>(font.width), h = static_cast<std::size_t>(font.height);
  // Filled with 0, so a code the font lacks has index 0 throughout, whatever c.background is.
  std::vector<std::uint8_t> out(static_cast<std::size_t>(kGlyphCount) * w * h, 0);
  int found = 0;
  for (int k = 0; k < kGlyphCount; ++k) {
    const auto it = font.cells.find(kFirstCode + static_cast<char32_t>(k));
    if (it == font.cells.end()) continue;  // left unstored
    ++found;
    for (std::size_t column = 0; column < w; ++column) {
      for (std::size_t row = 0; row < h; ++row) {
        // Swaps rows and columns: in 8x16 cells, glyph 1, column 2, row 3 goes from bit 3 * 8 + 2
        // = 26 to byte (8 + 2) * 16 + 3 = 163.
        out[(static_cast<std::size_t>(k) * w + column) * h + row] =
            static_cast<std::uint8_t>(it->second[row * w + column] ? c.ink : c.background);
      }
    }
  }
  // One code in the range is enough; the closing line tells how many were found.
  if (found == 0) throw Error(c.input, "it holds none of the codes 32 to 93");
  WriteFileAtomically(c.output, out);
  return {"wrote " + c.output + ": codes 32 to 93 of " + std::filesystem::path(c.input).filename().string() +
          " in cells of " + size + ", " + std::to_string(found) + " of them in the font (read it with --size " + size +
          ")"};
}

}  // namespace Convert
