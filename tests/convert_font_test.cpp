// SPDX-License-Identifier: MIT
// runica-convert font: a font file that Runica itself saved, taken out as BDF, PSF2, a PNG
// sheet and a C header, each read back by the tools that use it; and the bad inputs, which
// must fail with one line and leave nothing behind.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>

#include "convert/fonts/png_sheet.h"
#include "data/sample_layout.h"
#include "platform/core/colour_table.h"
#include "scripts/app_fixtures.h"
#include "support/convert_run.h"
#include "support/script_run.h"

namespace {

using AppFixtures::Bytes;
using TestSupport::ScratchDir;
namespace fs = std::filesystem;

// The saved box size: wider than a byte, so that rows take two bytes, and not square.
constexpr int kWidth = 12, kHeight = 10;
// Gives "12x10", width before height, the form in which --size takes a cell size; Export passes it
// on each run.
const std::string kSize = std::to_string(kWidth) + "x" + std::to_string(kHeight);
// What the script grabs from SAMPLE.CEL.
const char kGrabbed[] = {'A', 'B', '0'};

using TestSupport::ReadText;

// Each char becomes the unsigned byte with the same bits, so that a value of 0x80 or more compares
// correctly with font and header bytes.
Bytes Read(const fs::path& p) {
  const std::string s = ReadText(p);
  return {s.begin(), s.end()};
}

// An exit code of -1 stands until a run has filled the struct in, so an Outcome nobody set cannot
// pass for a success.
struct Outcome {
  int exitCode = -1;
  std::string out, err;
};

// Runs `args` (the program first, found on PATH) in `folder`; its output goes through files
// outside that folder, so that they never show up in its listing.
Outcome RunIn(const fs::path& folder, const std::vector<std::string>& args) {
  const TestSupport::ProgramResult r = TestSupport::RunProgram(folder, folder.parent_path(), args);
  return {r.exitCode, r.stdoutText, r.stderrText};
}

// Puts the program and its font command in front, so callers list only what follows "font". This
// differs from TestSupport::RunConvert, whose callers name the command themselves. The arguments
// are taken by value, so the insertion leaves the caller's list as it was.
Outcome RunConvert(const fs::path& folder, std::vector<std::string> args) {
  args.insert(args.begin(), {RUNICA_CONVERT_EXE, "font"});
  return RunIn(folder, args);
}

// A folder holding FONT, saved by runica-script at kWidth x kHeight after grabbing the
// letters of kGrabbed from SAMPLE.CEL; made once for all the tests.
class ConvertFont : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    saved_ = new ScratchDir;
    // The key is pressed kWidth - 10 times, here twice, to reach the width of 12. No key is sent
    // for kHeight, so another height needs a step of its own here; otherwise the size check in
    // SetUp fails.
    std::string script = AppFixtures::LoadCel(2) + AppFixtures::Repeat("key `", kWidth - 10);
    for (const char c : kGrabbed) {
      const auto cell = SampleLayout::CellOrigin(c);
      script += AppFixtures::Capture(cell.x + 4, cell.y + 4, std::string(1, c));
    }
    script += AppFixtures::SaveAs("FONT");
    TestSupport::RunScript(*saved_, script);
    // The bytes are kept in memory as the reference for every comparison. Whether the script saved
    // a usable font is not judged here but in SetUp.
    font_ = saved_->Read("FONT");
  }
  static void TearDownTestSuite() {
    delete saved_;
    saved_ = nullptr;
  }
  void SetUp() override {
    // 62 glyphs of 12 by 10 pixels at one byte each make 7440 bytes. A fatal failure in SetUp
    // keeps the test body from running, so no test indexes a font that is missing or short.
    ASSERT_EQ(font_.size(), 62u * kWidth * kHeight) << "runica-script did not save FONT";
    // Each grabbed letter must have at least one pixel that is not 0. With blank letters the pixel
    // comparisons below would also pass for an export that draws nothing.
    for (const char c : kGrabbed) {
      bool lit = false;
      for (int i = 0; i < kWidth; ++i)
        for (int j = 0; j < kHeight; ++j) lit = lit || Lit(c, i, j);
      ASSERT_TRUE(lit) << "nothing was grabbed for " << c;
    }
    // Every test gets its own copy in its own folder, so what one test exports or overwrites
    // cannot reach another, and the shared font_ stays the reference.
    dir_.Write("FONT", font_);
  }

  // Column i, row j (from 0) of the glyph of `code`, for the default first code 32.
  static std::uint8_t Pixel(int code, int i, int j) {
    // The file stores glyph after glyph, and each glyph column by column from the top. For 'A'
    // (65), column 3, row 2: ((65 - 32) * 12 + 3) * 10 + 2 = byte 3992. A code outside 32 to 93
    // makes at() throw, but a column or row out of range within the file silently reads a
    // neighbouring pixel.
    return font_.at(static_cast<std::size_t>(((code - 32) * kWidth + i) * kHeight + j));
  }
  // Ink is any colour other than 0, so the BDF and PSF tests expect a set bit exactly where a held
  // glyph's byte in FONT is not 0.
  static bool Lit(int code, int i, int j) { return Pixel(code, i, j) != 0; }

  // Options in `more` go after the output name: Export("font.bdf", {"--first", "160"}) runs font
  // FONT --size 12x10 font.bdf --first 160. The paths are relative because the program runs inside
  // dir_.
  Outcome Export(const std::string& out, std::vector<std::string> more = {}) {
    std::vector<std::string> args = {"FONT", "--size", kSize, out};
    args.insert(args.end(), more.begin(), more.end());
    return RunConvert(dir_.path(), args);
  }
  fs::path At(const std::string& name) const { return dir_.path() / name; }

  ScratchDir dir_;
  // A pointer, so that the folder is made and deleted with the test suite and not during the
  // static initialization and destruction of the program.
  static ScratchDir* saved_;
  static Bytes font_;
};

ScratchDir* ConvertFont::saved_ = nullptr;
Bytes ConvertFont::font_;

// ---- BDF --------------------------------------------------------------------------------

struct BdfGlyph {
  // Stays -1 for a glyph without an ENCODING line, which matches no expected code.
  int encoding = -1;
  // The text after "BBX " as written: width, height, x offset and y offset, for example "12 10 0
  // -2".
  std::string bbx;
  std::vector<std::string> rows;
};

// A small reader for the tests, not a validator: it goes line by line, starts a glyph at STARTCHAR
// and takes every unrecognised line between BITMAP and ENDCHAR as a row of hex digits. The empty()
// checks keep back() from being called before the first glyph, so stray lines ahead of it are
// skipped.
std::vector<BdfGlyph> BdfGlyphs(const std::string& bdf) {
  std::vector<BdfGlyph> glyphs;
  std::istringstream in(bdf);
  bool inBitmap = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("STARTCHAR", 0) == 0) {
      glyphs.emplace_back();
    } else if (line.rfind("ENCODING ", 0) == 0 && !glyphs.empty()) {
      glyphs.back().encoding = std::stoi(line.substr(9));
    } else if (line.rfind("BBX ", 0) == 0 && !glyphs.empty()) {
      glyphs.back().bbx = line.substr(4);
    } else if (line == "BITMAP") {
      inBitmap = true;
    } else if (line == "ENDCHAR") {
      inBitmap = false;
    } else if (inBitmap && !glyphs.empty()) {
      glyphs.back().rows.push_back(line);
    }
  }
  return glyphs;
}

// Each hex digit holds four pixels, the leftmost in its highest bit. Column 9 is in digit 2 under
// the mask 8 >> 1 = 4. A column past the row's end makes substr or stoi throw, so callers check
// the row's length first.
bool HexBit(const std::string& row, int column) {
  const std::string digit = row.substr(static_cast<std::size_t>(column / 4), 1);
  return (std::stoi(digit, nullptr, 16) & (8 >> (column % 4))) != 0;
}

// The codes FONT holds: the grabbed glyphs and space, which is always there (blank, as
// nothing was grabbed for it); the cells never stored are no glyphs.
std::vector<int> HeldCodes(int first) {
  // Space keeps code 32 whatever `first` is, while the others move with it: 32 gives 32, 48, 65,
  // 66 and 160 gives 32, 176, 193, 194. The list is sorted because kGrabbed is not in code order
  // and the BDF test compares glyphs by their place in the file.
  std::vector<int> codes = {32};
  for (const char c : kGrabbed) codes.push_back(c - 32 + first);
  std::sort(codes.begin(), codes.end());
  return codes;
}

// The newline before the name and the space after it make only a whole name at the start of a line
// match. The 2 added to the offset skips those two characters. A property that is absent gives -1.
int BdfProperty(const std::string& bdf, const std::string& name) {
  const std::size_t at = bdf.find("\n" + name + " ");
  return at == std::string::npos ? -1 : std::stoi(bdf.substr(at + name.size() + 2));
}

TEST_F(ConvertFont, BdfIsTakenByBdftopcfAndHoldsTheStoredGlyphsOnePixelABitOnTheBaseline) {
  for (const int first : {32, 160}) {
    SCOPED_TRACE("--first " + std::to_string(first));
    const auto r = Export("font.bdf", {"--first", std::to_string(first)});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("4 glyphs"), std::string::npos) << r.out;
    const auto pcf = RunIn(dir_.path(), {"bdftopcf", "-o", (dir_.out() / "font.pcf").string(), "font.bdf"});
    EXPECT_EQ(pcf.exitCode, 0);
    // A warning counts as a failure too: bdftopcf must take the font without a word on stderr.
    EXPECT_EQ(pcf.err, "");

    const std::string bdf = ReadText(At("font.bdf"));
    EXPECT_EQ(bdf.rfind("STARTFONT 2.1\n", 0), 0u);
    EXPECT_NE(bdf.find("\nCHARS 4\n"), std::string::npos);
    const int ascent = BdfProperty(bdf, "FONT_ASCENT"), descent = BdfProperty(bdf, "FONT_DESCENT");
    // The two must share out the whole cell, with no row lost or added between them.
    EXPECT_EQ(ascent + descent, kHeight);
    const auto glyphs = BdfGlyphs(bdf);
    const std::vector<int> codes = HeldCodes(first);
    ASSERT_EQ(glyphs.size(), codes.size());
    for (std::size_t n = 0; n < codes.size(); ++n) {
      const auto& g = glyphs[n];
      SCOPED_TRACE("code " + std::to_string(codes[n]));
      EXPECT_EQ(g.encoding, codes[n]);
      // The box is the full cell for each glyph, its lower edge `descent` rows under the baseline:
      // with a descent of 2 it reads "12 10 0 -2".
      EXPECT_EQ(g.bbx, std::to_string(kWidth) + " " + std::to_string(kHeight) + " 0 " + std::to_string(-descent));
      ASSERT_EQ(g.rows.size(), static_cast<std::size_t>(kHeight));
      for (int j = 0; j < kHeight; ++j) {
        const std::string& row = g.rows[static_cast<std::size_t>(j)];
        ASSERT_EQ(row.size(), 4u) << "two whole bytes a row";
        for (int i = 0; i < 16; ++i) {
          // Columns 12 to 15 only pad the row to two bytes and must be clear. The tests for width
          // and space come before Lit on purpose: with --first 160, code 32 would map back to -96
          // and Pixel would throw.
          ASSERT_EQ(HexBit(row, i), i < kWidth && codes[n] != 32 && Lit(codes[n] - first + 32, i, j)) << i << "," << j;
        }
      }
    }
  }
}

// ---- PSF2 -------------------------------------------------------------------------------

std::uint32_t Word(const Bytes& b, std::size_t at) {
  // The least significant byte comes first, as PSF2 stores its numbers: 72 B5 4A 86 reads as
  // 0x864AB572.
  return static_cast<std::uint32_t>(b.at(at) | b.at(at + 1) << 8 | b.at(at + 2) << 16 | b.at(at + 3) << 24);
}

TEST_F(ConvertFont, PsfIsAConsoleFontOf256PositionsEachCodeAtItsOwnReadByPsfxtable) {
  // The names also check that .psf and .psfu give the same format and that the case of the
  // extension does not matter.
  struct Case {
    std::string out;
    int first;
  } const cases[] = {{"font.psf", 32}, {"FONT.PSFU", 32}, {"font.psf", 160}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.out + " --first " + std::to_string(c.first));
    const auto r = Export(c.out, {"--first", std::to_string(c.first)});
    ASSERT_EQ(r.exitCode, 0) << r.err;

    const Bytes psf = Read(At(c.out));
    // In order: the magic number, version, header size, a flag for the Unicode table, glyph count,
    // bytes per glyph, height and width. A row of 12 pixels takes 2 bytes, so a glyph has 20.
    // Height comes before width, unlike in --size.
    const std::uint32_t header[] = {0x864AB572, 0, 32, 1, 256, kHeight * 2, kHeight, kWidth};
    for (std::size_t n = 0; n < std::size(header); ++n) ASSERT_EQ(Word(psf, 4 * n), header[n]) << "header word " << n;
    const std::vector<int> codes = HeldCodes(c.first);
    for (int position = 0; position < 256; ++position) {
      const bool held = std::find(codes.begin(), codes.end(), position) != codes.end();
      for (int j = 0; j < kHeight; ++j) {
        for (int i = 0; i < 16; ++i) {
          // Glyphs start after the 32 header bytes and go row by row, where FONT goes column by
          // column. Position 65, row 3, column 9 is byte 32 + 65 * 20 + 3 * 2 + 1 = 1339.
          const std::uint8_t byte = psf.at(32 + static_cast<std::size_t>(position * kHeight * 2 + j * 2 + i / 8));
          // `held` must be tested first, because a position without a glyph can map to a code
          // outside FONT, where Lit throws. Such positions and space are expected blank.
          const bool want = held && position != 32 && i < kWidth && Lit(position - c.first + 32, i, j);
          ASSERT_EQ((byte & (0x80 >> (i % 8))) != 0, want) << position << ":" << i << "," << j;
        }
      }
    }

    const auto table = RunIn(dir_.path(), {"psfxtable", "-i", c.out, "-ot", (dir_.out() / "table.txt").string()});
    EXPECT_EQ(table.exitCode, 0) << table.err;
    std::set<std::string> entries;
    std::istringstream lines(ReadText(dir_.out() / "table.txt"));
    for (std::string line; std::getline(lines, line);) {
      // Keeps only the lines that tie a position to a character; comments and lines without a U+
      // value are dropped. As both sides are sets, the order of the table does not matter.
      if (!line.empty() && line[0] != '#' && line.find("U+") != std::string::npos) entries.insert(line);
    }
    std::set<std::string> want;
    for (const int code : codes) {
      char line[32];
      // Position and character are the same number, so 'A' gives 0x041, a tab and U+0041.
      std::snprintf(line, sizeof line, "0x%03x\tU+%04x", code, code);
      want.insert(line);
    }
    EXPECT_EQ(entries, want);
  }
}

// ---- PNG sheet --------------------------------------------------------------------------

std::uint32_t Rgb(const Bytes& palette, std::uint8_t index) {
  // Widens a 6-bit palette level to 8 bits by repeating its top bits below, so that the ends of
  // the range are kept: 0 stays 0, 32 becomes 130 and 63 becomes 255. The mask drops the two high
  // bits of the stored byte.
  const auto wide = [&](std::size_t n) {
    const unsigned v = palette.at(static_cast<std::size_t>(index) * 3 + n) & 63u;
    return (v << 2) | (v >> 4);
  };
  return wide(0) << 16 | wide(1) << 8 | wide(2);
}

TEST_F(ConvertFont, PngSheetShowsEveryGlyphInThePaletteColoursAtItsPlace) {
  const auto& powerOn = Platform::ColourTable::PowerOnPalette();
  dir_.Write("ODD.COL", AppFixtures::OddPalette());
  struct Case {
    std::vector<std::string> options;
    Bytes palette;
  } const cases[] = {{{}, Bytes(powerOn.begin(), powerOn.end())},
                     {{"--palette", "ODD.COL"}, AppFixtures::OddPalette()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options.empty() ? "power-on palette" : "ODD.COL");
    const auto r = Export("sheet.png", c.options);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> loaded(IMG_Load(At("sheet.png").c_str()), SDL_FreeSurface);
    ASSERT_TRUE(loaded) << IMG_GetError();
    // The conversion gives every pixel one 32-bit word whatever layout the PNG was loaded in,
    // which the `pixel` lambda relies on.
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> sheet(
        SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ARGB8888, 0), SDL_FreeSurface);
    ASSERT_TRUE(sheet);
    // One cell a code from space to the highest grabbed, 'B'.
    const int cells = 'B' - 32 + 1;
    // There are 66 - 32 + 1 = 35 cells. The places come from the converter's own SheetLayout, so
    // this test checks what is drawn in each frame and not how the frames are arranged.
    const auto layout = Convert::SheetLayout::For(kWidth, kHeight, 'B', cells);
    ASSERT_EQ(sheet->w, layout.width);
    ASSERT_EQ(sheet->h, layout.height);
    // The row is found with pitch, in bytes, since a surface row may be longer than its pixels.
    // The mask removes alpha and leaves RGB in the form Rgb returns.
    const auto pixel = [&](int x, int y) {
      const auto* row = static_cast<const std::uint8_t*>(sheet->pixels) + static_cast<std::ptrdiff_t>(y) * sheet->pitch;
      return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFF;
    };

    std::set<std::uint32_t> glyphColours;
    for (const std::uint8_t b : font_) glyphColours.insert(Rgb(c.palette, b));
    const int s = layout.scale;
    const std::vector<int> codes = HeldCodes(32);
    for (int k = 0; k < cells; ++k) {
      const int x = layout.FrameX(k), y = layout.FrameY(k);
      // The frame is one colour, unlike any colour of the glyphs.
      const std::uint32_t frame = pixel(x, y);
      EXPECT_EQ(glyphColours.count(frame), 0u);
      EXPECT_EQ(pixel(x + layout.frameWidth - 1, y + layout.frameHeight - 1), frame);
      // A code the font does not hold is an empty frame.
      const bool held = std::find(codes.begin(), codes.end(), 32 + k) != codes.end();
      for (int i = 0; i < kWidth; ++i) {
        for (int j = 0; j < kHeight; ++j) {
          // Space is held, so it shows its stored colour from the palette; only codes that are not
          // held are expected white. The + 1 below steps over the frame line, and each font pixel
          // fills a block of s by s.
          const std::uint32_t want = held ? Rgb(c.palette, Pixel(32 + k, i, j)) : 0xFFFFFF;
          for (int dy = 0; dy < s; ++dy)
            for (int dx = 0; dx < s; ++dx)
              ASSERT_EQ(pixel(x + 1 + i * s + dx, y + 1 + j * s + dy), want) << "glyph " << k << " " << i << "," << j;
        }
      }
    }
  }
}

// ---- C header ---------------------------------------------------------------------------

TEST_F(ConvertFont, CHeaderCompilesUnderANameMadeFromTheFileAndHoldsTheBytes) {
  // Runs of characters that C does not allow become one underscore, so the two bytes of an
  // accented letter and the space after it give a single one. A leading digit gets "font_" in
  // front, a keyword gets "_font" behind, and a leading underscore is dropped.
  struct Case {
    std::string out, name;
  } const cases[] = {
      {"myfont.h", "myfont"},  {"my-font.2.h", "my_font_2"}, {"8x8.H", "font_8x8"},
      {"int.h", "int_font"},   {"_x.h", "x"},                {"d\xC3\xA9 j\xC3\xA0.h", "d_j_"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.out);
    const auto r = Export(c.out);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::string macro = c.name;
    // The cast matters because toupper is undefined for negative values of a plain char.
    for (char& ch : macro) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    // Included twice, as headers are: the guard must hold.
    const std::string include = "#include \"" + c.out + "\"\n";
    // The program prints the three macros, then the codes, then the raw glyph array. Since sizeof
    // sets how much is written, an array with more or fewer glyphs than the font holds changes the
    // output.
    dir_.Write("use.c", "#include <stdio.h>\n" + include + include + "int main(void) {\n" +
                            "  int g;\n" +
                            "  printf(\"%d %d %d\\n\", " + macro + "_WIDTH, " + macro + "_HEIGHT, " + macro +
                            "_GLYPHS);\n" +
                            "  for (g = 0; g < " + macro + "_GLYPHS; ++g) printf(\"%lu \", " + c.name + "_codes[g]);\n" +
                            "  fwrite(" + c.name + ", 1, sizeof " + c.name + ", stdout);\n" +
                            "  return 0;\n}\n");
    const std::string program = (dir_.out() / "use").string();
    const auto cc =
        RunIn(dir_.path(), {"cc", "-std=c99", "-Wall", "-Wextra", "-pedantic", "-Werror", "use.c", "-o", program});
    ASSERT_EQ(cc.exitCode, 0) << cc.err;
    const auto used = RunIn(dir_.path(), {program});
    EXPECT_EQ(used.exitCode, 0);
    std::string want = std::to_string(kWidth) + " " + std::to_string(kHeight) + " 4\n";
    std::string bytes;
    for (const int code : HeldCodes(32)) {
      want += std::to_string(code) + " ";
      // Only the held glyphs are expected, each as its 120 bytes unchanged from FONT: '0' (48)
      // starts at 16 * 120 = 1920.
      const auto from = font_.begin() + (code - 32) * kWidth * kHeight;
      bytes.append(from, from + kWidth * kHeight);
    }
    EXPECT_EQ(used.out, want + bytes);
  }
}

// ---- codes and the baseline ---------------------------------------------------------------

// The 62 glyphs from --first must all be Unicode characters: none a surrogate, none past
// U+10FFFF.
TEST_F(ConvertFont, TheGlyphsFromTheFirstCodeOnAreAllUnicodeCharacters) {
  struct Case {
    // The last of the 62 codes is first + 61: 55234 + 61 = 55295, which is U+D7FF, and 1114050 +
    // 61 = 1114111, which is U+10FFFF.
    long first;
    bool taken;
  } const cases[] = {
      {55234, true},     // the last glyph at U+D7FF, below the surrogates
      {55235, false},    // the last at U+D800, the first surrogate
      {55296, false},    // the first at U+D800
      {57343, false},    // the first at U+DFFF, the last surrogate
      {57344, true},     // the first at U+E000, above them
      {1114050, true},   // the last at U+10FFFF
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("--first " + std::to_string(c.first));
    const auto r = Export("font.bdf", {"--first", std::to_string(c.first)});
    if (!c.taken) {
      TestSupport::ExpectOneLineRefusal({r.exitCode, r.out, r.err}, "which are not all Unicode characters");
      EXPECT_FALSE(fs::exists(At("font.bdf")));
      continue;
    }
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<int> encodings;
    for (const BdfGlyph& glyph : BdfGlyphs(ReadText(At("font.bdf")))) encodings.push_back(glyph.encoding);
    EXPECT_EQ(encodings, HeldCodes(static_cast<int>(c.first)));
    // Removed so that the check for a missing file in a later refused case cannot find the output
    // of this one.
    fs::remove(At("font.bdf"));
  }
}

// The baseline stands under the row most digits and capitals end on; of two rows equally
// common, under the lower one, so that no capital hangs below it.
TEST(FontBaseline, StandsUnderTheCommonestLowestRowOfTheDigitsAndCapitalsTheLowerOnATie) {
  constexpr int kW = 4, kH = 10;
  // Rows count from 0 at the top, so a lowest row of 7 means an ascent of 8. With 'A' ending on 5
  // and 'B' on 7 the rows tie and the lower wins, giving 8; a '0' on 5 makes it two to one and
  // gives 6.
  struct Case {
    std::vector<std::pair<char, int>> glyphs;  // a character and the lowest row of its ink
    std::string says;
  } const cases[] = {
      {{{'A', 5}, {'B', 7}}, "ascent 8 of 10, from the digits and capitals"},
      {{{'A', 7}, {'B', 5}}, "ascent 8 of 10, from the digits and capitals"},
      {{{'A', 5}, {'B', 7}, {'0', 5}}, "ascent 6 of 10, from the digits and capitals"},
      {{{'A', 5}, {'B', 7}, {'!', 7}}, "ascent 8 of 10, from the digits and capitals"},
      {{{'!', 5}}, "ascent 10 of 10, the whole cell (no digits or capitals to stand on the baseline)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    TestSupport::ScratchDir dir;
    Bytes font(62 * kW * kH, 0);
    for (const auto& [ch, lowest] : c.glyphs) {
      for (int j = 2; j <= lowest; ++j) font[static_cast<std::size_t>(((ch - 32) * kW + 1) * kH + j)] = 1;
    }
    dir.Write("F", font);
    const auto r = RunConvert(dir.path(), {"F", "--size", "4x10", "out.bdf"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
  }
}

// Without --background, the background is the commonest colour of the stored glyphs'
// borders; of two equally common, the lower.
TEST(FontBackground, IsTheCommonestColourOfTheBordersTheLowerOnATie) {
  // A 4x4 glyph has 12 border pixels: 6 sevens tie with 6 threes and the lower colour, 3, wins; 7
  // against 5 gives 7. The glyphs left wholly 0 must not take part, or 0 would win every case.
  struct Case {
    int sevens;  // of the 12 border pixels of glyph 'A', 4x4; the others are 3
    std::string says;
  } const cases[] = {{6, "background colour 3 (chosen from the glyphs' borders)"},
                     {7, "background colour 7 (chosen from the glyphs' borders)"},
                     {5, "background colour 3 (chosen from the glyphs' borders)"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    TestSupport::ScratchDir dir;
    Bytes font(62 * 4 * 4, 0);
    int border = 0;
    for (int i = 0; i < 4; ++i) {
      for (int j = 0; j < 4; ++j) {
        const bool edge = i == 0 || j == 0 || i == 3 || j == 3;
        // `border` advances only on edge pixels, so exactly the first c.sevens of them get 7 and
        // the rest 3. The four inner pixels get 1, which must not influence the choice.
        font[static_cast<std::size_t>((('A' - 32) * 4 + i) * 4 + j)] = !edge ? 1 : border++ < c.sevens ? 7 : 3;
      }
    }
    dir.Write("F", font);
    const auto r = RunConvert(dir.path(), {"F", "--size", "4x4", "out.bdf"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
  }
}

// ---- bad input --------------------------------------------------------------------------

TEST_F(ConvertFont, BadInputFailsWithOneLineAndLeavesNothingBehind) {
  // One byte less than the 7440 the size asks for, hence the 7439 in the message; the palette
  // below is likewise one byte under 768.
  dir_.Write("SHORT", Bytes(62 * kWidth * kHeight - 1, 1));
  dir_.Write("SHORT.COL", Bytes(767, 1));
  // A folder that bears the name of an output, so that the output cannot be put in place.
  fs::create_directory(At("taken.bdf"));
  struct Case {
    std::vector<std::string> args;
    std::string says;  // a part of the message
  } const cases[] = {
      {{"MISSING", "--size", kSize, "out.bdf"}, "MISSING"},
      {{"SHORT", "--size", kSize, "out.bdf"}, "7439 bytes"},
      {{"FONT", "--size", "10x10", "out.psf"}, "it would fit --size"},
      {{"FONT", "--size", "1x10", "out.bdf"}, "--size"},
      {{"FONT", "--size", "12x32", "out.bdf"}, "--size"},
      {{"FONT", "--size", kSize, "out.txt"}, "unknown format"},
      {{"FONT", "--size", kSize, "out"}, "unknown format"},
      {{"FONT", "--size", kSize, "nowhere/out.h"}, "nowhere/out.h"},
      {{"FONT", "--size", kSize, "taken.bdf"}, "taken.bdf"},
      {{"FONT", "--size", kSize, "nowhere/out.png"}, "nowhere/out.png"},
      {{"FONT", "--size", kSize, "out.png", "--palette", "SHORT.COL"}, "SHORT.COL"},
      {{"FONT", "--size", kSize, "out.png", "--palette", "MISSING.COL"}, "MISSING.COL"},
      {{"FONT", "--size", kSize, "nowhere/out.ttf"}, "nowhere/out.ttf"},
      {{"FONT", "--size", kSize, "out.ttf", "--palette", "SHORT.COL"}, "SHORT.COL"},
      {{"FONT", "--size", "10x10", "out.ttf"}, "it would fit --size"},
      {{"FONT", "--size", kSize, "out.ttf", "--no-colour=yes"}, "--no-colour takes no value"},
      {{"FONT", "--size", kSize, "out.ttf", "--no-colour", "--no-colour"}, "--no-colour given twice"},
      {{"FONT", "--size", kSize, "out.ttf", "--colour", "--no-colour"},
       "--colour and --no-colour cannot be given together"},
      {{"FONT", "--size", kSize, "out.bdf", "--family", "Mine"}, "--family is for a TrueType or WOFF2 font"},
      {{"FONT", "--size", kSize, "out.png", "--copyright", "(c) me"}, "--copyright is for a TrueType or WOFF2 font"},
      {{"FONT", "--size", kSize, "nowhere/out.woff2"}, "nowhere/out.woff2"},
  };
  // Taken after the bad inputs are written and compared after every case, so that a leftover or a
  // changed file is reported under the command that caused it.
  const auto before = TestSupport::FolderSnapshot(dir_.path());
  for (const auto& c : cases) {
    std::string trace;
    for (const auto& a : c.args) trace += a + " ";
    SCOPED_TRACE(trace);
    const auto r = RunConvert(dir_.path(), c.args);
    // The fields are passed one by one because the helper takes its own result type and not this
    // file's Outcome.
    TestSupport::ExpectOneLineRefusal({r.exitCode, r.out, r.err}, c.says);
    EXPECT_EQ(TestSupport::FolderSnapshot(dir_.path()), before);
  }
}

}  // namespace
