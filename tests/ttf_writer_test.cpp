// SPDX-License-Identifier: MIT
// tests/ttf_writer_test.cpp — the TrueType writer on faces a Runica font file cannot give (an
// ascent above the bottom, proportional advances, codes past the BMP, hundreds of colours,
// tens of thousands of glyphs), read back by FreeType and passed by ots-sanitize; and the
// fonts it refuses.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_COLOR_H
#include FT_TRUETYPE_TABLES_H
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "convert/base/convert_files.h"
#include "convert/fonts/ttf_writer.h"
#include "platform/screen/cp437.h"
#include "support/script_run.h"

namespace {

using Convert::TrueTypeFace;
using Convert::TrueTypeGlyph;

// A glyph drawn as text: '.' no ink, '1'..'9' the face's colours 1..9.
TrueTypeGlyph Drawn(char32_t code, const std::vector<std::string>& rows, int left = 0, int advance = -1) {
  TrueTypeGlyph g;
  g.code = code;
  // The first row sets the width. Rows of another length would give ink that is not width x
  // height, which the writer refuses.
  g.width = rows.empty() ? 0 : static_cast<int>(rows[0].size());
  g.left = left;
  // A negative advance stands for the glyph's own width. A glyph without rows has width 0 and
  // needs its advance told: Drawn(' ', {}, 0, 3) is a space three pixels wide.
  g.advance = advance < 0 ? g.width : advance;
  for (const std::string& row : rows) {
    // Ink counts the colours from 1, as 0 is no ink: '2' becomes 2 and means face.colours[1].
    for (const char c : row) g.ink.push_back(c == '.' ? 0 : static_cast<std::uint16_t>(c - '0'));
  }
  return g;
}

// The glyphs should be `height` rows high; nothing here checks it. The colours differ from one
// another: the first is (0, 255, 7), the second (40, 215, 7). From the eighth on, 40 * k would no
// longer fit a byte.
TrueTypeFace Face(int height, int ascent, std::vector<TrueTypeGlyph> glyphs, int colours = 1) {
  TrueTypeFace face;
  face.height = height;
  face.ascent = ascent;
  for (int k = 0; k < colours; ++k) {
    face.colours.push_back({static_cast<std::uint8_t>(40 * k), static_cast<std::uint8_t>(255 - 40 * k), 7});
  }
  face.family = "Test";
  face.created = 1700000000;
  face.glyphs = std::move(glyphs);
  return face;
}

// ots-sanitize, the checks browsers make, takes the font.
void ExpectSanitized(const std::vector<std::uint8_t>& font, const std::string& what) {
  // The folder and the font in it go away when the function returns, whatever the outcome.
  const TestSupport::ScratchDir dir;
  dir.Write("font.ttf", font);
  const std::string command = "ots-sanitize '" + (dir.path() / "font.ttf").string() + "' /dev/null >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  // The shell's 127 for a command not found counts as a refusal too, so these tests need
  // ots-sanitize on PATH.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << what << ": ots-sanitize refuses it (" << status << ")";
}

// A font opened by FreeType from memory, at `ppem` pixels an em.
class FreeTypeFont {
 public:
  // FreeType reads the bytes in place and does not copy them, so `bytes` must outlive this object.
  // ASSERT_ macros cannot be used in a constructor; a face that fails to open stays null, and the
  // tests check get() before they go on.
  FreeTypeFont(const std::vector<std::uint8_t>& bytes, int ppem) {
    EXPECT_EQ(FT_Init_FreeType(&library_), 0);
    EXPECT_EQ(FT_New_Memory_Face(library_, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face_), 0);
    if (face_ != nullptr) {
      // A width of 0 means the same as the height. With `ppem` equal to the face's height, one row
      // of the drawing is one pixel of the rendering.
      EXPECT_EQ(FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(ppem)), 0);
    }
  }
  ~FreeTypeFont() {
    // The face goes before its library: FT_Done_FreeType frees the faces still open, and a later
    // FT_Done_Face would touch freed memory.
    if (face_ != nullptr) FT_Done_Face(face_);
    FT_Done_FreeType(library_);
  }
  FreeTypeFont(const FreeTypeFont&) = delete;
  FreeTypeFont& operator=(const FreeTypeFont&) = delete;
  FT_Face operator->() const { return face_; }
  FT_Face get() const { return face_; }

 private:
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
};

struct MetricsCase {
  int height, ascent;
};
// The descent is height - ascent: none for {8, 8}, one row for {2, 1}, four for {5, 1}. The faces
// of 129 and 200 rows test that the em stays within 16384 units however high the glyph.
const MetricsCase kMetrics[] = {{8, 8}, {8, 6}, {16, 12}, {5, 1}, {2, 1}, {129, 100}, {200, 150}};

TEST(TrueTypeWriter, FreeTypeMetricsAndPixelsFollowTheAscentAndAdvances) {
  for (const auto& c : kMetrics) {
    SCOPED_TRACE("height " + std::to_string(c.height) + ", ascent " + std::to_string(c.ascent));
    // 'A': ink in its first and last columns from top to bottom, a pattern between; drawn one pixel
    // right of the pen, with an advance of its width + 2. Space: no ink.
    std::vector<std::string> rows(static_cast<std::size_t>(c.height));
    for (int r = 0; r < c.height; ++r) {
      // Columns 0 and 4 are always inked, since FreeType crops a bitmap to its ink: only so are
      // its size and place known beforehand. Row 0 comes out as "1..11" (column 3: 9 % 7 = 2,
      // below 3), row 1 as "11.11".
      for (int column = 0; column < 5; ++column)
        rows[static_cast<std::size_t>(r)] += column % 4 == 0 || (column * 3 + r * 5) % 7 < 3 ? '1' : '.';
    }
    const TrueTypeFace face = Face(c.height, c.ascent, {Drawn(' ', {}, 0, 3), Drawn('A', rows, 1, 7)});
    const Convert::TrueTypeResult made = Convert::TrueTypeFont(face);
    ExpectSanitized(made.bytes, "metrics");
    EXPECT_EQ(made.notes, std::vector<std::string>{"plain outlines, drawn in the text colour"});

    const int unit = Convert::UnitsPerPixel(c.height);
    const FreeTypeFont font(made.bytes, c.height);
    ASSERT_NE(font.get(), nullptr);
    EXPECT_EQ(font->units_per_EM, c.height * unit);
    EXPECT_LE(font->units_per_EM, 16384);
    // FreeType gives sizes in 64ths of a pixel. For height 16 and ascent 12 these are 768, -256
    // and 1024.
    EXPECT_EQ(font->size->metrics.ascender, c.ascent * 64);
    EXPECT_EQ(font->size->metrics.descender, -(c.height - c.ascent) * 64);
    EXPECT_EQ(font->size->metrics.height, c.height * 64);
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(font.get(), FT_SFNT_OS2));
    const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(font.get(), FT_SFNT_HHEA));
    const auto* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(font.get(), FT_SFNT_POST));
    ASSERT_TRUE(os2 != nullptr && hhea != nullptr && post != nullptr);
    const int ascender = c.ascent * unit, descender = -(c.height - c.ascent) * unit;
    // Systems differ in which of the three sets (typo, win, hhea) they take the line height from,
    // so all must agree. usWinDescent alone counts downwards as positive. Height 8, ascent 6 gives
    // 6, -2, 0, 6, 2, 6, -2, 0 times `unit`.
    EXPECT_EQ(std::vector<int>({os2->sTypoAscender, os2->sTypoDescender, os2->sTypoLineGap, os2->usWinAscent,
                                os2->usWinDescent, hhea->Ascender, hhea->Descender, hhea->Line_Gap}),
              std::vector<int>({ascender, descender, 0, ascender, -descender, ascender, descender, 0}));
    // The underline: a pixel thick, its top a pixel below the baseline, inside a descent of
    // two rows or more.
    EXPECT_EQ(post->underlineThickness, unit);
    // The line reaches from -unit to -2 x unit. For {8, 8} and {2, 1} it has no room there, and
    // the position is left untested.
    if (c.height - c.ascent >= 2) {
      EXPECT_EQ(post->underlinePosition, -unit);
    }

    // Mono rendering gives one bit a pixel without greys, and without hinting no outline is
    // shifted, so the bitmap can be compared with the drawing pixel by pixel.
    ASSERT_EQ(FT_Load_Char(font.get(), 'A', FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_NO_HINTING), 0);
    const FT_GlyphSlot slot = font->glyph;
    EXPECT_EQ(slot->bitmap_top, c.ascent);
    EXPECT_EQ(slot->bitmap_left, 1);
    EXPECT_EQ(slot->advance.x, 7 * 64);
    ASSERT_EQ(slot->bitmap.rows, static_cast<unsigned>(c.height));
    ASSERT_EQ(slot->bitmap.width, 5u);
    for (int r = 0; r < c.height; ++r) {
      for (int column = 0; column < 5; ++column) {
        // `pitch` is the bytes from one row to the next and may exceed what five pixels need. The
        // leftmost pixel is the highest bit: column 4 is bit 3.
        const unsigned char byte = slot->bitmap.buffer[r * slot->bitmap.pitch + column / 8];
        const bool on = (byte >> (7 - column % 8)) & 1;
        EXPECT_EQ(on, rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(column)] == '1')
            << "pixel " << column << "," << r;
      }
    }
    // A face has one glyph slot, which this load overwrites, so 'A' had to be checked before.
    ASSERT_EQ(FT_Load_Char(font.get(), ' ', FT_LOAD_DEFAULT), 0);
    EXPECT_EQ(font->glyph->advance.x, 3 * 64);
    EXPECT_EQ(font->glyph->outline.n_contours, 0);
  }
}

struct LayersCase {
  const char* what;
  std::vector<std::array<std::uint8_t, 3>> colours;
  TrueTypeFace::Layers layers;
  std::vector<std::vector<int>> layersOfGlyphs;  // each glyph's layers as their colours' first index; none: plain
};

TEST(TrueTypeWriter, ColourLayersOnlyForTwoColoursOrWhereAsked) {
  const std::array<std::uint8_t, 3> red{200, 0, 0}, blue{0, 0, 255};
  // With Auto the number of different colours drawn decides, neither the length of the list nor
  // the number of indices. Always gives layers even for one colour, Never gives none even for two.
  const LayersCase cases[] = {
      {"one colour", {red, blue}, TrueTypeFace::Layers::Auto, {}},
      {"two indices of one colour", {red, red}, TrueTypeFace::Layers::Auto, {}},
      {"two colours", {red, blue}, TrueTypeFace::Layers::Auto, {{0, 1}, {0}}},
      {"--colour, one colour", {red, red}, TrueTypeFace::Layers::Always, {{0}, {0}}},
      {"--no-colour, two colours", {red, blue}, TrueTypeFace::Layers::Never, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // 'A' in colours 1 and 2 (the same one in "one colour"), 'B' in colour 1.
    const bool one = std::string(c.what) == "one colour";
    // In "one colour" blue stays in the list but no pixel uses it, so a writer that only counted
    // the list would wrongly make layers.
    TrueTypeFace face = Face(3, 3, {Drawn('A', {"1.", one ? ".1" : ".2", "11"}), Drawn('B', {"1", "1", "."})});
    face.colours = c.colours;
    face.layers = c.layers;
    const Convert::TrueTypeResult made = Convert::TrueTypeFont(face);
    ExpectSanitized(made.bytes, c.what);
    const FreeTypeFont font(made.bytes, 3);
    ASSERT_NE(font.get(), nullptr);
    FT_Palette_Data palettes{};
    ASSERT_EQ(FT_Palette_Data_Get(font.get(), &palettes), 0);
    // Nothing expected means a plain font: there is no palette to select, so the case ends here.
    if (c.layersOfGlyphs.empty()) {
      EXPECT_EQ(palettes.num_palettes, 0);
      EXPECT_EQ(made.notes, std::vector<std::string>{"plain outlines, drawn in the text colour"});
      continue;
    }
    FT_Color* palette = nullptr;
    ASSERT_EQ(FT_Palette_Select(font.get(), 0, &palette), 0);
    std::size_t entries = 0;
    // Glyph 0 of the font is .notdef, so the face's glyph g is the font's g + 1.
    for (std::size_t g = 0; g < c.layersOfGlyphs.size(); ++g) {
      FT_UInt layerGlyph = 0, colour = 0;
      // A zeroed iterator starts at the glyph's first layer; each call moves it on and returns 0
      // after the last.
      FT_LayerIterator iterator{};
      std::vector<int> got;
      while (FT_Get_Color_Glyph_Layer(font.get(), static_cast<FT_UInt>(g + 1), &layerGlyph, &colour, &iterator)) {
        const FT_Color& entry = palette[colour];
        // The palette may have an order of its own, so a layer is known by its RGB value. The
        // search stops at the first match: with two reds, layers for both indices would give {0,
        // 0}, while {0} shows they were merged into one.
        for (std::size_t k = 0; k < c.colours.size(); ++k) {
          if (c.colours[k] == std::array<std::uint8_t, 3>{entry.red, entry.green, entry.blue}) {
            got.push_back(static_cast<int>(k));
            break;
          }
        }
        // The highest index used plus one. Its comparison with the palette's size below fails when
        // entries no layer uses trail at the end.
        entries = std::max<std::size_t>(entries, colour + 1u);
      }
      EXPECT_EQ(got, c.layersOfGlyphs[g]) << "glyph " << g;
    }
    EXPECT_EQ(palettes.num_palette_entries, entries);
    const std::string note = "colour layers in " + std::to_string(entries) + (entries == 1 ? " colour" : " colours");
    EXPECT_EQ(made.notes, std::vector<std::string>{note});
  }
}

TEST(TrueTypeWriter, MoreThan256ColoursAreReducedTo256) {
  // 300 glyphs, each a pixel in a colour of its own, spread over the colour cube.
  std::vector<TrueTypeGlyph> glyphs;
  TrueTypeFace face = Face(2, 2, {});
  // Face() put one colour in; without the clear, ink k + 1 would mean the colour before the one
  // meant for glyph k.
  face.colours.clear();
  for (int k = 0; k < 300; ++k) {
    // Red follows k % 20 and green k / 20, so no two of the 300 are alike and none overflows a
    // byte. The last, k = 299, is (247, 238, 45).
    face.colours.push_back({static_cast<std::uint8_t>(k % 20 * 13), static_cast<std::uint8_t>(k / 20 * 17),
                            static_cast<std::uint8_t>(k * 7 % 256)});
    TrueTypeGlyph g{static_cast<char32_t>(0x4E00 + k), 1, 0, 1, {static_cast<std::uint16_t>(k + 1), 0}};
    face.glyphs.push_back(g);
  }
  const Convert::TrueTypeResult made = Convert::TrueTypeFont(face);
  ExpectSanitized(made.bytes, "300 colours");
  ASSERT_EQ(made.notes.size(), 2u);
  const FreeTypeFont font(made.bytes, 2);
  ASSERT_NE(font.get(), nullptr);
  FT_Palette_Data palettes{};
  ASSERT_EQ(FT_Palette_Data_Get(font.get(), &palettes), 0);
  EXPECT_LE(palettes.num_palette_entries, 256);
  // The exact number is the reduction's own affair. The lower bound catches one that throws away
  // far more colours than it must.
  EXPECT_GT(palettes.num_palette_entries, 200);
  const std::string entries = std::to_string(palettes.num_palette_entries);
  EXPECT_EQ(made.notes[0], "colour layers in " + entries + " colours");
  EXPECT_EQ(made.notes[1], "colours reduced from 300 to " + entries);
  FT_Color* palette = nullptr;
  ASSERT_EQ(FT_Palette_Select(font.get(), 0, &palette), 0);
  for (int k = 0; k < 300; ++k) {
    FT_UInt layerGlyph = 0, colour = 0;
    FT_LayerIterator iterator{};
    ASSERT_TRUE(FT_Get_Color_Glyph_Layer(font.get(), static_cast<FT_UInt>(k + 1), &layerGlyph, &colour, &iterator));
    const auto& want = face.colours[static_cast<std::size_t>(k)];
    const FT_Color& got = palette[colour];
    // The distance is the largest difference in one channel, not a sum: wanted (247, 238, 45) and
    // got (240, 230, 60) are 15 apart.
    const int off =
        std::max({std::abs(got.red - want[0]), std::abs(got.green - want[1]), std::abs(got.blue - want[2])});
    EXPECT_LE(off, 48) << "glyph " << k << " drawn far from its colour";
  }
}

struct LimitCase {
  int glyphs, coloursEach;
  TrueTypeFace::Layers layers;
  bool refused;
};
// The total is .notdef, the glyphs and a glyph for each layer. Each refused case is one glyph more
// than an allowed one. The last shows that the layers alone were too many: without them the same
// 21845 glyphs make 21846.
const LimitCase kLimits[] = {
    {65534, 1, TrueTypeFace::Layers::Auto, false},  // with .notdef, 65535
    {65535, 1, TrueTypeFace::Layers::Auto, true},
    {21844, 2, TrueTypeFace::Layers::Auto, false},   // 1 + 21844 + 2 x 21844 = 65533
    {21845, 2, TrueTypeFace::Layers::Auto, true},    // 65536
    {21845, 2, TrueTypeFace::Layers::Never, false},  // no layers
};

TEST(TrueTypeWriter, AFontOfMoreThan65535GlyphsWithItsLayersIsRefused) {
  for (const auto& c : kLimits) {
    SCOPED_TRACE(std::to_string(c.glyphs) + " glyphs of " + std::to_string(c.coloursEach) + " colours");
    // Codes from U+4E00 on, past the surrogates and into plane 1.
    TrueTypeFace face = Face(2, 2, {}, 2);
    face.layers = c.layers;
    char32_t code = 0x4E00;
    for (int k = 0; k < c.glyphs; ++k, ++code) {
      // Surrogates are not characters and the writer refuses them, so the codes jump over U+D800
      // to U+DFFF. From U+4E00 there are 35328 codes before the gap and 8192 after it up to
      // U+FFFF; 65534 glyphs therefore end at U+155FD.
      if (code == 0xD800) code = 0xE000;
      // Two rows: the upper in colour 1, the lower in colour `coloursEach`. With 1 both are the
      // same colour, and Auto makes no layers.
      face.glyphs.push_back({code, 1, 0, 1, {1, static_cast<std::uint16_t>(c.coloursEach)}});
    }
    if (c.refused) {
      try {
        // Returning at all is the failure. An exception of another type is not caught here, and
        // the test framework reports it as a failure.
        Convert::TrueTypeFont(face);
        ADD_FAILURE() << "written";
      } catch (const Convert::Error& e) {
        EXPECT_NE(std::string(e.what()).find("more than the 65535 a TrueType font holds"), std::string::npos)
            << e.what();
      }
      continue;
    }
    const Convert::TrueTypeResult made = Convert::TrueTypeFont(face);
    ExpectSanitized(made.bytes, "the limit");
    const FreeTypeFont font(made.bytes, 2);
    ASSERT_NE(font.get(), nullptr);
    // Under Auto a glyph of a single colour gets no layer glyphs, one of two colours gets two.
    const long layers = c.layers == TrueTypeFace::Layers::Never ? 0 : c.coloursEach == 2 ? 2L * c.glyphs : 0;
    EXPECT_EQ(font->num_glyphs, 1 + c.glyphs + layers);
    // The last code, past the BMP where there are enough of them, maps to the last glyph.
    EXPECT_EQ(FT_Get_Char_Index(font.get(), code - 1), static_cast<FT_UInt>(c.glyphs));
    EXPECT_EQ(FT_Get_Char_Index(font.get(), 0x4E00), 1u);
  }
}

// A glyph `side` pixels square, every other pixel inked: a contour a pixel.
TrueTypeGlyph Checkerboard(char32_t code, int side) {
  // Inked pixels touch only at their corners, so none share an edge to merge along. A side of 200
  // gives 20000 squares of four corners, 80000 points, more than the 16-bit point numbers of a
  // TrueType glyph can count.
  TrueTypeGlyph g{code, side, 0, side, {}};
  for (int row = 0; row < side; ++row) {
    for (int column = 0; column < side; ++column) g.ink.push_back((row + column) % 2 == 0 ? 1 : 0);
  }
  return g;
}

TEST(TrueTypeWriter, RefusesAFaceItCannotWrite) {
  // Each face breaks one rule and keeps the others, so the message shows which check caught it. In
  // "short ink" three pixels stand where 2 x 2 are due; in "too wide" the glyph is one pixel wide
  // and its left offset of 300 takes it too far. Messages give codes in decimal, 65 for 'A'.
  const struct {
    const char* what;
    TrueTypeFace face;
    const char* says;
  } cases[] = {
      {"one row", Face(1, 1, {Drawn('A', {"1"})}), "glyphs 1 rows high (2..255)"},
      {"no ascent", Face(2, 0, {Drawn('A', {"1", "1"})}), "an ascent of 0 rows"},
      {"a code twice", Face(2, 2, {Drawn('A', {"1", "1"}), Drawn('A', {"1", "."})}), "code 65 is given twice"},
      {"a surrogate", Face(2, 2, {Drawn(0xD800, {"1", "1"})}), "not a Unicode character"},
      {"short ink", Face(2, 2, {{U'A', 2, 0, 2, {1, 1, 1}}}), "its ink is not width x height pixels"},
      {"a colour past the colours", Face(2, 2, {Drawn('A', {"2", "1"})}, 1), "ink colour 2 is not among the colours"},
      {"too wide", Face(2, 2, {{U'A', 1, 300, 1, {1, 1}}}), "wider than a TrueType glyph"},
      {"too many points", Face(200, 200, {Checkerboard(U'A', 200)}), "the glyph of code 65 needs"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      Convert::TrueTypeFont(c.face);
      ADD_FAILURE() << "written";
    } catch (const Convert::Error& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find(c.says), std::string::npos) << message;
      // A message has to be a single line.
      EXPECT_EQ(message.find('\n'), std::string::npos);
    }
  }
}

struct RangesCase {
  const char* what;
  // Both ends belong to the run; a single character is written with the same code twice.
  std::vector<std::pair<char32_t, char32_t>> codes;  // runs of codes the font holds
  std::vector<unsigned> unicodeBits, codePageBits;
};

TEST(TrueTypeWriter, TheOs2RangesNameTheScriptsAndCodePagesTheFontHolds) {
  // A Unicode range bit needs only some characters of its block, a code page bit a fuller set:
  // half the Russian capitals still set bit 9 but no code page. Code page bits from 32 on lie in
  // the second word, so 32 + 17 is its bit 17.
  const RangesCase cases[] = {
      {"digits", {{'0', '9'}}, {0}, {}},
      {"capitals", {{'A', 'Z'}}, {0}, {0}},
      {"small letters and Latin-1", {{'a', 'z'}, {0xE0, 0xFF}}, {0, 1}, {0}},
      {"Russian capitals", {{0x0410, 0x042F}}, {9}, {2, 32 + 17}},
      {"some Russian", {{0x0410, 0x041F}}, {9}, {}},
      {"Greek small letters", {{0x03B1, 0x03C9}}, {7}, {3, 32 + 28}},
      {"Hebrew", {{0x05D0, 0x05EA}}, {11}, {5, 32 + 21}},
      {"code page 437's shades and a smiley", {{0x2591, 0x2593}, {0x263A, 0x263A}}, {44, 46}, {}},
      {"past the BMP", {{0x10400, 0x10400}, {0x1F600, 0x1F601}}, {57, 87}, {}},
      {"the BMP's last", {{0xFFFD, 0xFFFF}}, {69}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<TrueTypeGlyph> glyphs;
    for (const auto& [first, last] : c.codes) {
      for (char32_t code = first; code <= last; ++code) glyphs.push_back(Drawn(code, {"1", "1"}));
    }
    const std::vector<std::uint8_t> bytes = Convert::TrueTypeFont(Face(2, 2, glyphs)).bytes;
    ExpectSanitized(bytes, c.what);
    const FreeTypeFont font(bytes, 2);
    ASSERT_NE(font.get(), nullptr);
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(font.get(), FT_SFNT_OS2));
    ASSERT_NE(os2, nullptr);
    const auto bits = [](std::vector<FT_ULong> words) {
      std::vector<unsigned> set;
      // Bits are numbered through all the words from the lowest bit of the first: bit 57 is bit 25
      // of the second word.
      for (unsigned bit = 0; bit < 32 * words.size(); ++bit) {
        if ((words[bit / 32] >> (bit % 32)) & 1u) set.push_back(bit);
      }
      return set;
    };
    EXPECT_EQ(bits({os2->ulUnicodeRange1, os2->ulUnicodeRange2, os2->ulUnicodeRange3, os2->ulUnicodeRange4}),
              c.unicodeBits);
    EXPECT_EQ(bits({os2->ulCodePageRange1, os2->ulCodePageRange2}), c.codePageBits);
    for (std::size_t k = 0; k < glyphs.size(); ++k) {
      EXPECT_EQ(FT_Get_Char_Index(font.get(), glyphs[k].code), k + 1) << "code " << static_cast<unsigned long>(glyphs[k].code);
    }
  }
  // Code page 437 (bit 63) for every character of its upper half, not for all but one.
  std::string upperHalf;
  for (int byte = 0x80; byte <= 0xFF; ++byte) upperHalf += static_cast<char>(byte);
  std::vector<char32_t> codes = Platform::Cp437::DecodeUtf8(Platform::Cp437::ToUtf8(upperHalf));
  // The code page's order is not that of Unicode, so the sort puts the codes in ascending order,
  // as in the cases above.
  std::sort(codes.begin(), codes.end());
  ASSERT_EQ(codes.size(), 128u);
  for (const bool whole : {true, false}) {
    std::vector<TrueTypeGlyph> glyphs;
    // Starting at 1 leaves out the lowest code only, the smallest gap that must clear the bit.
    for (std::size_t k = whole ? 0 : 1; k < codes.size(); ++k) glyphs.push_back(Drawn(codes[k], {"1", "1"}));
    const std::vector<std::uint8_t> bytes = Convert::TrueTypeFont(Face(2, 2, glyphs)).bytes;
    ExpectSanitized(bytes, "code page 437");
    const FreeTypeFont font(bytes, 2);
    ASSERT_NE(font.get(), nullptr);
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(font.get(), FT_SFNT_OS2));
    ASSERT_NE(os2, nullptr);
    // Bit 63 is the top bit of the second word: 63 - 32 = 31.
    EXPECT_EQ((os2->ulCodePageRange2 >> 31) & 1u, whole ? 1u : 0u) << (whole ? "all 128" : "127 of them");
  }
}

// Big-endian fields of the font's bytes.
unsigned U16(const std::vector<std::uint8_t>& b, std::size_t at) { return b.at(at) << 8 | b.at(at + 1); }
// U16 reads through at(), so a wrong offset in the font throws and fails the test instead of
// reading past the end.
std::size_t U32(const std::vector<std::uint8_t>& b, std::size_t at) { return U16(b, at) << 16 | U16(b, at + 2); }

// searchRange, entrySelector and rangeShift as the sfnt directory and cmap format 4 define
// them for `count` entries of `size` bytes.
std::vector<unsigned> SearchFieldsOf(unsigned count, unsigned size) {
  // Finds the largest power of two not above `count`, and its logarithm. Eleven tables of 16
  // bytes: power 8, so 128, 3 and 176 - 128 = 48. `count` must be at least 1.
  unsigned power = 1, log = 0;
  while (power * 2 <= count) power *= 2, ++log;
  return {power * size, log, count * size - power * size};
}

TEST(TrueTypeWriter, TheDirectoryAndTheCharacterMapHoldTheirSearchFields) {
  // With the closing segment these make 1, 2, 3, 4, 8, 9 and 101 segments: on powers of two,
  // between them and just past one, where a wrong rounding shows.
  for (const int codes : {0, 1, 2, 3, 7, 8, 100}) {
    for (const bool layered : {false, true}) {
      SCOPED_TRACE(std::to_string(codes) + " codes" + (layered ? ", layered" : ""));
      // Codes two apart: a segment each, and the closing one.
      std::vector<TrueTypeGlyph> glyphs;
      for (int k = 0; k < codes; ++k) glyphs.push_back(Drawn(static_cast<char32_t>(0x100 + 2 * k), {"1.", ".2"}));
      TrueTypeFace face = Face(2, 2, glyphs, 2);
      // The drawings are the same both times, so only the layers tell the two fonts apart.
      face.layers = layered ? TrueTypeFace::Layers::Always : TrueTypeFace::Layers::Never;
      const std::vector<std::uint8_t> font = Convert::TrueTypeFont(face).bytes;
      ExpectSanitized(font, "search fields");

      const unsigned tables = U16(font, 4);
      // Layers bring two more tables, the layer lists and the palette. A font without glyphs of
      // its own gets neither, even when layers are asked for.
      EXPECT_EQ(tables, layered && codes > 0 ? 13u : 11u);
      EXPECT_EQ(std::vector<unsigned>({U16(font, 6), U16(font, 8), U16(font, 10)}), SearchFieldsOf(tables, 16));
      std::size_t cmap = 0;
      for (unsigned t = 0; t < tables; ++t) {
        // The directory has a header of 12 bytes and then 16 bytes a table: tag, checksum, offset,
        // length. The offset of table t is thus at 12 + 16 * t + 8.
        if (std::string(font.begin() + 12 + 16 * t, font.begin() + 16 + 16 * t) == "cmap")
          cmap = U32(font, 20 + 16 * t);
      }
      ASSERT_NE(cmap, 0u);
      ASSERT_EQ(U16(font, cmap + 2), 2u);  // Unicode BMP and Windows Unicode BMP, the same subtable
      // The encoding records start at cmap + 4 and take 8 bytes each, the offset in their last
      // four: at cmap + 8 and cmap + 16. They count from the start of cmap, not of the font.
      const std::size_t format4 = cmap + U32(font, cmap + 8);
      EXPECT_EQ(U32(font, cmap + 8), U32(font, cmap + 16));
      ASSERT_EQ(U16(font, format4), 4u);
      // Format 4 stores twice the number of segments.
      const unsigned segments = U16(font, format4 + 6) / 2;
      EXPECT_EQ(segments, static_cast<unsigned>(codes) + 1);
      EXPECT_EQ(std::vector<unsigned>({U16(font, format4 + 8), U16(font, format4 + 10), U16(font, format4 + 12)}),
                SearchFieldsOf(segments, 2));

      const FreeTypeFont reader(font, 2);
      ASSERT_NE(reader.get(), nullptr);
      for (int k = 0; k < codes; ++k) {
        // Holds with layers too: the layer glyphs must come after the face's own and not move
        // them.
        EXPECT_EQ(FT_Get_Char_Index(reader.get(), static_cast<FT_ULong>(0x100 + 2 * k)), static_cast<FT_UInt>(k + 1));
        // The odd codes lie in the gaps between segments and must give 0, the .notdef glyph, also
        // after the last one.
        EXPECT_EQ(FT_Get_Char_Index(reader.get(), static_cast<FT_ULong>(0x101 + 2 * k)), 0u);
      }
    }
  }
}

}  // namespace
