// SPDX-License-Identifier: MIT
// runica-convert font … X.ttf: the binary-search fields of the TrueType table directory and
// of cmap format 4 (searchRange, entrySelector, rangeShift; segCountX2), read from the bytes
// written and checked against values worked out here from the counts, for fonts of 11 and
// 13 tables and of two and four cmap segments.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "support/convert_run.h"
#include "support/script_run.h"

namespace {

using TestSupport::ScratchDir;
namespace fs = std::filesystem;

constexpr int kWidth = 4, kHeight = 4, kGlyphs = 62;

unsigned U16(const std::string& b, std::size_t at) {
  return static_cast<unsigned>(static_cast<unsigned char>(b.at(at))) << 8 | static_cast<unsigned char>(b.at(at + 1));
}
std::uint32_t U32(const std::string& b, std::size_t at) { return U16(b, at) << 16 | U16(b, at + 2); }

// The fields of a binary search over `count` entries of `size` bytes each: the largest
// power of two not above count, times size; its log 2; the rest of count times size.
struct Search {
  unsigned range, selector, shift;
};
Search SearchOver(unsigned count, unsigned size) {
  const unsigned power = std::bit_floor(count);
  return {power * size, static_cast<unsigned>(std::countr_zero(power)), (count - power) * size};
}

// cmap segments of a font whose glyphs have the codes first..first+61, with space always
// there: one a run of codes in the character map (32..126 and 160..255), and the closing one
// for 0xFFFF.
unsigned SegmentsOf(int first) {
  const auto mapped = [first](int code) {
    const bool held = code == 32 || (code >= first && code < first + kGlyphs);
    return held && ((code >= 32 && code <= 126) || (code >= 160 && code <= 255));
  };
  unsigned runs = 0;
  for (int code = 0; code < 256; ++code) {
    if (mapped(code) && (code == 0 || !mapped(code - 1))) ++runs;
  }
  return runs + 1;
}

struct FontCase {
  int first;
  bool colours;      // with COLR and CPAL (--colour), else --no-colour
  unsigned tables;   // as the writer's tables are listed
  unsigned segments;
};
const FontCase kFonts[] = {
    {32, true, 13, 2},    // space to ']': one run
    {32, false, 11, 2},   //
    {100, false, 11, 4},  // space, 100..126, then 160..161 after the control codes
    {120, true, 13, 4},   // space, 120..126, then 160..181
    {0, true, 13, 2},     // 0..31 are control codes: 32..61 alone
};

TEST(TrueType, TheDirectoryAndCmapSearchFieldsFollowFromTheirCounts) {
  for (const FontCase& c : kFonts) {
    const std::string what = "--first " + std::to_string(c.first) + (c.colours ? " --colour" : " --no-colour");
    ASSERT_EQ(SegmentsOf(c.first), c.segments) << what;
    ScratchDir dir;
    // Every glyph one lit pixel of colour 15 in its top-left corner.
    std::string font(static_cast<std::size_t>(kGlyphs * kWidth * kHeight), '\0');
    for (int k = 0; k < kGlyphs; ++k) font[static_cast<std::size_t>(k * kWidth * kHeight)] = 15;
    std::ofstream(dir.path() / "FONT", std::ios::binary) << font;
    std::vector<std::string> args = {"font", "FONT", "--size", "4x4", "X.ttf", "--first", std::to_string(c.first)};
    args.push_back(c.colours ? "--colour" : "--no-colour");
    const TestSupport::ConvertRun run = TestSupport::RunConvert(dir, args);
    ASSERT_EQ(run.exitCode, 0) << what << ": " << run.err;
    const std::string ttf = TestSupport::ReadText(dir.path() / "X.ttf");
    ASSERT_GE(ttf.size(), 12u) << what;

    // The table directory: 16 bytes an entry.
    const unsigned tables = U16(ttf, 4);
    ASSERT_EQ(tables, c.tables) << what;
    const Search directory = SearchOver(tables, 16);
    EXPECT_EQ(U16(ttf, 6), directory.range) << what << ": the directory's searchRange";
    EXPECT_EQ(U16(ttf, 8), directory.selector) << what << ": the directory's entrySelector";
    EXPECT_EQ(U16(ttf, 10), directory.shift) << what << ": the directory's rangeShift";

    std::size_t cmap = 0;
    for (unsigned t = 0; t < tables; ++t) {
      if (ttf.compare(12 + 16 * t, 4, "cmap") == 0) cmap = U32(ttf, 12 + 16 * t + 8);
    }
    ASSERT_NE(cmap, 0u) << what << ": no cmap";
    // The first encoding record's subtable, format 4; its search is over segments of 2 bytes.
    const std::size_t sub = cmap + U32(ttf, cmap + 8);
    ASSERT_EQ(U16(ttf, sub), 4u) << what;
    const unsigned segments = U16(ttf, sub + 6) / 2;
    EXPECT_EQ(segments, c.segments) << what << ": segCountX2 is " << U16(ttf, sub + 6);
    EXPECT_EQ(U16(ttf, sub + 2), 16 + 8 * c.segments) << what << ": the subtable's length";
    const Search cmapSearch = SearchOver(c.segments, 2);
    EXPECT_EQ(U16(ttf, sub + 8), cmapSearch.range) << what << ": cmap's searchRange";
    EXPECT_EQ(U16(ttf, sub + 10), cmapSearch.selector) << what << ": cmap's entrySelector";
    EXPECT_EQ(U16(ttf, sub + 12), cmapSearch.shift) << what << ": cmap's rangeShift";
    // endCode: the last segment closes at 0xFFFF, and reservedPad 0 follows.
    EXPECT_EQ(U16(ttf, sub + 14 + 2 * (c.segments - 1)), 0xFFFFu) << what;
    EXPECT_EQ(U16(ttf, sub + 14 + 2 * c.segments), 0u) << what << ": reservedPad";
  }
}

}  // namespace
