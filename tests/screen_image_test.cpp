// SPDX-License-Identifier: MIT
// tests/screen_image_test.cpp — the screen as the window and the shots show it: mode 13h
// through the colour table, the text screen in 9x16 cells with blink, cursor and the ninth
// column, monochrome attributes, and the PSF fonts the text screen is drawn with.
#include "platform/screen/screen_image.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/colour_table.h"
#include "platform/core/display.h"
#include "platform/core/machine.h"
#include "support/convert_run.h"
#include "support/script_run.h"

namespace {

namespace Display = Platform::Display;
namespace ScreenImage = Platform::ScreenImage;
using TestSupport::ScratchDir;

// A glyph pattern that differs in every glyph and row and sets the eighth column in even
// rows, so that the ninth column's copy shows.
std::uint8_t GlyphRow(int glyph, int line) {
  const auto bits = static_cast<std::uint8_t>((glyph * 16 + line) * 37 + 0x40);
  return static_cast<std::uint8_t>(line % 2 == 0 ? (bits | 0x01) : (bits & 0xFE));
}

std::vector<std::uint8_t> Psf1(int glyphs, int charSize) {
  // A PSF 1 header is two magic bytes, a mode byte and the glyph height. Bit 0 of the mode means
  // 512 glyphs; bit 1 announces a Unicode table, and none is appended here.
  std::vector<std::uint8_t> f = {0x36, 0x04, static_cast<std::uint8_t>(glyphs == 512 ? 0x03 : 0x02),
                                 static_cast<std::uint8_t>(charSize)};
  for (int g = 0; g < glyphs; ++g) {
    for (int line = 0; line < charSize; ++line) f.push_back(GlyphRow(g, line));
  }
  return f;
}

void Put32(std::vector<std::uint8_t>& f, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) f.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

std::vector<std::uint8_t> Psf2(std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> f = {0x72, 0xB5, 0x4A, 0x86};
  // Rows are padded to whole bytes: width 8 takes one byte, width 9 two.
  const std::uint32_t rowBytes = (width + 7) / 8;
  Put32(f, 0);                    // version
  // The magic and the seven numbers after it make 8 * 4 = 32 bytes, so the glyphs start right
  // after the header.
  Put32(f, 32);                   // header size
  Put32(f, 0);                    // flags
  Put32(f, 256);                  // glyphs
  Put32(f, rowBytes * height);    // bytes a glyph
  Put32(f, height);
  Put32(f, width);
  for (int g = 0; g < 256; ++g) {
    for (std::uint32_t line = 0; line < height * rowBytes; ++line) f.push_back(GlyphRow(g, static_cast<int>(line)));
  }
  return f;
}

void WriteGzip(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  gzFile f = gzopen(path.c_str(), "wb");
  // ASSERT_ macros return from the function they stand in, so a helper that uses them has to
  // return void.
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(gzwrite(f, bytes.data(), static_cast<unsigned>(bytes.size())), static_cast<int>(bytes.size()));
  gzclose(f);
}

std::uint32_t At(const ScreenImage::Image& image, int x, int y) {
  return image.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x)];
}

// Two bytes a cell, the character and then its attribute: column 10, row 5 is at (5 * 80 + 10) * 2
// = 820. Writing to the segment being shown lets the monochrome test use the same helper.
void PutCell(int column, int row, std::uint8_t ch, std::uint8_t attr) {
  std::uint8_t* text = Display::TextMemory(Display::ShownTextSegment());
  text[(row * 80 + column) * 2] = ch;
  text[(row * 80 + column) * 2 + 1] = attr;
}

constexpr std::uint32_t kBlack = 0xFF000000, kBlue = 0xFF0000AA, kGrey = 0xFFAAAAAA, kYellow = 0xFFFFFF55,
                        kWhite = 0xFFFFFFFF, kLightRed = 0xFFFF5555, kBrown = 0xFFAA5500;

// Every pixel of a cell: glyph bits in `fg`, the rest in `bg`, the ninth column a copy of
// the eighth where `ninthRepeats`.
void ExpectCell(const ScreenImage::Image& image, int column, int row, int glyph, std::uint32_t fg, std::uint32_t bg,
                bool ninthRepeats) {
  for (int line = 0; line < 16; ++line) {
    const std::uint8_t bits = GlyphRow(glyph, line);
    for (int dot = 0; dot < 9; ++dot) {
      // Bit 0x80 is the leftmost dot. The ninth has no bit of its own: it follows bit 0x01, the
      // eighth, or stays background.
      const bool lit = dot < 8 ? (bits & (0x80 >> dot)) != 0 : ninthRepeats && (bits & 0x01) != 0;
      ASSERT_EQ(At(image, column * 9 + dot, row * 16 + line), lit ? fg : bg)
          << "glyph " << glyph << " line " << line << " dot " << dot;
    }
  }
}

class ScreenImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Platform::ResetMachine(Platform::Config{});
    font_ = (dir_.path() / "test.psf").string();
    // A font of known patterns, so that ExpectCell can work out each dot. It has to be on disk
    // before the load that follows.
    dir_.Write("test.psf", Psf1(256, 16));
    ASSERT_TRUE(ScreenImage::LoadTextFont(font_));
  }
  ScratchDir dir_;
  std::string font_;
  ScreenImage::Image image_;
};

TEST_F(ScreenImageTest, Mode13hShowsEachByteThroughTheColourTable) {
  Display::SetVideoMode(0x13);
  std::uint8_t* vga = Display::Graphics();
  vga[0] = 32;              // power-on blue (0, 0, 63)
  vga[319] = 5;
  vga[199 * 320 + 319] = 200;
  Platform::ColourTable::OutIndex(5);
  // Three writes after the index set red, green and blue, 0 to 63 each. The picture widens them to
  // 8 bits: 63, 32, 1 become FF, 82, 04.
  for (std::uint8_t v : {63, 32, 1}) Platform::ColourTable::OutData(v);
  Platform::ColourTable::OutIndex(200);
  for (std::uint8_t v : {0xFF, 0x40, 0x81}) Platform::ColourTable::OutData(v);  // the DAC keeps 6 bits

  ScreenImage::Render(image_);
  ASSERT_EQ(image_.width, 320);
  ASSERT_EQ(image_.height, 200);
  ASSERT_EQ(image_.pixels.size(), 64000u);
  EXPECT_EQ(At(image_, 0, 0), 0xFF0000FFu);
  EXPECT_EQ(At(image_, 319, 0), 0xFFFF8204u);
  // 0xFF, 0x40 and 0x81 keep their low six bits, 63, 0 and 1, and so show as FF, 00, 04.
  EXPECT_EQ(At(image_, 319, 199), 0xFFFF0004u);
  EXPECT_EQ(At(image_, 1, 0), 0xFF000000u);
}

TEST_F(ScreenImageTest, TextCellsTakeTheirColoursAndTheNinthColumnOnlyForLineCharacters) {
  struct Case {
    int column, row;
    std::uint8_t ch, attr;
    std::uint32_t fg, bg;
    bool ninth;
  };
  // The characters test the range that repeats the eighth column: 0xC0 and 0xDF are its ends, 0xBF
  // and 0xE0 lie just outside. Four of the cells are the screen's corners.
  const Case cases[] = {
      {0, 0, 'A', 0x1E, kYellow, kBlue, false},
      {79, 0, 0xBF, 0x07, kGrey, kBlack, false},
      {0, 24, 0xC0, 0x4F, kWhite, 0xFFAA0000, true},
      {1, 24, 0xC4, 0x6C, kLightRed, kBrown, true},
      {79, 24, 0xDF, 0x07, kGrey, kBlack, true},
      {40, 12, 0xE0, 0x07, kGrey, kBlack, false},
  };
  for (const Case& c : cases) PutCell(c.column, c.row, c.ch, c.attr);
  ScreenImage::Render(image_, true, false);
  ASSERT_EQ(image_.width, 720);
  ASSERT_EQ(image_.height, 400);
  for (const Case& c : cases) ExpectCell(image_, c.column, c.row, c.ch, c.fg, c.bg, c.ninth);
}

TEST_F(ScreenImageTest, BlinkHidesTheCharacterAndNeverBrightensTheBackground) {
  PutCell(3, 3, 'B', 0x9E);   // blinking yellow on blue
  PutCell(4, 3, 'C', 0xF0);   // blinking black on grey: background bit 7 is the blink
  PutCell(5, 3, 'D', 0x1E);   // not blinking
  // In 0x9E bit 7 is the blink, 1 the background and E the foreground. Were bit 7 taken as
  // brightness, 0xF0 would stand on white, not grey.
  ScreenImage::Render(image_, true, false);
  ExpectCell(image_, 3, 3, 'B', kYellow, kBlue, false);
  ExpectCell(image_, 4, 3, 'C', kBlack, kGrey, false);
  ScreenImage::Render(image_, false, false);
  for (int line = 0; line < 16; ++line) {
    for (int dot = 0; dot < 9; ++dot) {
      ASSERT_EQ(At(image_, 3 * 9 + dot, 3 * 16 + line), kBlue);
      ASSERT_EQ(At(image_, 4 * 9 + dot, 3 * 16 + line), kGrey);
    }
  }
  // Checked in the off phase, so hiding has to depend on the cell's own blink bit.
  ExpectCell(image_, 5, 3, 'D', kYellow, kBlue, false);
}

TEST_F(ScreenImageTest, CursorIsAnUnderlineInTheCellsColourWhileVisibleAndOn) {
  PutCell(10, 5, ' ', 0x1E);
  Display::SetCursorPosition(10, 5);
  ScreenImage::Render(image_, true, true);
  for (int line = 0; line < 16; ++line) {
    for (int dot = 0; dot < 9; ++dot) {
      const bool underline = line == 13 || line == 14;
      const bool lit = underline || (dot < 8 && (GlyphRow(' ', line) & (0x80 >> dot)) != 0);
      ASSERT_EQ(At(image_, 90 + dot, 80 + line), lit ? kYellow : kBlue) << line << " " << dot;
    }
  }
  ScreenImage::Render(image_, true, false);   // the cursor's off phase
  ExpectCell(image_, 10, 5, ' ', kYellow, kBlue, false);
  // Bit 5 of the start line turns the cursor off, so it must stay away even with the cursor phase
  // on.
  Display::SetCursorStartLine(0x20);          // hidden, as NoCursor leaves it
  ScreenImage::Render(image_, true, true);
  ExpectCell(image_, 10, 5, ' ', kYellow, kBlue, false);
}

TEST_F(ScreenImageTest, MonochromeScreenUsesTheMonochromeAttributes) {
  // A second reset after SetUp's, now as a monochrome machine. The cells are checked against the
  // font SetUp loaded, so that font has to outlast the reset.
  Platform::ResetMachine(Platform::Config{.mono = true});
  ASSERT_EQ(Display::ShownTextSegment(), Display::kMonoTextSegment);
  PutCell(0, 0, 'E', 0x07);   // normal
  PutCell(1, 0, 'F', 0x0F);   // bright
  PutCell(2, 0, 'G', 0x70);   // reverse
  PutCell(3, 0, 'H', 0x00);   // invisible
  PutCell(4, 0, 'I', 0x1E);   // a colour attribute: bit 3 makes it bright, the rest is ignored
  PutCell(5, 0, 'J', 0x01);   // underlined
  ScreenImage::Render(image_, true, false);
  ExpectCell(image_, 0, 0, 'E', kGrey, kBlack, false);
  ExpectCell(image_, 1, 0, 'F', kWhite, kBlack, false);
  ExpectCell(image_, 2, 0, 'G', kBlack, kGrey, false);
  ExpectCell(image_, 3, 0, 'H', kBlack, kBlack, false);
  ExpectCell(image_, 4, 0, 'I', kWhite, kBlack, false);
  for (int dot = 0; dot < 9; ++dot) EXPECT_EQ(At(image_, 5 * 9 + dot, 14), kGrey) << dot;
}

TEST_F(ScreenImageTest, FontFilesAreTakenOrRefused) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    bool gzip;
    bool loads;
  };
  std::vector<std::uint8_t> truncated = Psf1(256, 16);
  // 4099 bytes instead of 4 + 256 * 16 = 4100: the last row of the last glyph is missing.
  truncated.resize(truncated.size() - 1);
  const Case cases[] = {
      {"PSF 1, 256 glyphs, gzip", Psf1(256, 16), true, true},
      {"PSF 1, 512 glyphs", Psf1(512, 16), false, true},
      {"PSF 2, 8x16, gzip", Psf2(8, 16), true, true},
      {"PSF 1, 8x14", Psf1(256, 14), false, false},
      {"PSF 2, 9x16", Psf2(9, 16), false, false},
      {"PSF 1, one byte short", truncated, false, false},
      {"not a font", std::vector<std::uint8_t>(5000, 0x55), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = (dir_.path() / "case.psf").string();
    if (c.gzip) {
      WriteGzip(path, c.bytes);
    } else {
      dir_.Write("case.psf", c.bytes);
    }
    ASSERT_EQ(ScreenImage::LoadTextFont(path), c.loads);
    PutCell(0, 0, 'K', 0x1E);
    ScreenImage::Render(image_, true, false);
    if (c.loads) {
      ExpectCell(image_, 0, 0, 'K', kYellow, kBlue, false);
    } else {
      // Without a font each cell is a block of its background.
      for (int line = 0; line < 16; ++line) ASSERT_EQ(At(image_, 2, line), kBlue);
    }
  }
}

// The console font runica-convert writes of an 8x16 Runica font is the text screen's font,
// gzipped or not: one reader for both.
TEST_F(ScreenImageTest, AConsoleFontRunicaConvertWroteDrawsTheTextScreen) {
  std::vector<std::uint8_t> saved;   // codes 32..93, column by column, ink 1 on 0
  for (int k = 0; k < 62; ++k) {
    for (int dot = 0; dot < 8; ++dot) {
      for (int line = 0; line < 16; ++line) saved.push_back((GlyphRow(32 + k, line) & (0x80 >> dot)) != 0 ? 1 : 0);
    }
  }
  dir_.Write("SAVED", saved);
  const auto made = TestSupport::RunConvert(dir_, {"font", "SAVED", "--size", "8x16", "--background", "0", "con.psf"});
  ASSERT_EQ(made.exitCode, 0) << made.err;
  WriteGzip((dir_.path() / "con.psf.gz").string(), dir_.Read("con.psf"));
  for (const char* file : {"con.psf", "con.psf.gz"}) {
    SCOPED_TRACE(file);
    ASSERT_TRUE(ScreenImage::LoadTextFont((dir_.path() / file).string()));
    PutCell(0, 0, 'K', 0x1E);
    PutCell(1, 0, ']', 0x1E);
    ScreenImage::Render(image_, true, false);
    ExpectCell(image_, 0, 0, 'K', kYellow, kBlue, false);
    ExpectCell(image_, 1, 0, ']', kYellow, kBlue, false);
  }
}

TEST_F(ScreenImageTest, FontIsLookedForInTheEnvironmentThenInTheConsoleFonts) {
  ASSERT_EQ(setenv("RUNICA_TEXT_FONT", font_.c_str(), 1), 0);
  // SetUp loaded this same file by its path; here the name comes from the environment. The console
  // font would not give the test patterns, so ExpectCell tells which one was loaded.
  EXPECT_TRUE(ScreenImage::LoadTextFont());
  PutCell(0, 0, 'L', 0x07);
  ScreenImage::Render(image_, true, false);
  ExpectCell(image_, 0, 0, 'L', kGrey, kBlack, false);

  // A name that cannot be read falls back to the console-data font.
  ASSERT_EQ(setenv("RUNICA_TEXT_FONT", (dir_.path() / "missing.psf").c_str(), 1), 0);
  const bool loaded = ScreenImage::LoadTextFont();
  // Unset before the ASSERT, which may leave the test, so that the name does not reach tests run
  // later in this process.
  unsetenv("RUNICA_TEXT_FONT");
  ASSERT_TRUE(loaded) << "the VGA font of console-data is not installed";
  // Its "A" has lit pixels and its blank has none.
  PutCell(0, 0, 'A', 0x07);
  PutCell(1, 0, ' ', 0x07);
  ScreenImage::Render(image_, true, false);
  // The test does not know the console font's exact shapes, so it counts: more than 10 lit dots of
  // 144 for the letter, none for the blank.
  int lit = 0, blankLit = 0;
  for (int line = 0; line < 16; ++line) {
    for (int dot = 0; dot < 9; ++dot) {
      lit += At(image_, dot, line) == kGrey;
      blankLit += At(image_, 9 + dot, line) == kGrey;
    }
  }
  EXPECT_GT(lit, 10);
  EXPECT_EQ(blankLit, 0);
}

}  // namespace
