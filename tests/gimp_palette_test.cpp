// SPDX-License-Identifier: MIT
// GIMP palettes given to runica-convert as --palette: the variations other programs write
// are read (known by the "GIMP Palette" line, whatever the file's name), and what is no such
// palette is refused with the line at fault.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "support/convert_run.h"
#include "support/script_run.h"

namespace {

using TestSupport::RunConvert;
using TestSupport::ScratchDir;

// A font of 2x2 glyphs whose "!" holds the indices 1 (top left), 2, 3 and 255 (bottom right),
// column by column; every glyph's pixel is its border, so the background is index 1 and
// `sample` draws each pixel in its index's colour.
std::vector<std::uint8_t> TinyFont() {
  std::vector<std::uint8_t> font(62 * 4, 0);
  const std::uint8_t bang[] = {1, 2, 3, 255};
  std::copy(std::begin(bang), std::end(bang), font.begin() + 4);
  return font;
}

// The four pixels of `sample`'s "!", 0xRRGGBB, in the order of TinyFont's indices.
std::array<std::uint32_t, 4> Sampled(const ScratchDir& dir, const std::string& palette) {
  const auto r = RunConvert(dir, {"sample", "TINY", "--size", "2x2", "--text", "!", "out.png", "--palette", palette});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> loaded(IMG_Load((dir.path() / "out.png").c_str()),
                                                               SDL_FreeSurface);
  if (!loaded) return {};
  std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> argb(
      SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ARGB8888, 0), SDL_FreeSurface);
  const auto at = [&](int x, int y) {
    return *reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(argb->pixels) + y * argb->pitch +
                                                   4 * x) & 0xffffffu;
  };
  return {at(0, 0), at(0, 1), at(1, 0), at(1, 1)};
}

std::string Entries(int from, int to) {
  std::string text;
  for (int i = from; i < to; ++i) text += std::to_string(i % 256) + " 0 0\tIndex " + std::to_string(i) + "\n";
  return text;
}

TEST(GimpPalette, TheVariationsOtherProgramsWriteAreRead) {
  struct Case {
    const char* what;
    std::string name, text;
    std::array<std::uint32_t, 4> colours;
  } const cases[] = {
      {"names, columns and comments", "a.gpl",
       "GIMP Palette\nName: Mine\nColumns: 4\n#\n# a comment\n  0   0   0\tBlack\n255 209 102\tGold\n"
       " 29  53  87\tDeep blue\n  1   2   3 Untitled\n",
       {0xffd166, 0x1d3557, 0x010203, 0x000000}},
      {"Windows line ends, tabs, no names, blank lines", "b.GPL",
       "GIMP Palette\r\nName: x\r\n\r\n0\t0\t0\r\n10 20 30\r\n\t40 50 60\r\n70 80 90\r\n",
       {0x0a141e, 0x28323c, 0x46505a, 0x000000}},
      {"known by its first line, whatever its name", "palette.txt",
       "GIMP Palette\n0 0 0\n1 1 1\n2 2 2\n3 3 3\n",
       {0x010101, 0x020202, 0x030303, 0x000000}},
      {"all 256 entries, the last one used", "c.gpl", "GIMP Palette\n" + Entries(0, 255) + "7 8 9\tLast\n",
       {0x010000, 0x020000, 0x030000, 0x070809}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.Write("TINY", TinyFont());
    dir.Write(c.name, c.text);
    EXPECT_EQ(Sampled(dir, c.name), c.colours);
  }
}

TEST(GimpPalette, WhatIsNoGimpPaletteIsRefusedWithTheLineAtFault) {
  struct Case {
    std::string text, says;
  } const cases[] = {
      {"GIMP Palette\n1 2\n", "line 2 is not a colour \"R G B\" of three numbers 0 to 255"},
      {"GIMP Palette\n0 0 0\n256 0 0\n", "line 3 is not a colour"},
      {"GIMP Palette\n1 2 3x\n", "line 2 is not a colour"},
      {"GIMP Palette\n-1 2 3\n", "line 2 is not a colour"},
      {"GIMP Palette\n" + Entries(0, 257), "line 258 is a colour past the 256 a palette holds"},
      {"GIMP Palette\nName: empty\n", "a GIMP palette without a colour"},
      {"JASC-PAL\n0100\n1\n0 0 0\n", "not a palette file (22 bytes, a palette file has 768)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    ScratchDir dir;
    dir.Write("TINY", TinyFont());
    dir.Write("x.gpl", c.text);
    const auto before = TestSupport::FolderSnapshot(dir.path());
    const auto r = RunConvert(dir, {"sample", "TINY", "--size", "2x2", "--text", "!", "out.png", "--palette", "x.gpl"});
    TestSupport::ExpectOneLineRefusal(r, "x.gpl: " + c.says);
    EXPECT_EQ(TestSupport::FolderSnapshot(dir.path()), before);
  }
}

TEST(GimpPalette, PictureRefusesOneForItsPaletteOfDacValues) {
  ScratchDir dir;
  dir.AddDemoFiles();
  const auto r = RunConvert(dir, {"picture", "SAMPLE.CEL", "OUT.CEL", "--palette", "OUT.GPL"});
  TestSupport::ExpectOneLineRefusal(r, "--palette writes a palette file of 6-bit DAC values");
  EXPECT_FALSE(dir.Has("OUT.CEL"));
  EXPECT_FALSE(dir.Has("OUT.GPL"));
}

}  // namespace
