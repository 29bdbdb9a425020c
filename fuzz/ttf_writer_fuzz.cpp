// SPDX-License-Identifier: MIT
// fuzz/ttf_writer_fuzz.cpp — the TrueType writer on faces made of arbitrary bytes, with the
// fields its callers fill taken as they come (a height or ascent out of range, ink of the
// wrong size or in colours past the list, codes twice, surrogates, glyphs far off the pen):
// every face is either written as a well-formed sfnt, or refused with a Convert::Error. A
// font written whole is compressed as WOFF2 now and then.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "convert/base/convert_files.h"
#include "convert/fonts/ttf_writer.h"
#include "fuzz/fuzz_require.h"

namespace {

using FuzzRequire::Require;

// The input read a byte or two at a time; 0 once it is used up.
struct Reader {
  const std::uint8_t* data;
  std::size_t size, at = 0;
  unsigned Byte() { return at < size ? data[at++] : 0u; }
  int Signed() { return static_cast<int>(static_cast<std::int8_t>(Byte())); }
  unsigned Word() {
    const unsigned high = Byte();
    return high << 8 | Byte();
  }
};

unsigned BigEndian(const std::vector<std::uint8_t>& b, std::size_t at, int bytes) {
  unsigned v = 0;
  for (int i = 0; i < bytes; ++i) v = v << 8 | b.at(at + static_cast<std::size_t>(i));
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader in{data, size};
  Convert::TrueTypeFace face;
  face.height = static_cast<int>(in.Byte() % 48);
  face.ascent = static_cast<int>(in.Byte() % 50);
  for (unsigned n = in.Byte() % 8; n > 0; --n) {
    face.colours.push_back({static_cast<std::uint8_t>(in.Byte()), static_cast<std::uint8_t>(in.Byte()),
                            static_cast<std::uint8_t>(in.Byte())});
  }
  face.layers = static_cast<Convert::TrueTypeFace::Layers>(in.Byte() % 3);
  for (unsigned n = in.Byte() % 8; n > 0; --n) face.family += static_cast<char>(in.Byte());
  face.created = static_cast<std::int64_t>(in.Word());
  for (unsigned glyphs = in.Byte() % 24; glyphs > 0; --glyphs) {
    Convert::TrueTypeGlyph g;
    const unsigned plane = in.Byte();
    g.code = static_cast<char32_t>(plane << 16 | in.Word());
    g.width = in.Signed() % 40;
    g.left = in.Signed();
    g.advance = in.Signed() % 60;
    // Mostly ink of the right size; now and then a pixel more or less.
    const long pixels = static_cast<long>(g.width) * face.height + (in.Byte() % 16 == 0 ? in.Signed() % 2 : 0);
    for (long p = 0; p < pixels && p < 4096; ++p) g.ink.push_back(static_cast<std::uint16_t>(in.Byte() % 10));
    face.glyphs.push_back(g);
  }
  try {
    const Convert::TrueTypeResult made = Convert::TrueTypeFont(face);
    const std::vector<std::uint8_t>& font = made.bytes;
    Require(font.size() >= 12 && font.size() % 4 == 0, "a font of no whole table directory");
    const unsigned tables = BigEndian(font, 4, 2);
    Require(tables == 11 || tables == 13, "a table too many or missing");
    for (unsigned t = 0; t < tables; ++t) {
      const std::size_t entry = 12 + 16 * static_cast<std::size_t>(t);
      const std::size_t offset = BigEndian(font, entry + 8, 4), length = BigEndian(font, entry + 12, 4);
      Require(offset % 4 == 0 && offset + length <= font.size(), "a table outside the font");
    }
    Require(!made.notes.empty(), "no note for the output line");
    if (face.glyphs.size() % 4 == 1) Require(!Convert::Woff2Font(font).empty(), "an empty WOFF2 font");
  } catch (const Convert::Error&) {
  }
  return 0;
}
