// SPDX-License-Identifier: MIT
// A picture's exact colours through the window: a PNG of a few colours (some a DAC step from
// Runica's interface colours), started with, grabbed and saved in runica-script, then set
// by runica-convert in the GIMP palette written beside the picture's palette, given as
// --palette or taken from the record, shows every glyph pixel in the PNG's own colour; and the
// window's LOAD PAL lists that GIMP palette and refuses it.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <set>

#include "platform/screen/png_file.h"
#include "scripts/app_fixtures.h"
#include "support/convert_run.h"
#include "support/gimp_palette_text.h"
#include "support/script_run.h"

namespace {

using namespace AppFixtures;
using TestSupport::RunConvert;
using TestSupport::RunProgram;
using TestSupport::ScratchDir;
namespace fs = std::filesystem;

std::uint8_t DacTo8(int dac) { return static_cast<std::uint8_t>((dac << 2) | (dac >> 4)); }
std::uint8_t EightToDac(int c) { return static_cast<std::uint8_t>((c * 63 + 127) / 255); }
std::uint32_t Packed(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return 0xff000000u | r << 16 | g << 8 | b; }
std::uint32_t Rounded(std::uint32_t c) {
  return Packed(DacTo8(EightToDac(c >> 16 & 255)), DacTo8(EightToDac(c >> 8 & 255)), DacTo8(EightToDac(c & 255)));
}

// The user's gold and background, and for the menu face, the box outline and the lettering
// (entries 7, 32 and 50) their colour widened to 8 bits and a colour one below it in blue,
// which the DAC shows the same.
std::vector<std::uint32_t> Colours(const Bytes& standard) {
  std::vector<std::uint32_t> colours = {Packed(255, 209, 102), Packed(29, 53, 87)};
  for (const int k : {7, 32, 50}) {
    const std::uint32_t own = Packed(DacTo8(standard[3 * k]), DacTo8(standard[3 * k + 1]), DacTo8(standard[3 * k + 2]));
    const std::uint32_t near = (own & 255) > 0 ? own - 1 : own + 1;
    EXPECT_EQ(Rounded(near), own) << "entry " << k;
    colours.push_back(own);
    colours.push_back(near);
  }
  return colours;
}

// 320x200 of the background, with the colours in a pattern over (40..99, 40..99).
std::vector<std::uint32_t> Picture(const std::vector<std::uint32_t>& colours) {
  std::vector<std::uint32_t> pixels(320 * 200, colours[1]);
  for (int y = 40; y < 100; ++y) {
    for (int x = 40; x < 100; ++x) pixels[static_cast<std::size_t>(y * 320 + x)] = colours[(x / 2 + y) % colours.size()];
  }
  return pixels;
}

std::vector<std::uint32_t> ReadPng(const fs::path& path, int& width, int& height) {
  std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> loaded(IMG_Load(path.c_str()), SDL_FreeSurface);
  EXPECT_TRUE(loaded) << IMG_GetError();
  if (!loaded) return {};
  std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> argb(
      SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ARGB8888, 0), SDL_FreeSurface);
  width = argb->w;
  height = argb->h;
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < argb->h; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(argb->pixels) +
                                                            static_cast<std::ptrdiff_t>(y) * argb->pitch);
    pixels.insert(pixels.end(), row, row + argb->w);
  }
  return pixels;
}

// The boxes grabbed, at the box's top-left pixel: "A" over the pattern's corner, "B" inside it.
constexpr int kAx = 40, kAy = 40, kBx = 57, kBy = 63, kBox = 10;

class ExactColours : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.AddDemoFiles();
    colours_ = Colours(dir_.Read("PALLETTE.COL"));
    picture_ = Picture(colours_);
    std::string error;
    ASSERT_TRUE(Platform::Png::WritePngFile(Platform::Png::RgbImage(320, 200, picture_),
                                            (dir_.path() / "letters.png").string(), error))
        << error;
    std::ofstream(dir_.out() / "grab.script")
        << "idle 1\n" + Capture(kAx - 1, kAy - 1, "A") + Capture(kBx - 1, kBy - 1, "B") + SaveAs("MYFONT");
    const auto r =
        RunProgram(dir_.path(), dir_.out(), {RUNICA_SCRIPT_EXE, (dir_.out() / "grab.script").string(), "letters.png"});
    ASSERT_EQ(r.exitCode, 255) << r.stderrText;
    ASSERT_EQ(dir_.Read("MYFONT").size(), 62u * kBox * kBox) << r.stderrText;
  }

  // `sample` of "AB" at scale 1: each glyph's 10x10 pixels, side by side, are the PNG's.
  void ExpectSampleIsThePicture(const std::string& png) {
    int width = 0, height = 0;
    const std::vector<std::uint32_t> sample = ReadPng(dir_.path() / png, width, height);
    ASSERT_EQ(width, 2 * kBox);
    ASSERT_EQ(height, kBox);
    for (int y = 0; y < kBox; ++y) {
      for (int x = 0; x < 2 * kBox; ++x) {
        const int px = x < kBox ? kAx + x : kBx + x - kBox, py = (x < kBox ? kAy : kBy) + y;
        ASSERT_EQ(sample[static_cast<std::size_t>(y * width + x)], picture_[static_cast<std::size_t>(py * 320 + px)])
            << png << " at " << x << "," << y;
      }
    }
  }

  ScratchDir dir_;
  std::vector<std::uint32_t> colours_, picture_;
};

TEST_F(ExactColours, GivenAsPaletteOrTakenFromTheRecordTheGlyphsKeepThePicturesColours) {
  auto r = RunConvert(dir_, {"sample", "MYFONT", "--size", "10x10", "--text", "AB", "given.png", "--palette",
                             "LETTERS.gpl"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ExpectSampleIsThePicture("given.png");

  // The record names LETTERS.COL for MYFONT: the GIMP palette beside it is the default, and
  // the output line says so.
  r = RunConvert(dir_, {"sample", "MYFONT", "--size", "10x10", "--text", "AB", "recorded.png"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("in the colours of "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("LETTERS.gpl"), std::string::npos) << r.out;
  ExpectSampleIsThePicture("recorded.png");

  // font, into a sheet, with its size given and with the size the record keeps: every
  // colour of the pattern is there, the gold's DAC colour is not.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"font", "MYFONT", "--size", "10x10", "sheet.png"},
                                               std::vector<std::string>{"font", "myfont", "sheet.png"}}) {
    r = RunConvert(dir_, args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("LETTERS.gpl"), std::string::npos) << r.out;
    int width = 0, height = 0;
    const std::vector<std::uint32_t> sheet = ReadPng(dir_.path() / "sheet.png", width, height);
    const std::set<std::uint32_t> shown(sheet.begin(), sheet.end());
    for (const std::uint32_t c : colours_) EXPECT_EQ(shown.count(c), 1u) << std::hex << c << " " << args[1];
    EXPECT_EQ(shown.count(Rounded(colours_[0])), 0u) << args[1];
  }
}

TEST_F(ExactColours, AGimpPaletteThatNoLongerRoundsToTheRecordedPaletteIsNoDefault) {
  // The gold changed: LETTERS.gpl no longer holds the colours of LETTERS.COL.
  const std::string gimp = TestSupport::ReadText(dir_.path() / "LETTERS.gpl");
  const std::string changed = std::regex_replace(gimp, std::regex("255 209 102"), "  0 209 102");
  ASSERT_NE(changed, gimp);
  dir_.Write("LETTERS.gpl", changed);
  const auto r = RunConvert(dir_, {"sample", "MYFONT", "--size", "10x10", "--text", "AB", "plain.png"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out.find("LETTERS.gpl"), std::string::npos) << r.out;
  // Given as --palette, it is taken as it is.
  const auto given = RunConvert(dir_, {"font", "MYFONT", "--size", "10x10", "given.png", "--palette", "LETTERS.gpl"});
  ASSERT_EQ(given.exitCode, 0) << given.err;
  int width = 0, height = 0;
  const std::vector<std::uint32_t> sheet = ReadPng(dir_.path() / "given.png", width, height);
  EXPECT_EQ(std::count(sheet.begin(), sheet.end(), Packed(0, 209, 102)) > 0, true);
}

TEST_F(ExactColours, LoadPalListsTheGimpPaletteAndRefusesIt) {
  // The browser lists ".", "..", LETTERS.CEL, LETTERS.COL, LETTERS.GPL, ...: the GIMP palette
  // shows upper-cased, and LOAD PAL of it says it is no palette, as of any other file.
  std::ofstream(dir_.out() / "pal.script") << "idle 1\n" + Choose(kPalletteTitle, kBand1) +
                                                  "key enter\nkey down\nkey down\nkey down\nkey down\nidle 1\n"
                                                  "shot list\nkey enter\nidle 1\nshot refused\n";
  const auto r = RunProgram(dir_.path(), dir_.out(), {RUNICA_SCRIPT_EXE, (dir_.out() / "pal.script").string(),
                                                      "--shots", dir_.out().string()});
  EXPECT_EQ(r.exitCode, 255) << r.stderrText;
  std::string list;
  for (int row = 1; row <= 25; ++row) list += TestSupport::ReadTextShot(dir_, "list").row(row) + "\n";
  EXPECT_NE(list.find("LETTERS.GPL"), std::string::npos) << list;
  std::string refused;
  for (int row = 1; row <= 25; ++row) refused += TestSupport::ReadTextShot(dir_, "refused").row(row) + "\n";
  EXPECT_NE(refused.find("File is " + std::to_string(fs::file_size(dir_.path() / "LETTERS.gpl")) + " bytes long."),
            std::string::npos)
      << refused;
  EXPECT_NE(refused.find("standard pallettes (i.e. 768 bytes long)"), std::string::npos) << refused;
}

}  // namespace
