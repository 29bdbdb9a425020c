// SPDX-License-Identifier: MIT
// convert/fonts/psf_writer.cpp — placing the glyphs, then the 32-byte PSF2 header, the positions
// row by row and the Unicode table.
#include "convert/fonts/psf_writer.h"

#include <string>

#include "platform/screen/cp437.h"
#include "platform/screen/psf_file.h"

namespace Convert {

namespace {

namespace Psf = Platform::PsfFile;

void PutWord(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// The glyph at each position: a code page's position first, then a code below the count at
// its own, then the first free one; none where the font leaves a position out.
std::vector<const FontGlyph*> Positions(const FontModel& font) {
  const std::size_t count = font.glyphs.size() > 256 ? 512 : 256;
  std::vector<const FontGlyph*> at(count, nullptr);
  std::vector<const FontGlyph*> unplaced;
  for (const FontGlyph& glyph : font.glyphs) {
    const auto position = static_cast<std::size_t>(glyph.position);
    if (glyph.position >= 0 && position < count && at[position] == nullptr) at[position] = &glyph;
  }
  for (const FontGlyph& glyph : font.glyphs) {
    const auto position = static_cast<std::size_t>(glyph.position);
    const bool placed = glyph.position >= 0 && position < count && at[position] == &glyph;
    if (placed) continue;
    if (glyph.code < count && at[glyph.code] == nullptr) {
      at[glyph.code] = &glyph;
    } else {
      unplaced.push_back(&glyph);
    }
  }
  std::size_t free = 0;
  for (const FontGlyph* glyph : unplaced) {
    while (free < count && at[free] != nullptr) ++free;
    if (free == count) break;  // more glyphs than positions: refused before
    at[free] = glyph;
  }
  return at;
}

}  // namespace

std::vector<std::uint8_t> Psf2Font(const FontModel& font) {
  const std::vector<const FontGlyph*> at = Positions(font);
  const auto rowBytes = static_cast<std::uint32_t>((font.width + 7) / 8);
  std::vector<std::uint8_t> psf;
  PutWord(psf, Psf::kPsf2Magic);
  PutWord(psf, 0);  // version
  PutWord(psf, Psf::kPsf2HeaderSize);
  PutWord(psf, Psf::kPsf2HasUnicodeTable);
  PutWord(psf, static_cast<std::uint32_t>(at.size()));
  PutWord(psf, static_cast<std::uint32_t>(font.height) * rowBytes);
  PutWord(psf, static_cast<std::uint32_t>(font.height));
  PutWord(psf, static_cast<std::uint32_t>(font.width));

  for (const FontGlyph* glyph : at) {
    for (int row = 0; row < font.height; ++row) {
      for (std::uint32_t b = 0; b < rowBytes; ++b) {
        psf.push_back(glyph == nullptr ? 0 : font.RowByte(*glyph, row, static_cast<int>(b)));
      }
    }
  }
  for (const FontGlyph* glyph : at) {
    if (glyph != nullptr) {
      std::string utf8;
      Platform::Cp437::AppendUtf8(utf8, glyph->code);
      psf.insert(psf.end(), utf8.begin(), utf8.end());
    }
    psf.push_back(Psf::kPsf2EndOfPosition);
  }
  return psf;
}

}  // namespace Convert
