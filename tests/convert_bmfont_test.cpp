// SPDX-License-Identifier: MIT
// runica-convert font OUT.fnt: a BMFont descriptor (text and XML) and its atlas, read back
// against the font they came from: every char record, every atlas pixel in the glyph's
// colour or transparent where the glyph has its background; written together or not at all.
// And runica-convert sample, whose picture shows each glyph at its advance.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>

#include "platform/core/colour_table.h"
#include "scripts/app_fixtures.h"
#include "scripts/font_sheet.h"
#include "support/convert_run.h"
#include "support/script_run.h"

namespace {

using AppFixtures::Bytes;
using TestSupport::ScratchDir;
namespace fs = std::filesystem;
namespace Sheet = FontSheet;

using Outcome = TestSupport::ConvertRun;
constexpr auto Convert = TestSupport::RunConvert;

// 0xRRGGBB of index `index` of a 6-bit palette.
std::uint32_t Rgb(const Bytes& palette, std::uint8_t index) {
  // Repeats the top two of the six bits as the low two, so the full range is reached: 63 gives 252
  // | 3 = 255, 32 gives 128 | 2 = 130, 0 stays 0. The mask drops bits 6 and 7 of the palette byte,
  // and at() throws if the palette is too short for the index.
  const auto wide = [&](std::size_t n) {
    const unsigned v = palette.at(static_cast<std::size_t>(index) * 3 + n) & 63u;
    return (v << 2) | (v >> 4);
  };
  return wide(0) << 16 | wide(1) << 8 | wide(2);
}

// A picture as 0xAARRGGBB, row by row.
struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
  // Unchecked: x must be below width and y below height, so the tests assert the picture's size
  // before they read pixels.
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// Returns an empty 0x0 picture, with a failure recorded, when the file does not load. The check is
// an EXPECT because gtest's ASSERT macros need a function that returns void.
Picture ReadPng(const fs::path& path) {
  Picture picture;
  std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> loaded(IMG_Load(path.c_str()), SDL_FreeSurface);
  EXPECT_TRUE(loaded) << IMG_GetError();
  if (!loaded) return picture;
  // Whatever pixel format the PNG loads as, ARGB8888 makes each pixel one native 32-bit number
  // 0xAARRGGBB, which the tests can compare and shift directly.
  std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> argb(
      SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ARGB8888, 0), SDL_FreeSurface);
  picture.width = argb->w;
  picture.height = argb->h;
  for (int y = 0; y < argb->h; ++y) {
    // The pitch is in bytes and may exceed 4 * width, so the row's start is found on a byte
    // pointer before the cast, and the pixels are copied row by row without the padding.
    const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(argb->pixels) +
                                                            static_cast<std::ptrdiff_t>(y) * argb->pitch);
    picture.pixels.insert(picture.pixels.end(), row, row + argb->w);
  }
  return picture;
}

// A descriptor's records in order, each its tag and its fields (quotes taken off), from
// either flavour.
struct Record {
  std::string tag;
  std::map<std::string, std::string> fields;
  // Throws if the field is missing or does not start with a number, which ends the test as failed.
  // Text after the number is ignored.
  int Int(const std::string& key) const { return std::stoi(fields.at(key)); }
};

std::vector<Record> Records(const std::string& text, bool xml) {
  std::vector<Record> records;
  // In XML the name must follow the "<" at once, so the <?xml ...?> line and closing tags such as
  // </chars> give no record, and the lazy middle leaves the slash of "/>" out of the fields. In
  // text the tag is the first word of a line and its fields are the rest of that line.
  const std::regex element(xml ? R"re(<(\w+)([^<>]*?)/?>)re" : R"re((?:^|\n)(\w+)([^\n]*))re");
  // The quoted form is tried before the bare one, so that a text value with a space in it, such as
  // face="My Font", is not cut at the space.
  const std::regex field(xml ? R"re((\w+)="([^"]*)")re" : R"re((\w+)=("[^"]*"|\S*))re");
  for (std::sregex_iterator e(text.begin(), text.end(), element), end; e != end; ++e) {
    Record record{(*e)[1], {}};
    // The iterator below keeps pointers into this string, so it needs a name and must outlive the
    // inner loop.
    const std::string rest = (*e)[2];
    for (std::sregex_iterator f(rest.begin(), rest.end(), field); f != end; ++f) {
      std::string value = (*f)[2];
      // Only text values still carry quotes here, as the XML pattern captures between them. The
      // nine characters "My Font" with quotes become the seven from position 1.
      if (value.size() >= 2 && value.front() == '"') value = value.substr(1, value.size() - 2);
      record.fields[(*f)[1]] = value;
    }
    records.push_back(record);
  }
  return records;
}

// Gives the first record with the tag. The reference points into `records`, so the vector must
// outlive it. With no such record the failure is noted and an empty one returned, whose
// fields.at() then throws.
const Record& Only(const std::vector<Record>& records, const std::string& tag) {
  static const Record none;
  for (const auto& r : records)
    if (r.tag == tag) return r;
  ADD_FAILURE() << "no " << tag << " record";
  return none;
}

// n & (n - 1) clears the lowest set bit: 64 & 63 is 0, but 96 & 95 leaves 64. Zero would pass that
// test too, hence n > 0.
bool PowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

class BmFont : public ::testing::Test {
 protected:
  // Makes FONT with the converter's own grab and holds it to the known bytes, so that the tests
  // can take font_ as the truth. A failed ASSERT here keeps the test body from running.
  void SetUp() override {
    dir_.Write("SHEET.CEL", Sheet::Cel());
    std::vector<std::string> grab = {"grab", "SHEET.CEL", "FONT"};
    for (const auto& a : Sheet::GrabArguments()) grab.push_back(a);
    ASSERT_EQ(Convert(dir_, grab).exitCode, 0);
    font_ = dir_.Read("FONT");
    ASSERT_EQ(font_, Sheet::Font());
  }
  // Glyphs are stored one after another, each column by column from the top. In cells of 7x9,
  // glyph 1 at column 2, row 3 is byte (7 + 2) * 9 + 3 = 84. Nothing checks the range: column 7
  // would be the next glyph's column 0.
  std::uint8_t Pixel(int glyph, int i, int j) const {
    return font_[static_cast<std::size_t>((glyph * Sheet::kWidth + i) * Sheet::kHeight + j)];
  }
  ScratchDir dir_;
  Bytes font_;
};

TEST_F(BmFont, EveryCharRecordAndAtlasPixelIsTheGlyphsInTheirColoursOnTransparent) {
  const auto& powerOn = Platform::ColourTable::PowerOnPalette();
  dir_.Write("ODD.COL", AppFixtures::OddPalette());
  // `advance` and `palette` are what the options should lead to: the spacing is added to the cell
  // width, and without --palette the power-on colours apply. The cases share one folder, so the
  // later font.fnt runs also write over the earlier pair.
  struct Case {
    std::string out;
    std::vector<std::string> options;
    bool xml;
    int advance;
    Bytes palette;
  } const cases[] = {
      {"font.fnt", {}, false, Sheet::kWidth, Bytes(powerOn.begin(), powerOn.end())},
      {"My Font.FNT", {"--palette", "ODD.COL", "--format", "text"}, false, Sheet::kWidth, AppFixtures::OddPalette()},
      {"font.fnt", {"--format", "xml", "--spacing", "1"}, true, Sheet::kWidth + 1, Bytes(powerOn.begin(), powerOn.end())},
      {"font.fnt", {"--background", "17", "--first", "32"}, false, Sheet::kWidth, Bytes(powerOn.begin(), powerOn.end())},
  };
  for (const auto& c : cases) {
    std::string trace = c.out;
    for (const auto& o : c.options) trace += " " + o;
    SCOPED_TRACE(trace);
    std::vector<std::string> args = {"font", "FONT", "--size", Sheet::kCell, c.out};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const auto r = Convert(dir_, args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The atlas and the face take their name from the descriptor without its extension: "My
    // Font.FNT" goes with "My Font_0.png".
    const std::string base = fs::path(c.out).stem().string();
    EXPECT_NE(r.out.find("wrote " + c.out + ": "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("background colour 17"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("wrote " + base + "_0.png: "), std::string::npos) << r.out;

    const Bytes text = dir_.Read(c.out);
    const auto records = Records(std::string(text.begin(), text.end()), c.xml);
    EXPECT_EQ(Only(records, "info").fields.at("face"), base);
    const Record& common = Only(records, "common");
    EXPECT_EQ(common.Int("lineHeight"), Sheet::kHeight);
    // The baseline under the digits and capitals, as the output line says.
    const std::size_t ascent = r.out.find("ascent ");
    ASSERT_NE(ascent, std::string::npos) << r.out;
    // The 7 steps over "ascent " and stoi stops at the first character that is no digit.
    EXPECT_EQ(common.Int("base"), std::stoi(r.out.substr(ascent + 7)));
    EXPECT_EQ(common.Int("pages"), 1);
    EXPECT_EQ(Only(records, "page").fields.at("file"), base + "_0.png");
    const Picture atlas = ReadPng(dir_.path() / (base + "_0.png"));
    // Fatal, because the cells' bounds and the indexes below rest on these sizes. A PNG that did
    // not load has size 0x0.
    ASSERT_EQ(common.Int("scaleW"), atlas.width);
    ASSERT_EQ(common.Int("scaleH"), atlas.height);
    EXPECT_TRUE(PowerOfTwo(atlas.width) && PowerOfTwo(atlas.height)) << atlas.width << "x" << atlas.height;

    // Space and every glyph that is not all background, in code order.
    std::vector<Record> chars;
    for (const auto& rec : records)
      if (rec.tag == "char") chars.push_back(rec);
    EXPECT_EQ(Only(records, "chars").Int("count"), static_cast<int>(chars.size()));
    std::vector<int> ids, want;
    for (const auto& ch : chars) ids.push_back(ch.Int("id"));
    // Codes 32 to 93 without the blank glyph's, 61 in all; glyph 0, the space, stays in. Comparing
    // whole lists catches a missing, doubled or misplaced record at once.
    for (int k = 0; k < 62; ++k)
      if (k != Sheet::kBlankGlyph) want.push_back(32 + k);
    EXPECT_EQ(ids, want);

    std::vector<bool> covered(atlas.pixels.size(), false);
    for (const auto& ch : chars) {
      const int k = ch.Int("id") - 32, x = ch.Int("x"), y = ch.Int("y");
      SCOPED_TRACE("char " + std::to_string(ch.Int("id")));
      EXPECT_EQ(ch.Int("width"), Sheet::kWidth);
      EXPECT_EQ(ch.Int("height"), Sheet::kHeight);
      EXPECT_EQ(ch.Int("xoffset"), 0);
      EXPECT_EQ(ch.Int("yoffset"), 0);
      EXPECT_EQ(ch.Int("xadvance"), c.advance);
      EXPECT_EQ(ch.Int("page"), 0);
      // Must hold before the loops, which index the atlas and `covered` without a check.
      ASSERT_TRUE(x >= 0 && y >= 0 && x + Sheet::kWidth <= atlas.width && y + Sheet::kHeight <= atlas.height);
      // One pixel of spacing: no two cells, each grown by a pixel right and down, overlap.
      for (int i = 0; i <= Sheet::kWidth; ++i) {
        for (int j = 0; j <= Sheet::kHeight; ++j) {
          // Only the extra column or row can fall outside, when a cell ends flush with the atlas's
          // edge.
          if (x + i >= atlas.width || y + j >= atlas.height) continue;
          const std::size_t at = static_cast<std::size_t>((y + j) * atlas.width + x + i);
          ASSERT_FALSE(covered[at]) << "cells overlap or touch at " << x + i << "," << y + j;
          covered[at] = true;
          // The margin belongs to no glyph pixel: Pixel() would read on into the next column or
          // glyph.
          if (i == Sheet::kWidth || j == Sheet::kHeight) continue;
          const std::uint8_t index = Pixel(k, i, j);
          const std::uint32_t wanted = index == Sheet::kBackground ? 0u : 0xFF000000u | Rgb(c.palette, index);
          const std::uint32_t got = atlas.At(x + i, y + j);
          // Fully transparent pixels count as equal whatever colour lies under them. Any other
          // must match in all 32 bits, so a half-transparent ink pixel fails.
          ASSERT_EQ(got >> 24 == 0 ? 0u : got, wanted) << i << "," << j;
        }
      }
    }
    for (std::size_t at = 0; at < atlas.pixels.size(); ++at) {
      if (!covered[at]) {
        ASSERT_EQ(atlas.pixels[at] >> 24, 0u) << "a pixel outside every cell is not transparent";
      }
    }
  }
}

TEST_F(BmFont, DescriptorAndAtlasArePutInPlaceTogetherOrNotAtAll) {
  dir_.Write("SHORT.COL", Bytes(767, 1));
  // A folder that bears an output's name blocks that file. For taken.fnt only the atlas is
  // blocked, for dir.fnt only the descriptor, so each case shows that the other half is not left
  // behind alone.
  fs::create_directory(dir_.path() / "taken_0.png");
  fs::create_directory(dir_.path() / "dir.fnt");
  // `says` is what the refusal must mention. Some values miss by little: 62 glyphs of 7x9 take
  // 3906 bytes where 8x9 would take 4464, a spacing of -8 would make the advance 7 - 8 = -1, and a
  // baseline of 10 exceeds the cell height of 9.
  struct Case {
    std::vector<std::string> args;
    std::string says;
  } const cases[] = {
      {{"font", "FONT", "--size", Sheet::kCell, "taken.fnt"}, "taken_0.png"},
      {{"font", "FONT", "--size", Sheet::kCell, "dir.fnt"}, "dir.fnt"},
      {{"font", "FONT", "--size", Sheet::kCell, "out.fnt", "--palette", "SHORT.COL"}, "SHORT.COL"},
      {{"font", "FONT", "--size", "8x9", "out.fnt"}, "it would fit --size"},
      {{"font", "font_0.png", "--size", "2x2", "font.fnt"}, "font_0.png"},
      {{"font", "FONT", "--size", Sheet::kCell, "a\"b.fnt"}, "double quote"},
      {{"font", "FONT", "--size", Sheet::kCell, "out.fnt", "--format", "json"}, "--format"},
      {{"font", "FONT", "--size", Sheet::kCell, "out.fnt", "--spacing", "32"}, "--spacing"},
      {{"font", "FONT", "--size", Sheet::kCell, "out.fnt", "--spacing", "-8"}, "--spacing"},
      {{"font", "FONT", "--size", Sheet::kCell, "out.psf", "--proportional"}, "fixed-width"},
      {{"font", "FONT", "--size", Sheet::kCell, "out.bdf", "--baseline", "10"}, "--baseline"},
      {{"font", "FONT", "--size", Sheet::kCell, "out.psf", "--format", "xml"}, "--format"},
      {{"font", "FONT", "--size", Sheet::kCell, "out.fon"}, "unknown format"},
  };
  // An input font of 2x2 whose name is the atlas's that font.fnt would have.
  dir_.Write("font_0.png", Bytes(62 * 4, 0));
  // Taken once, after every input is in place and before the first run, so anything a refused run
  // adds or changes shows up.
  const auto before = TestSupport::FolderSnapshot(dir_.path());
  for (const auto& c : cases) {
    std::string trace;
    for (const auto& a : c.args) trace += a + " ";
    SCOPED_TRACE(trace);
    const auto r = Convert(dir_, c.args);
    TestSupport::ExpectOneLineRefusal(r, c.says);
    EXPECT_EQ(TestSupport::FolderSnapshot(dir_.path()), before);
  }
  // The run for font.fnt would have put its atlas over its own input; these are still the input's
  // bytes.
  EXPECT_EQ(dir_.Read("font_0.png"), Bytes(62 * 4, 0));
}

// ---- sample -----------------------------------------------------------------------------

TEST_F(BmFont, SampleShowsEachGlyphInItsColoursAtItsAdvance) {
  dir_.Write("ODD.COL", AppFixtures::OddPalette());
  const int scale = 3;
  // 'a' and '~' are not in the font; the newline starts a second line.
  const auto r = Convert(dir_, {"sample", "FONT", "--size", Sheet::kCell, "--text", "!Aa~\"\n]", "hello.png",
                                "--scale", std::to_string(scale), "--palette", "ODD.COL"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The longest line keeps three glyphs, so 3 * 7 * 3 = 63 wide, and two lines give 2 * 9 * 3 = 54
  // high. The characters left out take no room.
  EXPECT_EQ(r.out, "wrote hello.png: 63x54 pixels\n"
                   "note: left out the characters the font does not hold (it holds codes 32 to 51, 53 to 93): a ~\n");
  const Picture picture = ReadPng(dir_.path() / "hello.png");
  ASSERT_EQ(picture.width, 3 * Sheet::kWidth * scale);
  ASSERT_EQ(picture.height, 2 * Sheet::kHeight * scale);
  const Bytes palette = AppFixtures::OddPalette();
  const std::vector<std::string> lines = {"!A\"", "]"};
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const std::size_t line = static_cast<std::size_t>(y / (Sheet::kHeight * scale));
      const std::size_t n = static_cast<std::size_t>(x / (Sheet::kWidth * scale));
      const int i = x / scale % Sheet::kWidth, j = y / scale % Sheet::kHeight;
      // The second line has one glyph, so the rest of its width must be background. Unlike in the
      // atlas, the background here is opaque and in its palette colour.
      const std::uint8_t index = n < lines[line].size() ? Pixel(lines[line][n] - 32, i, j) : Sheet::kBackground;
      ASSERT_EQ(picture.At(x, y), 0xFF000000u | Rgb(palette, index)) << x << "," << y;
    }
  }

  // "abc" is 97 to 99, past the font's last code 93. The 200 letters at scale 16 would make a
  // picture 200 * 7 * 16 = 22400 pixels wide.
  struct Case {
    std::vector<std::string> args;
    std::string says;
  } const bad[] = {
      {{"sample", "FONT", "--size", Sheet::kCell, "--text", "HI", "hello.bmp"}, "unknown format"},
      {{"sample", "FONT", "--size", Sheet::kCell, "--text", "abc", "none.png"}, "none of the characters"},
      {{"sample", "FONT", "--size", Sheet::kCell, "none.png"}, "--text"},
      {{"sample", "FONT", "--size", "8x9", "--text", "HI", "none.png"}, "it would fit --size"},
      {{"sample", "FONT", "--size", Sheet::kCell, "--text", "HI", "none.png", "--scale", "17"}, "--scale"},
      {{"sample", "FONT", "--size", Sheet::kCell, "--text", std::string(200, 'A'), "none.png", "--scale", "16"},
       "too large"},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c.says);
    const auto failed = Convert(dir_, c.args);
    EXPECT_EQ(failed.exitCode, 2);
    // The first line break must also be the last character, so the message is exactly one line. An
    // empty message would pass here, as npos equals 0 - 1, but fails the search that follows.
    EXPECT_EQ(failed.err.find('\n'), failed.err.size() - 1) << failed.err;
    EXPECT_NE(failed.err.find(c.says), std::string::npos) << failed.err;
    // No successful run above writes none.png, so its absence shows that a refusal leaves no
    // picture.
    EXPECT_FALSE(dir_.Has("none.png"));
  }
}

}  // namespace
