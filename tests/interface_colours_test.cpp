// SPDX-License-Identifier: MIT
// Runica's interface colours: the one table of them, runica-convert's kInterfaceColours,
// checked against the program's own screens drawn over a converted picture.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "convert/base/convert_files.h"
#include "convert/pictures/cel_file.h"
#include "convert/pictures/colour_mapping.h"
#include "platform/core/colour_table.h"
#include "scripts/app_fixtures.h"
#include "support/convert_run.h"
#include "support/script_run.h"

namespace {

using AppFixtures::Bytes;
using TestSupport::ScratchDir;

// The palette colours of a picture that leaves Runica's entries free: 249 colours, none of
// which is (in the DAC's 6 bits) any colour of the power-on palette, so that whatever
// entries the converter keeps clear, no picture colour lands on one of them.
std::vector<std::array<std::uint8_t, 3>> PictureColours() {
  const auto& powerOn = Platform::ColourTable::PowerOnPalette();
  std::set<std::array<std::uint8_t, 3>> taken;
  for (std::size_t e = 0; e < 256; ++e) taken.insert({powerOn[3 * e], powerOn[3 * e + 1], powerOn[3 * e + 2]});
  std::vector<std::array<std::uint8_t, 3>> colours;
  // Red runs through all 64 values, green steps once a round: 4096 different colours.
  for (int i = 0; i < 64 * 64 && colours.size() < Convert::kFreeEntries; ++i) {
    const std::array<std::uint8_t, 3> dac = {static_cast<std::uint8_t>(i * 5 % 64),
                                             static_cast<std::uint8_t>((i / 64 * 19 + 3) % 64),
                                             static_cast<std::uint8_t>((i * 13 + i / 64 * 7) % 64)};
    if (taken.insert(dac).second) colours.push_back(dac);
  }
  return colours;
}

// A 24-bit BMP of 320x200 whose pixel (x, y) is colours[(x + 7y) % 249]: every colour, and
// no two neighbours alike, so that anything drawn over it shows.
Bytes PictureBmp(const std::vector<std::array<std::uint8_t, 3>>& colours) {
  constexpr int kW = Convert::kCelWidth, kH = Convert::kCelHeight;
  constexpr std::uint32_t kOffset = 54, kSize = kOffset + kW * kH * 3;
  Bytes b(kSize, 0);
  const auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) b[at + k] = static_cast<std::uint8_t>(v >> (8 * k));
  };
  b[0] = 'B', b[1] = 'M';
  put32(2, kSize), put32(10, kOffset), put32(14, 40), put32(18, kW), put32(22, kH);
  b[26] = 1, b[28] = 24;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const auto& c = colours[static_cast<std::size_t>(x + 7 * y) % colours.size()];
      // Rows from the bottom up, each pixel blue, green, red.
      const std::size_t at = kOffset + (static_cast<std::size_t>(kH - 1 - y) * kW + x) * 3;
      b[at] = Convert::DacTo8(c[2]), b[at + 1] = Convert::DacTo8(c[1]), b[at + 2] = Convert::DacTo8(c[0]);
    }
  }
  return b;
}

// A picture of 249 colours goes through runica-convert, Runica loads its palette and the
// picture, then draws every kind of screen over it: the capture box and its readout, the
// add-letter prompt, the bar and each drop-down with the cross cursor, CLEAR's question and
// SAVE's name prompt. Each pixel a screen draws (one that is not the picture's own) must be
// in an entry the converter keeps clear, holding PALLETTE.COL's colour, and each entry it
// keeps clear must be drawn in: a colour changed in the program or in the converter's table
// alone fails here.
TEST(InterfaceColours, RunicaDrawsInExactlyTheEntriesRunicaConvertKeepsClear) {
  using namespace AppFixtures;
  ScratchDir dir;
  dir.AddDemoFiles();
  std::filesystem::remove(dir.path() / "SAMPLE.CEL");
  dir.Write("in.bmp", PictureBmp(PictureColours()));
  const TestSupport::ConvertRun converted = TestSupport::RunConvert(dir, {"picture", "in.bmp", "0.CEL", "--palette", "0.COL"});
  ASSERT_EQ(converted.exitCode, 0) << converted.err;
  std::filesystem::remove(dir.path() / "in.bmp");
  const Bytes cel = dir.Read("0.CEL");
  ASSERT_EQ(cel.size(), Convert::kCelBytes);
  const Bytes palette(cel.begin() + 32, cel.begin() + Convert::kCelHeaderBytes);
  const Bytes pixels(cel.begin() + Convert::kCelHeaderBytes, cel.end());
  for (const std::uint8_t p : pixels) ASSERT_FALSE(Convert::IsInterfaceColour(p)) << "the picture took entry " << int(p);

  // The box's inside starts at (141, 81), where the add-letter prompt shows the boxed
  // pixels: the prompt's copy of them is the picture itself.
  const std::vector<std::string> shots = {"box",   "prompt", "screen", "pallette", "letters",
                                          "other", "clear",  "name",   "named"};
  const auto dropDown = [](int title, const std::string& shot, int returnRow) {
    return OpenDropDown(title) + "move " + std::to_string(title + 10) + " 20\nshot " + shot + "\n" +
           ClickAt(title, returnRow) + LeaveBar();
  };
  // "*.*": ".", "..", 0.CEL, 0.COL, ...; "*.cel": ".", "..", 0.CEL.
  const std::string script = LoadPal(3) + LoadCel(2) + "move 140 80\nshot box\nkey A\nshot prompt\nkey n\n" +
                             dropDown(kScreenTitle, "screen", kBand6) + dropDown(kPalletteTitle, "pallette", kBand4) +
                             dropDown(kLettersTitle, "letters", kBand5) + dropDown(kOtherTitle, "other", kBand4) +
                             Choose(kLettersTitle, kBand1) + "shot clear\nkey n\n" + LeaveBar() +
                             Choose(kLettersTitle, kBand3) + "shot name\ntype F\nshot named\nkey enter\n" + LeaveBar();
  const auto r = TestSupport::RunScript(dir, script, {.demoFiles = false});
  ASSERT_EQ(r.exitCode, 255) << r.stderrText;
  ASSERT_TRUE(dir.Has("F")) << "the script did not reach the end of SAVE";

  const auto& powerOn = Platform::ColourTable::PowerOnPalette();
  std::set<int> drawn;  // the entries any screen draws in
  for (const std::string& name : shots) {
    SCOPED_TRACE("shot " + name);
    const TestSupport::VgaShot shot = TestSupport::ReadVgaShot(dir, name);
    ASSERT_EQ(shot.pixels.size(), Convert::kCelPixels);
    ASSERT_EQ(shot.palette, palette) << "the converted palette is not the one shown";
    int shown = 0;
    for (std::size_t p = 0; p < pixels.size(); ++p) {
      const int entry = shot.pixels[p];
      if (entry == pixels[p]) continue;
      drawn.insert(entry);
      if (!Convert::IsInterfaceColour(static_cast<std::size_t>(entry)) && shown++ < 4) {
        ADD_FAILURE() << "pixel (" << p % 320 << ", " << p / 320 << ") is drawn in entry " << entry
                      << ", which runica-convert gives to the picture's colours";
      }
    }
  }
  for (const std::uint8_t k : Convert::kInterfaceColours) {
    EXPECT_TRUE(drawn.count(k) != 0) << "no screen draws in entry " << int(k) << ", which runica-convert keeps clear";
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(palette[3u * k + c], powerOn[3u * k + c]) << "entry " << int(k) << " does not hold PALLETTE.COL's colour";
    }
  }
}

}  // namespace
