// SPDX-License-Identifier: MIT
// tests/data_files_test.cpp — the data files the build writes: SMALL.FON from its text
// source, PALLETTE.COL, and SAMPLE.CEL with its header and the layout others rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "convert/pictures/cel_file.h"
#include "data/sample_layout.h"
#include "platform/core/colour_table.h"

namespace {

// A file that can't be opened gives an empty vector rather than an error, so a missing file shows
// up in the callers' size checks. Binary mode keeps bytes that look like line ends unchanged.
std::vector<std::uint8_t> ReadDemoFile(const std::string& name) {
  std::ifstream in(std::string(RUNICA_DEMO_DIR) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Low byte first: 0x40 then 0x01 gives 0x40 | 0x100 = 320. The index is not checked, so a caller
// must have asserted the size beforehand.
unsigned Word(const std::vector<std::uint8_t>& bytes, std::size_t at) { return bytes[at] | (bytes[at + 1] << 8); }

TEST(DataFiles, HaveTheirSizesAndThePaletteIsThePowerOnOne) {
  // 62 glyphs of 5 by 5 cells, a byte a cell: 62 * 25 = 1550.
  EXPECT_EQ(ReadDemoFile("SMALL.FON").size(), 1550u);
  EXPECT_EQ(ReadDemoFile("SAMPLE.CEL").size(), Convert::kCelBytes);
  const std::vector<std::uint8_t> palette = ReadDemoFile("PALLETTE.COL");
  const auto& powerOn = Platform::ColourTable::PowerOnPalette();
  EXPECT_EQ(palette, std::vector<std::uint8_t>(powerOn.begin(), powerOn.end()));
}

TEST(DataFiles, SampleHeaderIsFilledAsCelWritersDo) {
  const std::vector<std::uint8_t> cel = ReadDemoFile("SAMPLE.CEL");
  ASSERT_EQ(cel.size(), Convert::kCelBytes);
  EXPECT_EQ(cel[0], 0x19);
  EXPECT_EQ(cel[1], 0x91);
  EXPECT_EQ(Word(cel, 2), 320u);
  EXPECT_EQ(Word(cel, 4), 200u);
  EXPECT_EQ(Word(cel, 6), 0u);
  EXPECT_EQ(Word(cel, 8), 0u);
  EXPECT_EQ(cel[10], 8);
  EXPECT_EQ(cel[11], 0);
  // The pixel count as 32 bits, low word first: 320 * 200 = 64000.
  EXPECT_EQ(Word(cel, 12) | (Word(cel, 14) << 16), 64000u);
  EXPECT_TRUE(std::all_of(cel.begin() + 16, cel.begin() + 32, [](std::uint8_t b) { return b == 0; }));
  const auto& powerOn = Platform::ColourTable::PowerOnPalette();
  EXPECT_TRUE(std::equal(powerOn.begin(), powerOn.end(), cel.begin() + 32));
}

// The glyph rows of the text source, read without the writer's help: every line of five
// cells of # and ., in order, five to a glyph; bytes [column][row].
std::vector<std::uint8_t> FontFromSource() {
  std::ifstream in(std::string(RUNICA_TESTS_DIR) + "/../data/small_font.txt");
  std::vector<std::uint8_t> font;
  std::vector<std::string> rows;
  for (std::string text; std::getline(in, text);) {
    // Only exact rows count; a line of another length or with any other character is skipped, even
    // between the rows of one glyph.
    if (text.size() != 5 || text.find_first_not_of("#.") != std::string::npos) continue;
    rows.push_back(text);
    if (rows.size() < 5) continue;
    // The source runs row by row but the font column by column, so the column loop must be the
    // outer one: column 2, row 3 becomes byte 2 * 5 + 3 = 13 of its glyph.
    for (int column = 0; column < 5; ++column)
      for (int row = 0; row < 5; ++row) font.push_back(rows[row][column] == '#' ? 1 : 0);
    rows.clear();
  }
  return font;
}

TEST(DataFiles, SmallFonIsItsTextSourceAndEveryGlyphButSpaceIsDrawn) {
  const std::vector<std::uint8_t> font = ReadDemoFile("SMALL.FON");
  EXPECT_EQ(font, FontFromSource());
  ASSERT_EQ(font.size(), 1550u);
  for (int glyph = 0; glyph < 62; ++glyph) {
    const auto first = font.begin() + glyph * 25;
    const bool lit = std::any_of(first, first + 25, [](std::uint8_t b) { return b != 0; });
    EXPECT_EQ(lit, glyph != 0) << "glyph of " << static_cast<char>(32 + glyph);
  }
}

TEST(DataFiles, SamplePictureShowsEachCharacterWhereTheLayoutSays) {
  using namespace SampleLayout;
  const std::vector<std::uint8_t> cel = ReadDemoFile("SAMPLE.CEL");
  const std::vector<std::uint8_t> font = ReadDemoFile("SMALL.FON");
  ASSERT_EQ(cel.size(), Convert::kCelBytes);
  ASSERT_EQ(font.size(), 1550u);
  // Pixels start at byte 800, in rows of 320; an x of 320 would silently read the start of the
  // next row.
  auto pixel = [&](int x, int y) { return cel[800 + static_cast<std::size_t>(y) * 320 + x]; };
  for (int c = kFirstChar; c <= kLastChar; ++c) {
    SCOPED_TRACE(std::string("character ") + static_cast<char>(c));
    const Point cell = CellOrigin(c);
    const Point glyph = GlyphOrigin(c);
    ASSERT_GE(cell.x, 0);
    ASSERT_LE(cell.x + kCellSize, 320);
    ASSERT_LE(cell.y + kCellSize, 200);
    // Mismatches are counted so that a misplaced character gives one failure, not one a pixel.
    int wrong = 0;
    for (int y = cell.y; y < cell.y + kCellSize; ++y)
      for (int x = cell.x; x < cell.x + kCellSize; ++x) {
        if (x == cell.x && y == cell.y) continue;   // the corner mark of the grid
        const int i = x - glyph.x, j = y - glyph.y;
        // This must be tested before the divisions below, which round towards zero and could take
        // a small negative offset for cell 0.
        const bool inGlyph = i >= 0 && i < kGlyphSize && j >= 0 && j < kGlyphSize;
        // With c = 33, font column 2 and row 3, the byte is 25 + 10 + 3 = 38.
        const bool lit = inGlyph && font[(c - 32) * 25 + (i / kScale) * 5 + j / kScale] != 0;
        // Unlit and surrounding pixels must be 0, so stray marks in the cell count as wrong too.
        wrong += pixel(x, y) != (lit ? GlyphColour(c) : 0);
      }
    EXPECT_EQ(wrong, 0);
  }
}

}  // namespace
