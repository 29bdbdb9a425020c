// SPDX-License-Identifier: MIT
// fuzz/psf_file_fuzz.cpp — the PSF reader on arbitrary file contents, gzipped or not: a font
// it takes has the glyphs its header promises, every pixel of each within them, and a table,
// where it has one, of one list a position; one it refuses says why.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/screen/psf_file.h"
#include "fuzz/fuzz_require.h"

namespace {

namespace Psf = Platform::PsfFile;

constexpr std::uint64_t kLimit = 1 << 20;

using FuzzRequire::Require;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> bytes(data, data + size);
  std::string reason;
  if (!Psf::Gunzip(bytes, kLimit, reason)) {
    Require(!reason.empty(), "a refused gzip stream says why");
    return 0;
  }
  Require(!Psf::IsGzip({data, size}) || bytes.size() <= kLimit, "unpacked within the limit");
  Psf::Font font;
  if (!Psf::Read(bytes, font, reason)) {
    Require(!reason.empty(), "a refused font says why");
    return 0;
  }
  const Psf::Header& h = font.header;
  Require(h.version == 1 || h.version == 2, "a version");
  Require(h.width > 0 && h.height > 0 && h.count <= Psf::kMostPositions, "sizes");
  Require(font.glyphs.size() == static_cast<std::size_t>(h.count) * h.glyphBytes, "the glyphs the header promises");
  Require(font.RowBytes() * h.height <= h.glyphBytes, "each glyph's rows within it");
  Require(font.characters.size() == (h.hasTable ? h.count : 0u), "a list of characters a position");
  // Every pixel of the first and last glyph, where the sanitizers watch the reads.
  static volatile unsigned lit = 0;
  for (const std::size_t position : {std::size_t{0}, static_cast<std::size_t>(h.count) - 1}) {
    if (h.count == 0) break;
    for (std::size_t row = 0; row < h.height && row < 64; ++row) {
      for (std::size_t column = 0; column < h.width && column < 64; ++column) lit = lit + font.Lit(position, column, row);
    }
  }
  for (const auto& codes : font.characters) {
    for (const char32_t code : codes) Require(code <= 0x10FFFF, "a character is a code point");
  }
  return 0;
}
