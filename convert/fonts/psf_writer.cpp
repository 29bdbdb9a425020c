// SPDX-License-Identifier: MIT
// convert/fonts/psf_writer.cpp — the 32-byte PSF2 header, the glyphs row by row, the Unicode table.
#include "convert/fonts/psf_writer.h"

namespace Convert {

namespace {

constexpr std::uint32_t kMagic = 0x864AB572;
constexpr std::uint32_t kHeaderSize = 32;
constexpr std::uint32_t kHasUnicodeTable = 1;
constexpr std::uint8_t kEndOfGlyph = 0xFF;

void PutWord(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void PutUtf8(std::vector<std::uint8_t>& out, std::uint32_t code) {
  if (code < 0x80) {
    out.push_back(static_cast<std::uint8_t>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<std::uint8_t>(0xC0 | (code >> 6)));
    out.push_back(static_cast<std::uint8_t>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<std::uint8_t>(0xE0 | (code >> 12)));
    out.push_back(static_cast<std::uint8_t>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<std::uint8_t>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<std::uint8_t>(0xF0 | (code >> 18)));
    out.push_back(static_cast<std::uint8_t>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<std::uint8_t>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<std::uint8_t>(0x80 | (code & 0x3F)));
  }
}

}  // namespace

std::vector<std::uint8_t> Psf2Font(const FontFile& font) {
  const auto glyphBytes = static_cast<std::uint32_t>(font.height * font.RowBytes());
  std::vector<std::uint8_t> psf;
  PutWord(psf, kMagic);
  PutWord(psf, 0);  // version
  PutWord(psf, kHeaderSize);
  PutWord(psf, kHasUnicodeTable);
  PutWord(psf, kGlyphCount);
  PutWord(psf, glyphBytes);
  PutWord(psf, static_cast<std::uint32_t>(font.height));
  PutWord(psf, static_cast<std::uint32_t>(font.width));

  for (int k = 0; k < kGlyphCount; ++k) {
    for (int row = 0; row < font.height; ++row) {
      for (int b = 0; b < font.RowBytes(); ++b) psf.push_back(font.RowByte(k, row, b));
    }
  }
  for (int k = 0; k < kGlyphCount; ++k) {
    PutUtf8(psf, static_cast<std::uint32_t>(font.Code(k)));
    psf.push_back(kEndOfGlyph);
  }
  return psf;
}

}  // namespace Convert
