// SPDX-License-Identifier: MIT
// runica-convert grab: a font sheet cut into cells gives the font file that capturing the
// same cells one by one in the program gives; a sheet larger than 320x200, drawn here or by
// ImageMagick from a TrueType font, is cut at its own size in its own colours; the
// one-colour exports of a font grabbed on a background that is not colour 0 come out right;
// bad input fails with one line.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>

#include "convert/base/convert_files.h"
#include "data/sample_layout.h"
#include "platform/core/colour_table.h"
#include "scripts/app_fixtures.h"
#include "scripts/font_sheet.h"
#include "support/convert_run.h"
#include "support/gimp_palette_text.h"
#include "support/script_run.h"

namespace {

using AppFixtures::Bytes;
using TestSupport::ScratchDir;
namespace fs = std::filesystem;
namespace Sheet = FontSheet;

using Outcome = TestSupport::ConvertRun;
constexpr auto Convert = TestSupport::RunConvert;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// The sheet as a true-colour PNG: each index in the header palette's colour.
void WriteTrueColourSheet(const fs::path& path) {
  const Bytes pixels = Sheet::Picture(), palette = Sheet::HeaderPalette();
  std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> surface(
      SDL_CreateRGBSurfaceWithFormat(0, 320, 200, 24, SDL_PIXELFORMAT_RGB24), SDL_FreeSurface);
  ASSERT_TRUE(surface);
  for (int y = 0; y < 200; ++y) {
    auto* row = static_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch;
    for (int x = 0; x < 320; ++x) {
      const std::size_t index = pixels[static_cast<std::size_t>(y * 320 + x)];
      for (std::size_t c = 0; c < 3; ++c) {
        const unsigned v = palette[index * 3 + c];
        row[x * 3 + static_cast<int>(c)] = static_cast<std::uint8_t>((v << 2) | (v >> 4));
      }
    }
  }
  ASSERT_EQ(IMG_SavePNG(surface.get(), path.c_str()), 0) << IMG_GetError();
}

TEST(Grab, CutsTheDrawnSheetIntoItsGlyphsAndKeepsTheirColours) {
  ScratchDir dir;
  dir.Write("SHEET.CEL", Sheet::Cel());
  WriteTrueColourSheet(dir.path() / "sheet.png");

  const auto cel = Convert(dir, With({"grab", "SHEET.CEL", "FONT", "--palette", "FONT.COL"}, Sheet::GrabArguments()));
  ASSERT_EQ(cel.exitCode, 0) << cel.err;
  EXPECT_EQ(cel.err, "");
  EXPECT_EQ(dir.Read("FONT"), Sheet::Font());
  EXPECT_EQ(dir.Read("FONT.COL"), Sheet::HeaderPalette());
  const auto lines = Lines(cel.out);
  ASSERT_EQ(lines.size(), 3u) << cel.out;
  EXPECT_EQ(lines[0].rfind("wrote FONT: ", 0), 0u);
  EXPECT_NE(lines[0].find("--size " + Sheet::kCell), std::string::npos) << lines[0];
  EXPECT_EQ(lines[1].rfind("wrote FONT.COL", 0), 0u);
  EXPECT_NE(lines[2].find("codes 94 to 96"), std::string::npos) << lines[2];
  // A CEL's colours are its palette's: no GIMP palette beside it.
  EXPECT_FALSE(dir.Has("FONT.gpl"));

  // A true-colour picture gets indices of its own, each standing for the same colour.
  const auto png = Convert(dir, With({"grab", "sheet.png", "PNGFONT", "--palette", "PNG.COL"}, Sheet::GrabArguments()));
  ASSERT_EQ(png.exitCode, 0) << png.err;
  const Bytes font = dir.Read("PNGFONT"), palette = dir.Read("PNG.COL"), want = Sheet::Font();
  const Bytes header = Sheet::HeaderPalette();
  ASSERT_EQ(font.size(), want.size());
  ASSERT_EQ(palette.size(), 768u);
  // Beside PNG.COL, PNG.gpl holds each index's colour as the picture gives it; with a
  // --palette ending in .gpl, that GIMP palette is all that is written beside the font.
  EXPECT_NE(png.out.find("wrote PNG.gpl: "), std::string::npos) << png.out;
  const auto gimp = TestSupport::GimpPaletteEntries(TestSupport::ReadText(dir.path() / "PNG.gpl"));
  ASSERT_EQ(gimp.size(), 256u);
  const auto alone = Convert(dir, With({"grab", "sheet.png", "ALONE", "--palette", "ALONE.GPL"}, Sheet::GrabArguments()));
  ASSERT_EQ(alone.exitCode, 0) << alone.err;
  EXPECT_EQ(dir.Read("ALONE"), font);
  EXPECT_EQ(TestSupport::GimpPaletteEntries(TestSupport::ReadText(dir.path() / "ALONE.GPL")), gimp);
  EXPECT_FALSE(dir.Has("ALONE.COL"));
  for (std::size_t p = 0; p < font.size(); ++p) {
    for (std::size_t c = 0; c < 3; ++c) {
      ASSERT_EQ(palette[font[p] * 3u + c], header[want[p] * 3u + c]) << "byte " << p;
      const unsigned v = header[want[p] * 3u + c];
      ASSERT_EQ(gimp[font[p]][c], static_cast<std::uint8_t>((v << 2) | (v >> 4))) << "byte " << p;
    }
  }

  // Cells may start anywhere: --first puts the sheet's first cell on another code, and a
  // cell not wholly inside the picture stays empty.
  const auto shifted = Convert(dir, {"grab", "SHEET.CEL", "SHIFTED", "--cell", Sheet::kCell, "--columns", "40",
                                     "--origin", "4,6", "--gap", "3,2", "--first", "40"});
  ASSERT_EQ(shifted.exitCode, 0) << shifted.err;
  const Bytes shiftedFont = dir.Read("SHIFTED");
  const std::size_t glyph = static_cast<std::size_t>(Sheet::kWidth * Sheet::kHeight);
  ASSERT_EQ(shiftedFont.size(), 62 * glyph);
  for (int code = 32; code <= 93; ++code) {
    // Cell n is at column n % 40, row n / 40 of the new grid; the 40 columns of 10 pixels
    // from x = 4 run past 320, so columns 31 and on are not wholly inside. The drawn sheet
    // has its glyphs in the grid's first 10 columns, background to the right of them.
    const int n = code - 40, column = n % 40, row = n / 40;
    const bool inside = n >= 0 && Sheet::kLeft + column * (Sheet::kWidth + Sheet::kGapX) + Sheet::kWidth <= 320;
    for (std::size_t b = 0; b < glyph; ++b) {
      const int i = static_cast<int>(b) / Sheet::kHeight, j = static_cast<int>(b) % Sheet::kHeight;
      const std::uint8_t pixel =
          !inside ? 0 : column < Sheet::kColumns ? Sheet::Pixel(row * Sheet::kColumns + column, i, j) : Sheet::kBackground;
      ASSERT_EQ(shiftedFont[static_cast<std::size_t>(code - 32) * glyph + b], pixel) << "code " << code;
    }
  }
}

// SAMPLE.CEL's grid, captured in the program with the 10x10 box from space to Z and saved,
// and grabbed in one step: the same bytes.
TEST(Grab, GivesTheBytesThatCapturingEachCellInTheProgramGives) {
  ScratchDir dir;
  std::string script = AppFixtures::LoadCel(2);
  for (int code = SampleLayout::kFirstChar; code <= SampleLayout::kLastChar; ++code) {
    const auto at = SampleLayout::GlyphOrigin(code);
    script += AppFixtures::Capture(at.x - 1, at.y - 1, code == ' ' ? "space" : std::string(1, static_cast<char>(code)));
  }
  script += AppFixtures::SaveAs("CAPTURED");
  TestSupport::RunScript(dir, script);
  const Bytes captured = dir.Read("CAPTURED");
  ASSERT_EQ(captured.size(), 6200u) << "runica-script did not save CAPTURED";

  const auto first = SampleLayout::GlyphOrigin(SampleLayout::kFirstChar);
  const std::string gap = std::to_string(SampleLayout::kCellSize - SampleLayout::kGlyphSize);
  const auto r = Convert(dir, {"grab", "SAMPLE.CEL", "--cell", "10x10", "GRABBED", "--origin",
                               std::to_string(first.x) + "," + std::to_string(first.y), "--gap", gap + "," + gap});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(dir.Read("GRABBED"), captured);
}

// ---- sheets larger than 320x200 ------------------------------------------------------

// A 640x400 sheet of 12x16 cells, 8 to a row, 80 by 50 pixels apart: most cells lie past
// x 320 or y 200. Glyph k's pixel (i, j) is drawn in colour 20 + k or, on its background,
// 200 + k % 3; between the cells is colour 250.
constexpr int kBigW = 640, kBigH = 400, kBigCellW = 12, kBigCellH = 16, kBigColumns = 8;
constexpr int kBigStepX = 80, kBigStepY = 50;
std::uint8_t BigGlyphPixel(int k, int i, int j) {
  return static_cast<std::uint8_t>((i + 2 * j + k) % 3 == 0 ? 20 + k : 200 + k % 3);
}
std::uint8_t BigSheetPixel(int x, int y) {
  const int column = x / kBigStepX, row = y / kBigStepY, i = x % kBigStepX, j = y % kBigStepY;
  const int k = row * kBigColumns + column;
  return i < kBigCellW && j < kBigCellH && k < 62 ? BigGlyphPixel(k, i, j) : 250;
}
// Entry e's colour, in 8 bits made from distinct 6-bit values, so that the DAC keeps it.
std::array<std::uint8_t, 3> BigColour(std::size_t e) {
  const auto eight = [](unsigned v) { return static_cast<std::uint8_t>((v << 2) | (v >> 4)); };
  return {eight(static_cast<unsigned>(e) % 64), eight(static_cast<unsigned>(e * 5 + 7) % 64),
          eight(static_cast<unsigned>(e / 4))};
}

void WriteBigSheet(const fs::path& path, bool indexed) {
  std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> surface(
      SDL_CreateRGBSurfaceWithFormat(0, kBigW, kBigH, indexed ? 8 : 24,
                                     indexed ? SDL_PIXELFORMAT_INDEX8 : SDL_PIXELFORMAT_RGB24),
      SDL_FreeSurface);
  ASSERT_TRUE(surface);
  if (indexed) {
    SDL_Color colours[256];
    for (std::size_t e = 0; e < 256; ++e) {
      const auto c = BigColour(e);
      colours[e] = {c[0], c[1], c[2], 255};
    }
    ASSERT_EQ(SDL_SetPaletteColors(surface->format->palette, colours, 0, 256), 0);
  }
  for (int y = 0; y < kBigH; ++y) {
    auto* row = static_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch;
    for (int x = 0; x < kBigW; ++x) {
      const std::uint8_t index = BigSheetPixel(x, y);
      if (indexed) {
        row[x] = index;
      } else {
        const auto c = BigColour(index);
        std::copy(c.begin(), c.end(), row + 3 * x);
      }
    }
  }
  ASSERT_EQ(IMG_SavePNG(surface.get(), path.c_str()), 0) << IMG_GetError();
}

TEST(Grab, ASheetLargerThan320x200IsCutAtItsOwnSizeInThePicturesColours) {
  ScratchDir dir;
  const std::size_t glyph = kBigCellW * kBigCellH;
  const auto& powerOn = Platform::ColourTable::PowerOnPalette();
  for (const bool indexed : {true, false}) {
    SCOPED_TRACE(indexed ? "indexed" : "true colour");
    const std::string name = indexed ? "indexed.png" : "rgb.png";
    WriteBigSheet(dir.path() / name, indexed);
    const auto r = Convert(dir, {"grab", name, "--cell", "12x16", "FONT", "--columns", "8", "--gap", "68,34",
                                 "--palette", "FONT.COL"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("8 to a row, 62 of them not blank"), std::string::npos) << r.out;
    const Bytes font = dir.Read("FONT"), palette = dir.Read("FONT.COL");
    ASSERT_EQ(font.size(), 62 * glyph);
    ASSERT_EQ(palette.size(), 768u);
    std::set<std::uint8_t> used;
    int pastTheFrame = 0;
    for (int k = 0; k < 62; ++k) {
      const int x = (k % kBigColumns) * kBigStepX, y = (k / kBigColumns) * kBigStepY;
      if (x + kBigCellW > 320 || y + kBigCellH > 200) ++pastTheFrame;
      for (int i = 0; i < kBigCellW; ++i) {
        for (int j = 0; j < kBigCellH; ++j) {
          const std::uint8_t got = font[static_cast<std::size_t>(k) * glyph + static_cast<std::size_t>(i * kBigCellH + j)];
          const std::uint8_t want = BigGlyphPixel(k, i, j);
          used.insert(got);
          if (indexed) {
            // A paletted picture keeps its indices.
            ASSERT_EQ(got, want) << "glyph " << k << " " << i << "," << j;
          } else {
            // A true-colour one of 68 colours gets an entry for each, in its own colour.
            for (std::size_t c = 0; c < 3; ++c) {
              ASSERT_EQ(palette[got * 3u + c], Convert::EightToDac(BigColour(want)[c]))
                  << "glyph " << k << " " << i << "," << j;
            }
          }
        }
      }
    }
    EXPECT_EQ(pastTheFrame, 62 - 4 * 4) << "the layout should put most cells past 320x200";
    // The palette: the entries the picture leaves unused, the interface colours among
    // them, hold the default colours; a paletted picture's own in its entries.
    const auto holds = [&](std::size_t e, const auto& colour) {
      return std::equal(palette.begin() + static_cast<std::ptrdiff_t>(3 * e),
                        palette.begin() + static_cast<std::ptrdiff_t>(3 * e + 3), colour.begin());
    };
    const auto dac = [](std::array<std::uint8_t, 3> c) {
      for (auto& v : c) v = Convert::EightToDac(v);
      return c;
    };
    const std::array<std::uint8_t, 3> between = dac(BigColour(250));
    int otherwise = 0;
    for (std::size_t e = 0; e < 256; ++e) {
      const std::array<std::uint8_t, 3> standard = {powerOn[3 * e], powerOn[3 * e + 1], powerOn[3 * e + 2]};
      if (indexed) {
        const bool picture = used.count(static_cast<std::uint8_t>(e)) != 0 || e == 250;
        EXPECT_TRUE(holds(e, picture ? dac(BigColour(e)) : standard)) << "entry " << e;
      } else if (used.count(static_cast<std::uint8_t>(e)) == 0 && !holds(e, standard)) {
        // Only the colour between the cells, which no glyph shows, has an entry besides.
        EXPECT_TRUE(holds(e, between)) << "entry " << e;
        ++otherwise;
      }
    }
    EXPECT_LE(otherwise, 1);
  }
}

// A sheet as ImageMagick draws one from a TrueType font (DejaVu Sans Mono, grey shades on
// black, 640x400): every cell holds the colours ImageMagick reads back there, the cells
// past 320x200 too.
TEST(Grab, ASheetImageMagickDrawsFromATrueTypeFontBecomesTheFont) {
  const fs::path ttf = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
  ScratchDir dir;
  if (!fs::exists(ttf)) {
    // Fails where the font should be there (CI, or its package on the install list).
    const TestSupport::ProgramResult verdict = TestSupport::RunProgram(dir.path(), dir.out(),
        {"bash", RUNICA_TESTS_DIR "/support/missing_client.sh", ttf.string() + " is not installed", "fonts-dejavu-core"});
    if (verdict.exitCode != 77) FAIL() << verdict.stdoutText;
    GTEST_SKIP() << verdict.stdoutText;
  }
  constexpr int kCellW = 16, kCellH = 20, kStepX = 80, kStepY = 50;
  std::vector<std::string> make = {"-size", "640x400", "xc:black", "-font", ttf.string(), "-pointsize",
                                   "15", "-fill", "white", "-gravity", "NorthWest"};
  for (int k = 0; k < 62; ++k) {
    std::string text(1, static_cast<char>(32 + k));
    if (text == "%") text = "%%";
    if (text == "\\") text = "\\\\";
    make.push_back("-annotate");
    make.push_back("+" + std::to_string((k % 8) * kStepX + 2) + "+" + std::to_string((k / 8) * kStepY + 1));
    make.push_back(text);
  }
  make.push_back("PNG24:sheet.png");
  const auto drawn = TestSupport::RunImageMagick(dir, make);
  ASSERT_EQ(drawn.exitCode, 0) << drawn.stderrText;
  const auto read = TestSupport::RunImageMagick(dir, {"sheet.png", "-depth", "8", "rgb:sheet.rgb"});
  ASSERT_EQ(read.exitCode, 0) << read.stderrText;
  const Bytes rgb = dir.Read("sheet.rgb");
  ASSERT_EQ(rgb.size(), 640u * 400u * 3u);

  const auto r = Convert(dir, {"grab", "sheet.png", "--cell", "16x20", "FONT", "--columns", "8", "--gap", "64,30",
                               "--palette", "FONT.COL"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const Bytes font = dir.Read("FONT"), palette = dir.Read("FONT.COL");
  const std::size_t glyph = kCellW * kCellH;
  ASSERT_EQ(font.size(), 62 * glyph);
  int litPastTheFrame = 0;
  for (int k = 0; k < 62; ++k) {
    const int x0 = (k % 8) * kStepX, y0 = (k / 8) * kStepY;
    bool lit = false;
    for (int i = 0; i < kCellW; ++i) {
      for (int j = 0; j < kCellH; ++j) {
        const std::uint8_t got = font[static_cast<std::size_t>(k) * glyph + static_cast<std::size_t>(i * kCellH + j)];
        const std::size_t at = 3 * (static_cast<std::size_t>(y0 + j) * 640 + static_cast<std::size_t>(x0 + i));
        for (std::size_t c = 0; c < 3; ++c) {
          ASSERT_EQ(palette[got * 3u + c], Convert::EightToDac(rgb[at + c])) << "code " << 32 + k << " " << i << "," << j;
        }
        lit = lit || rgb[at] != 0;
      }
    }
    if (lit && (x0 + kCellW > 320 || y0 + kCellH > 200)) ++litPastTheFrame;
  }
  EXPECT_GE(litPastTheFrame, 40) << "the sheet should have drawn glyphs past 320x200";
}

// ---- the one-colour exports of a font grabbed on colour 17 ---------------------------

// The bitmap rows of each glyph of a BDF file, in order.
std::vector<std::vector<std::string>> BdfBitmaps(const std::string& bdf) {
  std::vector<std::vector<std::string>> glyphs;
  bool inBitmap = false;
  for (const std::string& line : Lines(bdf)) {
    if (line == "BITMAP") {
      glyphs.emplace_back();
      inBitmap = true;
    } else if (line == "ENDCHAR") {
      inBitmap = false;
    } else if (inBitmap) {
      glyphs.back().push_back(line);
    }
  }
  return glyphs;
}

TEST(Grab, OneColourExportsOfAFontOnAnotherBackgroundDrawOnlyTheGlyphs) {
  ScratchDir dir;
  dir.Write("SHEET.CEL", Sheet::Cel());
  ASSERT_EQ(Convert(dir, With({"grab", "SHEET.CEL", "FONT"}, Sheet::GrabArguments())).exitCode, 0);
  struct Case {
    std::vector<std::string> options;
    int off;             // the colour drawn as off
    std::string named;   // in the output line
  } const cases[] = {
      {{}, Sheet::kBackground, ", background colour 17 (chosen from the glyphs' borders), "},
      {{"--background", "auto"}, Sheet::kBackground, ", background colour 17 (chosen from the glyphs' borders), "},
      {{"--background", "17"}, Sheet::kBackground, ", background colour 17, "},
      {{"--background", "0"}, 0, ", background colour 0, "},
  };
  for (const auto& c : cases) {
    for (const std::string out : {"font.bdf", "font.psf"}) {
      std::string trace = out;
      for (const auto& o : c.options) trace += " " + o;
      SCOPED_TRACE(trace);
      const auto r = Convert(dir, With({"font", "FONT", "--size", Sheet::kCell, out}, c.options));
      ASSERT_EQ(r.exitCode, 0) << r.err;
      EXPECT_EQ(r.out.rfind("wrote " + out + ": ", 0), 0u) << r.out;
      EXPECT_NE(r.out.find(c.named), std::string::npos) << r.out;
      const Bytes file = dir.Read(out);
      const auto bitmaps = BdfBitmaps(std::string(file.begin(), file.end()));
      // A glyph all of the background is left out of the BDF, and blank in the PSF.
      const bool blankLeftOut = c.off == Sheet::kBackground;
      const auto lit = [&](int k, int i, int j) -> bool {
        if (out == "font.bdf") {
          if (blankLeftOut && k == Sheet::kBlankGlyph) return false;
          const int n = blankLeftOut && k > Sheet::kBlankGlyph ? k - 1 : k;
          const std::string& row = bitmaps.at(static_cast<std::size_t>(n)).at(static_cast<std::size_t>(j));
          return (std::stoi(row.substr(0, 2), nullptr, 16) & (0x80 >> i)) != 0;
        }
        // Code c at position c.
        return (file.at(32 + static_cast<std::size_t>((32 + k) * Sheet::kHeight + j)) & (0x80 >> i)) != 0;
      };
      for (int k = 0; k < 62; ++k)
        for (int i = 0; i < Sheet::kWidth; ++i)
          for (int j = 0; j < Sheet::kHeight; ++j)
            ASSERT_EQ(lit(k, i, j), Sheet::Pixel(k, i, j) != c.off) << "glyph " << k << " " << i << "," << j;
    }
  }
}

// ---- bad input --------------------------------------------------------------------------

TEST(Grab, BadInputFailsWithOneLineAndWritesNothing) {
  ScratchDir dir;
  dir.Write("SHEET.CEL", Sheet::Cel());
  dir.Write("SHORT.CEL", Bytes(64799, 0));
  dir.Write("notes.txt", std::string("not a picture"));
  WriteTrueColourSheet(dir.path() / "sheet.png");
  {
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> tiny(
        SDL_CreateRGBSurfaceWithFormat(0, 6, 20, 24, SDL_PIXELFORMAT_RGB24), SDL_FreeSurface);
    ASSERT_EQ(IMG_SavePNG(tiny.get(), (dir.path() / "tiny.png").c_str()), 0);
  }
  {
    // Cut in half, and a BMP header that claims 20000x10 pixels of 24 bits.
    const Bytes png = dir.Read("sheet.png");
    dir.Write("cut.png", Bytes(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() / 2)));
    Bytes bmp(54 + 64, 0);
    const auto put = [&](std::size_t at, std::uint32_t v, int n) {
      for (int i = 0; i < n; ++i) bmp[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    bmp[0] = 'B', bmp[1] = 'M';
    put(2, static_cast<std::uint32_t>(bmp.size()), 4), put(10, 54, 4), put(14, 40, 4);
    put(18, 20000, 4), put(22, 10, 4), put(26, 1, 2), put(28, 24, 2);
    dir.Write("wide.bmp", bmp);
  }
  fs::create_directory(dir.path() / "TAKEN");
  struct Case {
    std::vector<std::string> args;
    std::string says;
  } const cases[] = {
      {{"grab", "MISSING.CEL", "--cell", "7x9", "OUT"}, "MISSING.CEL"},
      {{"grab", "SHORT.CEL", "--cell", "7x9", "OUT"}, "SHORT.CEL"},
      {{"grab", "notes.txt", "--cell", "7x9", "OUT", "--palette", "OUT.COL"}, "notes.txt"},
      {{"grab", "sheet.png", "--cell", "7x9", "OUT"}, "--palette"},
      {{"grab", "SHEET.CEL", "OUT"}, "--cell"},
      {{"grab", "SHEET.CEL", "--cell", "1x9", "OUT"}, "--cell"},
      {{"grab", "SHEET.CEL", "--cell", "7x32", "OUT"}, "--cell"},
      {{"grab", "tiny.png", "--cell", "7x9", "OUT", "--palette", "OUT.COL"}, "larger than the picture, 6x20"},
      {{"grab", "cut.png", "--cell", "7x9", "OUT", "--palette", "OUT.COL"}, "cut.png: truncated"},
      {{"grab", "wide.bmp", "--cell", "7x9", "OUT", "--palette", "OUT.COL"}, "wide.bmp: too large"},
      {{"grab", "SHEET.CEL", "--cell", "7x9", "OUT", "--origin", "315,0"}, "no cell"},
      {{"grab", "SHEET.CEL", "--cell", "7x9", "OUT", "--origin", "0,190", "--first", "0", "--columns", "10"}, "no cell"},
      {{"grab", "SHEET.CEL", "--cell", "7x9", "OUT", "--origin", "5"}, "--origin"},
      {{"grab", "SHEET.CEL", "--cell", "7x9", "OUT", "--gap", "-1,0"}, "--gap"},
      {{"grab", "SHEET.CEL", "--cell", "7x9", "OUT", "--columns", "0"}, "--columns"},
      {{"grab", "SHEET.CEL", "--cell", "7x9", "OUT", "--columns", "8193"}, "--columns must be 1..8192"},
      {{"grab", "SHEET.CEL", "--cell", "7x9", "OUT", "--first", "94"}, "--first 94"},
      {{"grab", "SHEET.CEL", "--cell", "7x9", "OUT", "--palette", "OUT"}, "same file"},
      {{"grab", "SHEET.CEL", "--cell", "7x9", "TAKEN"}, "TAKEN"},
      {{"grab", "SHEET.CEL", "--cell", "7x9", "OUT", "--palette", "TAKEN"}, "TAKEN"},
  };
  const auto before = TestSupport::FolderSnapshot(dir.path());
  for (const auto& c : cases) {
    std::string trace;
    for (const auto& a : c.args) trace += a + " ";
    SCOPED_TRACE(trace);
    const auto r = Convert(dir, c.args);
    TestSupport::ExpectOneLineRefusal(r, c.says);
    EXPECT_EQ(TestSupport::FolderSnapshot(dir.path()), before);
  }
}

}  // namespace
