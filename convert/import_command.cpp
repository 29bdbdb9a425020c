// SPDX-License-Identifier: MIT
// convert/import_command.cpp — reading a BDF or PSF font's bitmaps and writing the cells of codes
// 32..93 column by column, as SAVE does.
#include "convert/import_command.h"

#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>

#include "convert/base/convert_files.h"
#include "convert/fonts/export_formats.h"
#include "convert/fonts/font_file.h"
#include "platform/screen/cp437.h"

namespace Convert {

namespace {

constexpr char32_t kFirstCode = 32;
constexpr std::uint64_t kLargestFont = 64u << 20;

// A one-colour font's cells: each a height x width grid of on and off, row by row.
struct BitmapFont {
  int width = 0, height = 0;
  std::map<char32_t, std::vector<bool>> cells;
};

std::string Text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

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
      if (!(words >> encoding)) encoding = -1;
    } else if (keyword == "BBX") {
      if (!(words >> w >> h >> x >> y) || w < 0 || h < 0) throw damaged("BBX");
    } else if (keyword == "BITMAP") {
      if (!haveBox) throw damaged("no FONTBOUNDINGBOX before the glyphs");
      if (!Platform::FontSizes::IsSide(font.width) || !Platform::FontSizes::IsSide(font.height)) {
        break;  // refused below, with the size
      }
      std::vector<bool> cell(static_cast<std::size_t>(font.width * font.height), false);
      const int top = (font.height + boxY) - (y + h);  // the bitmap's first row in the cell
      const int left = x - boxX;
      for (int row = 0; row < h; ++row) {
        if (!std::getline(lines, line)) throw damaged("a BITMAP ends early");
        for (int column = 0; column < w; ++column) {
          const std::size_t digit = static_cast<std::size_t>(column / 4);
          const int value = digit < line.size() ? HexDigit(line[digit]) : -1;
          if (value < 0) throw damaged("a BITMAP row is short");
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

std::uint32_t Word(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
         static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// PSF 1 or 2: each position's bitmap, and its characters from the Unicode table (without
// one, position c is character c).
BitmapFont ReadPsf(const std::string& path, const std::vector<std::uint8_t>& b) {
  BitmapFont font;
  std::size_t offset = 0, count = 0, glyphBytes = 0, table = 0;
  bool psf2 = false, hasTable = false;
  if (b.size() >= 4 && b[0] == 0x36 && b[1] == 0x04) {
    font.width = 8;
    font.height = b[3];
    offset = 4;
    count = (b[2] & 1) ? 512 : 256;
    hasTable = (b[2] & 6) != 0;
    glyphBytes = b[3];
  } else if (b.size() >= 32 && Word(b, 0) == 0x864AB572) {
    psf2 = true;
    offset = Word(b, 8);
    hasTable = (Word(b, 12) & 1) != 0;
    count = Word(b, 16);
    glyphBytes = Word(b, 20);
    font.height = static_cast<int>(std::min<std::uint32_t>(Word(b, 24), 1024));
    font.width = static_cast<int>(std::min<std::uint32_t>(Word(b, 28), 1024));
  } else {
    throw Error(path, "not a PSF font (no PSF1 or PSF2 magic number)");
  }
  if (!Platform::FontSizes::IsSide(font.width) || !Platform::FontSizes::IsSide(font.height)) {
    return font;  // refused by the caller, with the size
  }
  const std::size_t rowBytes = static_cast<std::size_t>(font.width + 7) / 8;
  if (glyphBytes < rowBytes * static_cast<std::size_t>(font.height) || count > 65536 || offset > b.size() ||
      (b.size() - offset) / glyphBytes < count) {
    throw Error(path, "not a PSF font I can read: its glyphs run past the end of the file");
  }
  table = offset + count * glyphBytes;
  const auto cellOf = [&](std::size_t position) {
    std::vector<bool> cell(static_cast<std::size_t>(font.width * font.height), false);
    for (int row = 0; row < font.height; ++row) {
      for (int column = 0; column < font.width; ++column) {
        const std::uint8_t byte = b[offset + position * glyphBytes + static_cast<std::size_t>(row) * rowBytes +
                                    static_cast<std::size_t>(column / 8)];
        cell[static_cast<std::size_t>(row * font.width + column)] = (byte & (0x80 >> (column % 8))) != 0;
      }
    }
    return cell;
  };
  if (!hasTable) {
    for (std::size_t position = 0; position < count; ++position) font.cells.emplace(position, cellOf(position));
    return font;
  }
  std::size_t at = table;
  for (std::size_t position = 0; position < count && at < b.size(); ++position) {
    // One position's characters up to its terminator; sequences after the start mark are left.
    std::vector<char32_t> codes;
    bool sequences = false;
    if (psf2) {
      const std::size_t end = std::find(b.begin() + static_cast<std::ptrdiff_t>(at), b.end(), 0xFF) - b.begin();
      const std::size_t start =
          std::find(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(end), 0xFE) -
          b.begin();
      codes = Platform::Cp437::DecodeUtf8(std::string_view(reinterpret_cast<const char*>(&b[at]), start - at));
      at = end + 1;
    } else {
      for (; at + 1 < b.size(); at += 2) {
        const unsigned code = b[at] | b[at + 1] << 8;
        if (code == 0xFFFF) break;
        if (code == 0xFFFE) sequences = true;
        if (!sequences) codes.push_back(code);
      }
      at += 2;
    }
    for (const char32_t code : codes) font.cells.emplace(code, cellOf(position));
  }
  return font;
}

// A gzipped file's bytes (console fonts come as FONT.psf.gz), at most kLargestFont of them.
std::vector<std::uint8_t> Gunzipped(const std::string& path, const std::vector<std::uint8_t>& packed) {
  z_stream stream{};
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) throw Error(path, "cannot unpack: out of memory");
  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[65536];
  stream.next_in = const_cast<Bytef*>(packed.data());
  stream.avail_in = static_cast<uInt>(packed.size());
  int status = Z_OK;
  while (status == Z_OK) {
    stream.next_out = chunk;
    stream.avail_out = sizeof chunk;
    status = inflate(&stream, Z_NO_FLUSH);
    bytes.insert(bytes.end(), chunk, chunk + (sizeof chunk - stream.avail_out));
    if (bytes.size() > kLargestFont) status = Z_BUF_ERROR;
    if (status == Z_OK && stream.avail_in == 0 && stream.avail_out != 0) status = Z_BUF_ERROR;
  }
  inflateEnd(&stream);
  if (status != Z_STREAM_END) throw Error(path, "not a whole gzip file, or one that unpacks past 64 MiB");
  return bytes;
}

}  // namespace

std::vector<std::string> RunImport(const ImportCommand& c) {
  std::string name = c.input;
  std::vector<std::uint8_t> bytes = ReadWholeFile(c.input, kLargestFont);
  if (LowerCase(ExtensionOf(name)) == ".gz") {
    bytes = Gunzipped(c.input, bytes);
    name = std::filesystem::path(name).replace_extension().string();
  }
  const std::string extension = LowerCase(ExtensionOf(name));
  BitmapFont font;
  if (extension == ".bdf") {
    font = ReadBdf(c.input, Text(bytes));
  } else if (extension == ".psf" || extension == ".psfu") {
    font = ReadPsf(c.input, bytes);
  } else {
    throw Error(c.input, "import reads a .bdf or .psf font (or one gzipped, .bdf.gz or .psf.gz)");
  }
  const auto size = std::to_string(font.width) + "x" + std::to_string(font.height);
  if (!Platform::FontSizes::IsSide(font.width) || !Platform::FontSizes::IsSide(font.height)) {
    throw Error(c.input, "its cells are " + size + ", and a Runica font's are 2 to 31 pixels a side");
  }
  const auto w = static_cast<std::size_t>(font.width), h = static_cast<std::size_t>(font.height);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(kGlyphCount) * w * h, 0);
  int found = 0;
  for (int k = 0; k < kGlyphCount; ++k) {
    const auto it = font.cells.find(kFirstCode + static_cast<char32_t>(k));
    if (it == font.cells.end()) continue;  // left unstored
    ++found;
    for (std::size_t column = 0; column < w; ++column) {
      for (std::size_t row = 0; row < h; ++row) {
        out[(static_cast<std::size_t>(k) * w + column) * h + row] =
            static_cast<std::uint8_t>(it->second[row * w + column] ? c.ink : c.background);
      }
    }
  }
  if (found == 0) throw Error(c.input, "it holds none of the codes 32 to 93");
  WriteFileAtomically(c.output, out);
  return {"wrote " + c.output + ": codes 32 to 93 of " + std::filesystem::path(c.input).filename().string() +
          " in cells of " + size + ", " + std::to_string(found) + " of them in the font (read it with --size " + size +
          ")"};
}

}  // namespace Convert
