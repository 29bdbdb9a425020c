// SPDX-License-Identifier: MIT
// runica-convert's fonts a game can ship: font files joined with --add, a sheet straight to an
// export (its characters from --chars, --chars-file or code page 437, its colours exactly),
// grab --only mending two glyphs of a font file, import of a BDF or PSF, and the one-line
// refusals of what an export cannot hold.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <memory>
#include <set>
#include <sstream>

#include "convert/fonts/export_formats.h"
#include "scripts/app_fixtures.h"
#include "scripts/font_sheet.h"
#include "support/convert_run.h"
#include "support/script_run.h"

namespace {

using AppFixtures::Bytes;
using TestSupport::ScratchDir;
namespace fs = std::filesystem;
namespace Sheet = FontSheet;
constexpr auto Convert = TestSupport::RunConvert;

std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

std::string Text(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

// The ENCODING of each BDF glyph, in order.
std::vector<long> Encodings(const std::string& bdf) {
  std::vector<long> codes;
  std::istringstream in(bdf);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("ENCODING ", 0) == 0) codes.push_back(std::stol(line.substr(9)));
  }
  return codes;
}

// The codes of the sheet's inked cells from `first` on: every cell but 0 and kBlankGlyph.
std::vector<long> InkedCodes(long first, int cells) {
  std::vector<long> codes;
  for (int k = 0; k < cells; ++k) {
    if (k != 0 && k != Sheet::kBlankGlyph) codes.push_back(first + k);
  }
  return codes;
}

class Export : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.Write("SHEET.CEL", Sheet::Cel());
    dir_.Write("FONT", Sheet::Font());
  }
  ScratchDir dir_;
};

TEST_F(Export, AddJoinsFontFilesAtTheirCodesAndRefusesACodeTwoFilesGive) {
  dir_.Write("LOWER", Sheet::Font());
  const auto r = Convert(dir_, {"font", "FONT", "--size", Sheet::kCell, "--add", "LOWER:98", "out.bdf"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::vector<long> want = {32};
  for (const long code : InkedCodes(32, 62)) want.push_back(code);
  for (const long code : InkedCodes(98, 62)) want.push_back(code);
  EXPECT_EQ(Encodings(Text(dir_.Read("out.bdf"))), want);
  EXPECT_NE(r.out.find("121 glyphs (codes 32 to 51, 53 to 93, 99 to 117, 119 to 159)"), std::string::npos) << r.out;

  // LOWER from 60: its glyph 1 is code 61, which FONT holds too.
  const auto twice = Convert(dir_, {"font", "FONT", "--size", Sheet::kCell, "--add", "LOWER:60", "twice.bdf"});
  TestSupport::ExpectOneLineRefusal(twice, "LOWER: code 61 is given by FONT too");
  TestSupport::ExpectOneLineRefusal(Convert(dir_, {"font", "FONT", "--size", Sheet::kCell, "--add", "LOWER", "x.bdf"}),
                                    "--add must be FILE:KEY=CHAR or FILE:FIRST");
  EXPECT_FALSE(dir_.Has("twice.bdf"));
}

TEST_F(Export, AddByTheKeyThatGrabbedAGlyphPutsItAtItsCharacter) {
  // Lower case grabbed in the window with the keys A to Z: LOWER.FNT:A=a puts the glyph of
  // key A (glyph 33) at a, and so a..z at 97..122; the numeric form says the same as :64.
  dir_.Write("LOWER", Sheet::Font());
  // (FONT's own glyphs from 200 on, out of the way.)
  const auto r = Convert(dir_, {"font", "FONT", "--size", Sheet::kCell, "--first", "200", "--add", "LOWER:A=a", "keys.bdf"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::vector<long> codes = Encodings(Text(dir_.Read("keys.bdf")));
  for (long code = 'a'; code <= 'z'; ++code) EXPECT_NE(std::find(codes.begin(), codes.end(), code), codes.end()) << code;
  ASSERT_EQ(Convert(dir_, {"font", "FONT", "--size", Sheet::kCell, "--first", "200", "--add", "LOWER:64", "first.bdf"}).exitCode,
            0);
  EXPECT_EQ(codes, Encodings(Text(dir_.Read("first.bdf"))));
  // A key of "=" and any character; FILE may hold colons and "=" of its own: the glyph of
  // key "=" (glyph 29) lands at U+00E9.
  dir_.Write("A=B:C", Sheet::Font());
  const auto eq =
      Convert(dir_, {"font", "FONT", "--size", Sheet::kCell, "--first", "400", "--add", "A=B:C:==\u00e9", "eq.bdf"});
  ASSERT_EQ(eq.exitCode, 0) << eq.err;
  const std::vector<long> eqCodes = Encodings(Text(dir_.Read("eq.bdf")));
  EXPECT_NE(std::find(eqCodes.begin(), eqCodes.end(), 0xe9), eqCodes.end());

  struct Case {
    const char* add;
    const char* says;
  } const refused[] = {
      {"LOWER:a=a", "takes a key that grabs, space to ]"},   // keys grab in upper case
      {"LOWER:A=", "takes one key and one character"},
      {"LOWER:AB=a", "takes one key and one character"},
      {"LOWER:]=!", "would give the file's glyphs the codes -28..33"},
  };
  for (const Case& c : refused) {
    TestSupport::ExpectOneLineRefusal(Convert(dir_, {"font", "FONT", "--size", Sheet::kCell, "--add", c.add, "r.bdf"}),
                                      c.says);
  }
  EXPECT_FALSE(dir_.Has("r.bdf"));
}

TEST_F(Export, GrabOnlyReplacesTheNamedGlyphsAndKeepsEveryOtherByte) {
  // The same sheet with every inked pixel one colour further on.
  Bytes other = Sheet::Cel();
  for (std::size_t at = 32 + 768; at < other.size(); ++at) {
    if (other[at] != Sheet::kBackground) ++other[at];
  }
  dir_.Write("OTHER.CEL", other);
  const Bytes before = dir_.Read("FONT");
  const auto r = Convert(dir_, With({"grab", "OTHER.CEL", "FONT", "--only", "A9"}, Sheet::GrabArguments()));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "wrote FONT: replaced the glyphs of A 9, every other byte kept\n");

  // cmp -l: every byte that differs lies in the glyph of A or of 9, and each of theirs does.
  dir_.Write("FONT.before", before);
  const auto diff = TestSupport::RunProgram(dir_.path(), dir_.out(), {"cmp", "-l", "FONT.before", "FONT"});
  EXPECT_EQ(diff.exitCode, 1);
  std::set<int> glyphs;
  std::size_t bytes = 0;
  std::istringstream lines(diff.stdoutText);
  for (std::string line; std::getline(lines, line); ++bytes) {
    glyphs.insert((std::stoi(line) - 1) / (Sheet::kWidth * Sheet::kHeight) + 32);
  }
  EXPECT_EQ(glyphs, (std::set<int>{'9', 'A'}));
  std::size_t inked = 0;
  for (const int code : {'9', 'A'}) {
    for (int i = 0; i < Sheet::kWidth; ++i)
      for (int j = 0; j < Sheet::kHeight; ++j) inked += Sheet::Pixel(code - 32, i, j) != Sheet::kBackground;
  }
  EXPECT_EQ(bytes, inked);

  TestSupport::ExpectOneLineRefusal(
      Convert(dir_, With({"grab", "OTHER.CEL", "FONT", "--only", "a"}, Sheet::GrabArguments())), "code 97");
  TestSupport::ExpectOneLineRefusal(
      Convert(dir_, With({"grab", "OTHER.CEL", "font.fnt", "--only", "A"}, Sheet::GrabArguments())), "--only");
}

TEST_F(Export, AGrabsCellsTakeTheirCharactersFromFirstCharsCharsFileOrCodePage437) {
  dir_.Write("chars.txt",
             "\xE2\x98\xBA"
             "AB\nC\xC3\xA9");  // ☺ A B, a line break, C é
  const auto codesOf = [&](const std::vector<std::string>& options, std::string& out) {
    const auto r = Convert(dir_, With(With({"grab", "SHEET.CEL", "out.bdf"}, Sheet::GrabArguments()), options));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    out = r.out;
    return Encodings(Text(dir_.Read("out.bdf")));
  };
  std::string out;
  // --first: every inked cell, the extra ones past 93 too.
  std::vector<long> want = {32};
  for (const long code : InkedCodes(160, 65)) want.push_back(code);
  EXPECT_EQ(codesOf({"--first", "160"}, out), want);
  // A cell whose code is a surrogate or past U+10FFFF has no character; its neighbours do.
  struct Boundary {
    long first;
    long taken, leftOut;  // codes of inked cells
  } const boundaries[] = {
      {55290, 55295, 55296},        // U+D7FF, and the first surrogate U+D800
      {57340, 57344, 57343},        // U+E000, and the last surrogate U+DFFF
      {1114100, 1114111, 1114112},  // U+10FFFF, and the code past it
  };
  for (const Boundary& b : boundaries) {
    SCOPED_TRACE("--first " + std::to_string(b.first));
    const std::vector<long> codes = codesOf({"--first", std::to_string(b.first)}, out);
    EXPECT_NE(std::find(codes.begin(), codes.end(), b.taken), codes.end()) << b.taken;
    EXPECT_EQ(std::find(codes.begin(), codes.end(), b.leftOut), codes.end()) << b.leftOut;
    EXPECT_NE(out.find("(counted from 0) are not blank but have no character: left out"), std::string::npos) << out;
  }
  // --chars: one a cell; cell 0 is blank, the cells past the text have no character.
  EXPECT_EQ(codesOf({"--chars", "xyz"}, out), (std::vector<long>{32, 'y', 'z'}));
  EXPECT_NE(out.find("note: the cells 3 to 19, 21 to 64 (counted from 0) are not blank but have no character"),
            std::string::npos)
      << out;
  // --chars-file: UTF-8, its line breaks skipped.
  EXPECT_EQ(codesOf({"--chars-file", "chars.txt"}, out), (std::vector<long>{32, 'A', 'B', 'C', 0xE9}));
  // --code-page 437: cell 1 is U+263A, cell 16 U+25BA, cell 33 '!'; cell 0 has no
  // character, cell 20 is blank, and cell 32, inked in this sheet, is a stored space.
  const std::vector<long> page = codesOf({"--code-page", "437"}, out);
  EXPECT_EQ(page.size(), 63u);
  for (const long code : {0x263AL, 0x25BAL, long{' '}, long{'!'}, long{'@'}}) {
    EXPECT_NE(std::find(page.begin(), page.end(), code), page.end()) << code;
  }
}

// The columns of cell k's ink, from the first to the last not of the background.
int InkWidth(int k) {
  int first = -1, last = -1;
  for (int i = 0; i < Sheet::kWidth; ++i) {
    for (int j = 0; j < Sheet::kHeight; ++j) {
      if (Sheet::Pixel(k, i, j) == Sheet::kBackground) continue;
      if (first < 0) first = i;
      last = i;
    }
  }
  return last - first + 1;
}

TEST_F(Export, SampleSetsAProportionalTextAtEachGlyphsInkPlusTheSpacing) {
  const auto r = Convert(dir_, {"sample", "FONT", "--size", Sheet::kCell, "--text", "!A !", "s.png", "--proportional",
                                "--spacing", "2", "--space-width", "5"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const int width = InkWidth(1) + 2 + InkWidth(33) + 2 + 5 + InkWidth(1) + 2;
  EXPECT_EQ(r.out, "wrote s.png: " + std::to_string(width) + "x" + std::to_string(Sheet::kHeight) + " pixels\n");
  TestSupport::ExpectOneLineRefusal(
      Convert(dir_, {"sample", "FONT", "--size", Sheet::kCell, "--text", "A", "t.png", "--space-width", "5"}),
      "--space-width");
}

TEST_F(Export, APsfOfMoreThan256GlyphsHas512PositionsEachCodeBelow512AtItsOwn) {
  // 2x2 cells, every one inked; the characters U+0100 to U+022B, 300 of them.
  Bytes dense = Sheet::Cel();
  for (std::size_t at = 32 + 768; at < dense.size(); ++at) dense[at] = (at - 800) % 320 % 2 == 0 ? 1 : 2;
  dir_.Write("DENSE.CEL", dense);
  std::string chars;
  for (char32_t c = 0x100; c < 0x100 + 300; ++c) {
    chars += static_cast<char>(0xC0 | (c >> 6));
    chars += static_cast<char>(0x80 | (c & 0x3F));
  }
  dir_.Write("chars.txt", chars);
  const auto r = Convert(dir_, {"grab", "DENSE.CEL", "--cell", "2x2", "--chars-file", "chars.txt", "big.psf"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("a PSF2 console font of 512 positions, 301 glyphs (codes 32, 256 to 555)"), std::string::npos)
      << r.out;
  const auto table =
      TestSupport::RunProgram(dir_.path(), dir_.out(), {"psfxtable", "-i", "big.psf", "-ot", "table.txt"});
  ASSERT_EQ(table.exitCode, 0) << table.stderrText;
  const std::string text = Text(dir_.Read("table.txt"));
  for (const char* line : {"\n0x020\tU+0020\n", "\n0x100\tU+0100\n", "\n0x1ff\tU+01ff\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line;
  }
  // U+0200 and on have no own position: the first free ones, 0 and on.
  EXPECT_NE(text.find("\n0x000\tU+0200\n"), std::string::npos);
}

// A true-colour sheet of two 4x4 cells on black whose inks differ by one level of blue.
void WriteNearColours(const fs::path& path) {
  std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> surface(
      SDL_CreateRGBSurfaceWithFormat(0, 8, 4, 24, SDL_PIXELFORMAT_RGB24), SDL_FreeSurface);
  ASSERT_TRUE(surface);
  for (int y = 0; y < 4; ++y) {
    auto* row = static_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch;
    for (int x = 0; x < 8; ++x) {
      const bool ink = x % 4 == 1 && y > 0;
      row[x * 3] = ink ? 10 : 0;
      row[x * 3 + 1] = ink ? 20 : 0;
      row[x * 3 + 2] = ink ? static_cast<std::uint8_t>(x < 4 ? 30 : 31) : 0;
    }
  }
  ASSERT_EQ(IMG_SavePNG(surface.get(), path.c_str()), 0) << IMG_GetError();
}

TEST_F(Export, ASheetsColoursGoOutExactlyWithNoPaletteInvolved) {
  WriteNearColours(dir_.path() / "near.png");
  const auto r = Convert(dir_, {"grab", "near.png", "--cell", "4x4", "near.fnt", "--chars", "AB"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("background #000000 (the commonest colour of the cells' borders), 2 ink colours"),
            std::string::npos)
      << r.out;
  std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> loaded(IMG_Load((dir_.path() / "near_0.png").c_str()),
                                                              SDL_FreeSurface);
  ASSERT_TRUE(loaded) << IMG_GetError();
  std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> atlas(
      SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ARGB8888, 0), SDL_FreeSurface);
  std::set<std::uint32_t> colours;
  for (int y = 0; y < atlas->h; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(atlas->pixels) +
                                                             static_cast<std::ptrdiff_t>(y) * atlas->pitch);
    for (int x = 0; x < atlas->w; ++x) colours.insert(row[x]);
  }
  EXPECT_EQ(colours, (std::set<std::uint32_t>{0, 0xFF0A141E, 0xFF0A141F}));
}

// A file gzipped into memory, as gzip(1) would write it.
Bytes Gzipped(const Bytes& bytes) {
  z_stream stream{};
  EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
  Bytes packed(deflateBound(&stream, static_cast<uLong>(bytes.size())) + 32);
  Bytes in = bytes;
  stream.next_in = in.data();
  stream.avail_in = static_cast<uInt>(in.size());
  stream.next_out = packed.data();
  stream.avail_out = static_cast<uInt>(packed.size());
  EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
  packed.resize(stream.total_out);
  deflateEnd(&stream);
  return packed;
}

// The PSF2 font `font` wrote, as PSF1 without a Unicode table: 8 pixels a row (the writer
// leaves the eighth column of a 7-wide glyph off) and the same bitmaps, position c code c
// (where the writer put each code below 256).
Bytes AsPsf1(const Bytes& psf2) {
  const std::size_t glyphBytes = psf2.at(20);
  Bytes psf1 = {0x36, 0x04, 0x00, static_cast<std::uint8_t>(glyphBytes)};
  psf1.insert(psf1.end(), psf2.begin() + 32, psf2.begin() + 32 + static_cast<std::ptrdiff_t>(256 * glyphBytes));
  return psf1;
}

TEST_F(Export, ImportTurnsABdfOrAPsfIntoAFontFileInTheInkColour) {
  for (const char* written : {"shape.bdf", "shape.psf"}) {
    ASSERT_EQ(Convert(dir_, {"font", "FONT", "--size", Sheet::kCell, written}).exitCode, 0);
  }
  const Bytes psf = dir_.Read("shape.psf");
  dir_.Write("packed.psf.gz", Gzipped(psf));
  dir_.Write("packed.psf", Gzipped(psf));   // gzip is known by its magic number too
  dir_.Write("eight.psf", AsPsf1(psf));
  dir_.Write("packed-eight.psf.gz", Gzipped(AsPsf1(psf)));
  const struct {
    std::string file;
    int width;  // of the cells read
    int found;  // without a Unicode table every position is a character, the blank one too
  } cases[] = {{"shape.bdf", 7, 61},  {"shape.psf", 7, 61}, {"packed.psf.gz", 7, 61},
               {"packed.psf", 7, 61}, {"eight.psf", 8, 62}, {"packed-eight.psf.gz", 8, 62}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const auto r = Convert(dir_, {"import", c.file, "BACK", "--ink", "3", "--background", "5"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string size = std::to_string(c.width) + "x9";
    EXPECT_NE(r.out.find("in cells of " + size + ", " + std::to_string(c.found) + " of them in the font (read it with --size " +
                         size + ")"),
              std::string::npos)
        << r.out;
    const Bytes back = dir_.Read("BACK");
    ASSERT_EQ(back.size(), 62u * static_cast<std::size_t>(c.width) * Sheet::kHeight);
    for (int k = 0; k < 62; ++k) {
      for (int i = 0; i < c.width; ++i) {
        for (int j = 0; j < Sheet::kHeight; ++j) {
          const bool ink = i < Sheet::kWidth && Sheet::Pixel(k, i, j) != Sheet::kBackground;
          const std::uint8_t want = k == Sheet::kBlankGlyph && c.found == 61 ? 0 : ink ? 3 : 5;
          ASSERT_EQ(back[static_cast<std::size_t>((k * c.width + i) * Sheet::kHeight + j)], want)
              << k << " " << i << "," << j;
        }
      }
    }
  }
  dir_.Write("notes.txt", "x");
  TestSupport::ExpectOneLineRefusal(Convert(dir_, {"import", "notes.txt", "OUT", "--ink", "3"}), ".bdf or .psf");
  TestSupport::ExpectOneLineRefusal(Convert(dir_, {"import", "shape.bdf", "OUT"}), "--ink");
  dir_.Write("bad.psf", "not a font");
  TestSupport::ExpectOneLineRefusal(Convert(dir_, {"import", "bad.psf", "OUT", "--ink", "3"}), "not a PSF font");
  dir_.Write("cut.psf.gz", Bytes{0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 3, 0x4B});
  TestSupport::ExpectOneLineRefusal(Convert(dir_, {"import", "cut.psf.gz", "OUT", "--ink", "3"}), "not a whole gzip");
  // One byte short of its last glyph, gzipped or not: the header promises what is not there.
  const Bytes cut(psf.begin(), psf.begin() + 32 + 256 * psf.at(20) - 1);
  dir_.Write("cut.psf", cut);
  dir_.Write("cut-glyphs.psf.gz", Gzipped(cut));
  Bytes cutEight = AsPsf1(psf);
  cutEight.pop_back();
  dir_.Write("cut-eight.psf", cutEight);
  for (const char* file : {"cut.psf", "cut-glyphs.psf.gz", "cut-eight.psf"}) {
    SCOPED_TRACE(file);
    TestSupport::ExpectOneLineRefusal(Convert(dir_, {"import", file, "OUT", "--ink", "3"}),
                                      "its glyphs run past the end of the file");
  }
  EXPECT_FALSE(dir_.Has("OUT"));
}

TEST_F(Export, WhatAnExportCannotHoldIsRefusedInOneLine) {
  // A sheet of 2x2 cells, every one inked: 16000 glyphs.
  Bytes dense = Sheet::Cel();
  for (std::size_t at = 32 + 768; at < dense.size(); ++at) dense[at] = (at - 800) % 320 % 2 == 0 ? 1 : 2;
  dir_.Write("DENSE.CEL", dense);
  dir_.Write("COL.COL", Bytes(768, 0));
  struct Case {
    std::vector<std::string> args;
    std::string says;
  } const cases[] = {
      {{"grab", "DENSE.CEL", "--cell", "2x2", "dense.psf"}, "512 glyphs at most"},
      {{"grab", "DENSE.CEL", "--cell", "2x2", "dense.psfu"}, "512 glyphs at most"},
      {With({"grab", "SHEET.CEL", "out.psf", "--proportional"}, Sheet::GrabArguments()), "fixed-width"},
      {With({"grab", "SHEET.CEL", "out.fnt", "--palette", "COL.COL"}, Sheet::GrabArguments()), "--palette"},
      {With({"grab", "SHEET.CEL", "out.fnt", "--chars", "AbA"}, Sheet::GrabArguments()), "given twice"},
      {With({"grab", "SHEET.CEL", "out.fnt", "--code-page", "850"}, Sheet::GrabArguments()), "--code-page"},
      {With({"grab", "SHEET.CEL", "out.fnt", "--chars", "AB", "--first", "40"}, Sheet::GrabArguments()), "one way"},
      {With({"grab", "SHEET.CEL", "out.fnt", "--background", "#12345"}, Sheet::GrabArguments()), "#RRGGBB"},
      {With({"grab", "SHEET.CEL", "out.fnt", "--spacing", "-7"}, Sheet::GrabArguments()), "--spacing -7"},
      {With({"grab", "SHEET.CEL", "out.fnt", "--baseline", "10"}, Sheet::GrabArguments()), "--baseline 10"},
      {With({"grab", "SHEET.CEL", "out.fnt", "--space-width", "3"}, Sheet::GrabArguments()), "--proportional"},
      {With({"grab", "SHEET.CEL", "OUT.FNT", "--proportional"}, Sheet::GrabArguments()), "Runica font file"},
      {{"grab", "SHEET.CEL", "--cell", "32x32", "OUT.FNT"}, "--cell"},
  };
  const auto before = TestSupport::FolderSnapshot(dir_.path());
  for (const auto& c : cases) {
    std::string trace;
    for (const auto& a : c.args) trace += a + " ";
    SCOPED_TRACE(trace);
    TestSupport::ExpectOneLineRefusal(Convert(dir_, c.args), c.says);
    EXPECT_EQ(TestSupport::FolderSnapshot(dir_.path()), before);
  }
  // The same sheet's cells of up to 255 pixels go straight to an export.
  const auto big = Convert(dir_, {"grab", "SHEET.CEL", "--cell", "100x100", "big.bdf", "--background", "#000000"});
  EXPECT_EQ(big.exitCode, 0) << big.err;
}

// The table of export formats is the one place their facts live: the README's table has a
// row of each entry's words, and the man page the list of their extensions.
TEST(ExportFormats, TheReadmesTableAndTheManPageComeFromTheFormatTable) {
  const std::string readme = TestSupport::ReadText(fs::path(RUNICA_TESTS_DIR) / ".." / "README.md");
  const std::string manual = TestSupport::ReadText(fs::path(RUNICA_TESTS_DIR) / ".." / "docs" / "runica-convert.1");
  for (const Convert::ExportFormat& format : Convert::ExportFormats()) {
    const std::string row = "\n| `" + std::string(format.extension) + "` | " + std::string(format.usedFor) + " | " +
                            std::string(format.keeps) + " | ";
    EXPECT_NE(readme.find(row), std::string::npos) << "README.md has no row" << row;
  }
  EXPECT_NE(manual.find("one of " + Convert::ExportExtensions() + ":"), std::string::npos);
}

}  // namespace
