// SPDX-License-Identifier: MIT
// tests/real_font_test.cpp — a real bitmap font as ground truth: the 8x16 VGA font of the
// console-data package is drawn into a picture, every character from space to "Z" is
// grabbed with the box at 8x16 through runica-script, and the saved font file is compared
// with the font's own bits.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "convert/pictures/cel_file.h"
#include "support/script_run.h"

namespace {

using TestSupport::RunScript;
using TestSupport::ScratchDir;
using Bytes = std::vector<std::uint8_t>;

constexpr int kWidth = 8, kHeight = 16;
constexpr std::uint8_t kLit = 15, kUnlit = 1;   // neither is 0, so a zero never passes unseen

// The glyphs of a PSF1 font: `height` bytes a glyph, one a row, the leftmost pixel in the
// top bit; in code page 437 order.
Bytes ReadPsf1(const std::string& path, int& height) {
  Bytes all;
  gzFile f = gzopen(path.c_str(), "rb");
  if (f == nullptr) return all;
  std::uint8_t chunk[4096];
  for (int n; (n = gzread(f, chunk, sizeof chunk)) > 0;) all.insert(all.end(), chunk, chunk + n);
  gzclose(f);
  if (all.size() < 4 || all[0] != 0x36 || all[1] != 0x04) return {};
  height = all[3];
  return Bytes(all.begin() + 4, all.end());
}

bool Lit(const Bytes& glyphs, int c, int column, int row) {
  return (glyphs[static_cast<std::size_t>(c * kHeight + row)] & (0x80 >> column)) != 0;
}

// Where the box's top-left outline corner goes for character c (32..90): three rows of
// twenty positions spread over the whole reachable range 0..309 x 0..181, the last row
// shifted one place right so that "Z" sits in the far bottom-right corner.
struct Spot {
  int x, y;
};
Spot BoxFor(int c) {
  int slot = c - 32;
  if (slot >= 40) ++slot;
  return {(slot % 20) * (317 - kWidth) / 19, (slot / 20) * (197 - kHeight) / 2};
}

std::string KeyName(int c) { return c == ' ' ? "space" : std::string(1, static_cast<char>(c)); }

TEST(RealFont, EveryGrabbedGlyphHoldsTheFontsOwnBits) {
  int height = 0;
  const Bytes glyphs = ReadPsf1(RUNICA_TEXT_FONT, height);
  ASSERT_EQ(height, kHeight) << "cannot read " << RUNICA_TEXT_FONT;
  ASSERT_GE(glyphs.size(), 256u * kHeight);

  // The picture: each glyph's top-left pixel one right of and below its box corner.
  Bytes cel(Convert::kCelBytes, 0);
  for (std::size_t k = Convert::kCelHeaderBytes; k < cel.size(); ++k) cel[k] = kUnlit;
  for (int c = 32; c <= 90; ++c) {
    const Spot s = BoxFor(c);
    for (int column = 0; column < kWidth; ++column)
      for (int row = 0; row < kHeight; ++row)
        if (Lit(glyphs, c, column, row))
          cel[Convert::kCelHeaderBytes + static_cast<std::size_t>((s.y + 1 + row) * 320 + s.x + 1 + column)] = kLit;
  }
  ScratchDir dir;
  dir.AddDemoFiles();
  dir.Write("REAL.CEL", cel);

  // LOAD CEL of REAL.CEL (".", "..", REAL.CEL, SAMPLE.CEL), the box from 10x10 to 8x16,
  // a capture of every character, SAVE as REAL.FNT, QUIT.
  std::string script = "idle 1\nmove 20 3\nclick\nclick\nmove 20 13\nclick\n";
  script += "key enter\nkey down\nkey down\nkey enter\nmove 300 3\nclick\n";
  script += "key ~\nkey ~\n";
  for (int i = 0; i < 6; ++i) script += "key tab\n";
  for (int c = 32; c <= 90; ++c) {
    const Spot s = BoxFor(c);
    script += "move " + std::to_string(s.x) + " " + std::to_string(s.y) + "\nkey " + KeyName(c) + "\nkey y\n";
  }
  script += "move 160 3\nclick\nclick\nmove 160 25\nclick\ntype REAL.FNT\nkey enter\n";
  script += "move 220 3\nclick\nmove 220 19\nclick\n";
  const auto r = RunScript(dir, script, {.demoFiles = false});
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  EXPECT_EQ(std::count(r.log.begin(), r.log.end(), "delay 1500"), 59 + 1);   // every capture, the SAVE

  const Bytes font = dir.Read("REAL.FNT");
  ASSERT_EQ(font.size(), 62u * kWidth * kHeight);
  int wrong = 0;
  for (int c = 32; c <= 93; ++c)
    for (int i = 1; i <= kWidth; ++i)
      for (int j = 1; j <= kHeight; ++j) {
        const std::size_t at = static_cast<std::size_t>(((c - 32) * kWidth + (i - 1)) * kHeight + (j - 1));
        const std::uint8_t want = c > 90 ? 0 : Lit(glyphs, c, i - 1, j - 1) ? kLit : kUnlit;
        if (font[at] != want && wrong++ < 10) {
          ADD_FAILURE() << "character " << c << " column " << i << " row " << j << ": " << int(font[at])
                        << ", expected " << int(want);
        }
      }
  EXPECT_EQ(wrong, 0);
}

}  // namespace
