// SPDX-License-Identifier: MIT
// platform/screen/psf_file.h — PSF console fonts, version 1 and 2, gzipped or not: the sizes,
// each position's bitmap and, where the font has one, the characters its Unicode table gives
// each position. Every read is bounded by the bytes there are; a damaged font is refused.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Platform::PsfFile {

// PSF1: two magic bytes, a mode byte and the height (the bytes of a glyph); 256 positions of
// 8 pixels a row, 512 with kPsf1Has512, a table with kPsf1HasTable or kPsf1HasSequences.
constexpr std::uint8_t kPsf1Magic[2] = {0x36, 0x04};
constexpr std::uint8_t kPsf1Has512 = 0x01;
constexpr std::uint8_t kPsf1HasTable = 0x02;
constexpr std::uint8_t kPsf1HasSequences = 0x04;
constexpr std::uint16_t kPsf1StartOfSequence = 0xFFFE;
constexpr std::uint16_t kPsf1EndOfPosition = 0xFFFF;
// PSF2: eight little-endian 32-bit words (magic, version, header size, flags, positions,
// bytes a glyph, height, width), then the glyphs, then the UTF-8 table.
constexpr std::uint32_t kPsf2Magic = 0x864AB572;
constexpr std::uint32_t kPsf2HeaderSize = 32;
constexpr std::uint32_t kPsf2HasUnicodeTable = 0x01;
constexpr std::uint8_t kPsf2StartOfSequence = 0xFE;
constexpr std::uint8_t kPsf2EndOfPosition = 0xFF;
// The most positions a font may claim.
constexpr std::uint32_t kMostPositions = 65536;

// What the header says.
struct Header {
  int version = 0;               // 1 or 2
  std::uint32_t width = 0;       // pixels a row (8 in PSF1)
  std::uint32_t height = 0;      // rows a glyph
  std::uint32_t glyphBytes = 0;  // bytes of one position: rows of (width + 7) / 8 bytes, then any padding
  std::uint32_t count = 0;       // positions
  std::uint32_t offset = 0;      // where the first glyph begins
  bool hasTable = false;         // a Unicode table follows the glyphs
};

struct Font {
  Header header;
  std::vector<std::uint8_t> glyphs;  // count x glyphBytes
  // The characters of each position, where the font has a table (sequences of several
  // characters are left out); empty without one.
  std::vector<std::vector<char32_t>> characters;

  std::size_t RowBytes() const { return (static_cast<std::size_t>(header.width) + 7) / 8; }
  // Byte `index` of row `row` of the glyph at `position`, the leftmost pixel its top bit;
  // all within the sizes of the header.
  std::uint8_t RowByte(std::size_t position, std::size_t row, std::size_t index) const {
    return glyphs[position * header.glyphBytes + row * RowBytes() + index];
  }
  bool Lit(std::size_t position, std::size_t column, std::size_t row) const {
    return (RowByte(position, row, column / 8) & (0x80u >> (column % 8))) != 0;
  }
};

// Whether `bytes` begin with gzip's magic number.
bool IsGzip(std::span<const std::uint8_t> bytes);
// Unpacks `bytes` in place where they are gzipped (known by the magic number), to at most
// `limit` bytes; bytes that are not are left as they are. False, with the reason, for a
// gzip stream that is cut short, damaged or unpacks past the limit.
bool Gunzip(std::vector<std::uint8_t>& bytes, std::uint64_t limit, std::string& reason);

// The header of an unpacked PSF font; false, with the reason, where there is no PSF magic
// number or the header is cut short.
bool ReadHeader(std::span<const std::uint8_t> bytes, Header& header, std::string& reason);
// The whole font; false, with the reason, where the header is refused, a size is 0, the
// positions are more than kMostPositions, a glyph is smaller than its rows or the glyphs run
// past the end. A table cut short gives the positions it reaches.
bool Read(std::span<const std::uint8_t> bytes, Font& font, std::string& reason);

}  // namespace Platform::PsfFile
