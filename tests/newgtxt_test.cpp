// SPDX-License-Identifier: MIT
// tests/newgtxt_test.cpp — text and boxes written straight into text memory: where each
// cell lands, the cut to 80 characters, the box algorithm with its title rules, error 201,
// the monochrome segment and the mouse cursor kept hidden around every write.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "browser/newgtxt.h"
#include "mouse/newrat.h"
#include "platform/core/display.h"
#include "platform/core/machine.h"
#include "platform/core/mouse_driver.h"
#include "platform/script/script_host.h"

namespace {

namespace Display = Platform::Display;

// A cell counts as changed when either byte differs from this pair. No test writes this character
// or this attribute, so a written cell cannot pass for an untouched one.
constexpr std::uint8_t kSentinelCh = 0xFA;
constexpr std::uint8_t kSentinelAttr = 0x55;

// A freshly started colour PC whose text screen is filled with a sentinel cell, so that
// every cell a call writes shows.
class TextScreen : public ::testing::Test {
 protected:
  void SetUp() override { Start(false); }

  // The order matters: Init picks the text segment from the machine just reset, and the fills come
  // last so that nothing done before them counts as a change. RatIn is a global that another test
  // may have left set, so it is cleared here.
  void Start(bool mono) {
    Platform::Config config;
    config.mono = mono;
    config.mouse = false;
    Platform::ResetMachine(config);
    NewRat::RatIn = false;
    NewGTxt::Init();
    Fill(Display::kColourTextSegment);
    Fill(Display::kMonoTextSegment);
  }

  static void Fill(std::uint16_t segment) {
    std::uint8_t* m = Display::TextMemory(segment);
    for (std::size_t i = 0; i < Display::kTextBytes; i += 2) {
      m[i] = kSentinelCh;
      m[i + 1] = kSentinelAttr;
    }
  }

  // Columns and rows count from 1, and a cell takes two bytes, character first. (80, 25) is byte
  // (24 * 80 + 79) * 2 = 3998. Nothing is clipped: column 81 of row 1 reads the same cell as
  // column 1 of row 2.
  static std::uint8_t Ch(int column, int row, std::uint16_t segment = Display::kColourTextSegment) {
    return Display::TextMemory(segment)[((row - 1) * 80 + column - 1) * 2];
  }
  static std::uint8_t At(int column, int row, std::uint16_t segment = Display::kColourTextSegment) {
    return Display::TextMemory(segment)[((row - 1) * 80 + column - 1) * 2 + 1];
  }

  // Columns first..last of a row, box characters shown by the legend below and the
  // sentinel as '~'.
  static std::string Row(int row, int first, int last) {
    std::string s;
    for (int c = first; c <= last; ++c) s.push_back(Legend(Ch(c, row)));
    return s;
  }

  // Maps code page 437 line characters to ASCII so that an expected row reads as a picture: square
  // brackets are the top corners, braces the bottom ones, and the angle brackets the marks around
  // a title. Other characters stand for themselves.
  static char Legend(std::uint8_t ch) {
    switch (ch) {
      case 218: return '[';
      case 191: return ']';
      case 192: return '{';
      case 217: return '}';
      case 179: return '|';
      case 196: return '-';
      case 180: return '<';
      case 195: return '>';
      case 176: return '#';
      case kSentinelCh: return '~';
      default: return static_cast<char>(ch);
    }
  }

  // Looks at the colour segment alone. Comparing the count with the number of expected cells
  // catches stray writes that a check of the expected cells would miss.
  static int ChangedCells() {
    int n = 0;
    for (int r = 1; r <= 25; ++r)
      for (int c = 1; c <= 80; ++c)
        if (Ch(c, r) != kSentinelCh || At(c, r) != kSentinelAttr) ++n;
    return n;
  }
};

struct Run {
  int column, row;
  std::string text;
};
struct FastTextCase {
  const char* what;
  int x, y;
  std::string text;
  std::vector<Run> runs;   // every cell the call writes, and nothing else
};

std::string Digits(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s.push_back(static_cast<char>('0' + i % 10));
  return s;
}

TEST_F(TextScreen, FastTextPutsEachCharacterInTheNextCell) {
  // A character's place follows from its index in the text, even when earlier ones were skipped.
  // From (75, 3) the cell offset starts at 2 * 80 + 74 = 234, so F takes 239, the end of row 3,
  // and G takes 240, the start of row 4. From (79, 0) A and B fall before the screen, and C lands
  // on offset 0.
  const FastTextCase cases[] = {
      {"81 characters: only the first 80", 1, 5, Digits(81), {{1, 5, Digits(80)}}},
      {"runs on from column 80 to the next row", 75, 3, "ABCDEFGHIJ", {{75, 3, "ABCDEF"}, {1, 4, "GHIJ"}}},
      {"a text of length 0 writes nothing", 10, 10, "", {}},
      {"control characters go in unchanged", 5, 7, "a\r\n\x07\x1b", {{5, 7, "a\r\n\x07\x1b"}}},
      {"the last cell of the screen", 78, 25, "XYZ", {{78, 25, "XYZ"}}},
      {"past the end of the screen nothing is written", 71, 25, Digits(20), {{71, 25, Digits(10)}}},
      {"column 0 is off the screen", 0, 5, "AB", {{1, 5, "B"}}},
      {"row 0 is off the screen", 79, 0, "ABCD", {{1, 1, "CD"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Refills both segments so that the count of changed cells starts from zero for each case.
    SetUp();
    NewGTxt::FastText(static_cast<std::uint8_t>(c.x), static_cast<std::uint8_t>(c.y), c.text, 0x1E);
    int cells = 0;
    for (const auto& run : c.runs) {
      for (std::size_t k = 0; k < run.text.size(); ++k) {
        const int column = run.column + static_cast<int>(k);
        EXPECT_EQ(Ch(column, run.row), static_cast<std::uint8_t>(run.text[k])) << column << "," << run.row;
        EXPECT_EQ(At(column, run.row), 0x1E) << column << "," << run.row;
      }
      cells += static_cast<int>(run.text.size());
    }
    EXPECT_EQ(ChangedCells(), cells);
  }
}

TEST_F(TextScreen, DirecWriteWritesOneCellOnTheScreenOnly) {
  struct Case {
    int x, y;
    bool written;
    int column, row;
  };
  // (81, 1) is offset 80 and lands on (1, 2), while (81, 25) and (1, 26) are both offset 2000, one
  // past the last cell. (0, 3) would be offset 159, a cell on the screen, but column 0 is refused
  // all the same. Column and row are unused where nothing is written.
  const Case cases[] = {
      {1, 1, true, 1, 1},     {80, 25, true, 80, 25}, {81, 1, true, 1, 2},  // the next row in memory
      {0, 3, false, 0, 0},    {5, 0, false, 0, 0},    {81, 25, false, 0, 0}, {1, 26, false, 0, 0},
      {255, 255, false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    SetUp();
    NewGTxt::DirecWrite(static_cast<std::uint8_t>(c.x), static_cast<std::uint8_t>(c.y), 'Q', 0x2F);
    EXPECT_EQ(ChangedCells(), c.written ? 1 : 0);
    if (c.written) {
      EXPECT_EQ(Ch(c.column, c.row), 'Q');
      EXPECT_EQ(At(c.column, c.row), 0x2F);
    }
  }
}

TEST_F(TextScreen, DrawBoxFillsAndFramesTheListWindow) {
  // After the fill character come the frame attribute, the fill attribute, the box type, the title
  // and the title attribute. Column 22 is read below as well, to show that the box stops at 21.
  NewGTxt::DrawBox(1, 2, 21, 23, ' ', 13, 13, 1, "", 0);
  EXPECT_EQ(Row(2, 1, 22), "[" + std::string(19, '-') + "]~");
  for (int r = 3; r <= 22; ++r) EXPECT_EQ(Row(r, 1, 22), "|" + std::string(19, ' ') + "|~") << r;
  EXPECT_EQ(Row(23, 1, 22), "{" + std::string(19, '-') + "}~");
  for (int r = 2; r <= 23; ++r)
    for (int c = 1; c <= 21; ++c) EXPECT_EQ(At(c, r), 13) << c << "," << r;
  EXPECT_EQ(ChangedCells(), 21 * 22);
}

struct BoxCase {
  const char* what;
  int x, y, x1, y1, boxType;
  std::string title;
  int firstColumn, lastColumn;       // columns shown, one untouched column either side
  std::vector<std::string> rows;     // rows y .. y1 as the legend shows them
};

TEST_F(TextScreen, DrawBoxFramesEachShape) {
  // The one-column, one-row and one-cell shapes fix which edge wins: the right side covers the
  // left and the bottom covers the top. For TITLE, 70 + 5 + 5 = 80 lies two past 78, so the box
  // moves from 70..80 to 68..78.
  const BoxCase cases[] = {
      {"BoxType 0 frames in blanks", 3, 2, 6, 4, 0, "", 2, 7, {"~    ~", "~ .. ~", "~    ~"}},
      {"BoxType 7 uses the shaded set", 3, 2, 6, 4, 7, "", 2, 7, {"~####~", "~#..#~", "~####~"}},
      {"one column", 5, 2, 5, 5, 1, "", 4, 6, {"~]~", "~|~", "~|~", "~}~"}},
      {"one row", 2, 3, 6, 3, 1, "", 1, 7, {"~{---}~"}},
      {"one cell", 4, 4, 4, 4, 1, "", 3, 5, {"~}~"}},
      {"a title with room 2 keeps the width, its mark covers the corner", 10, 2, 15, 4, 1, "ABC", 9, 16,
       {"~[<ABC>~", "~|....|~", "~{----}~"}},
      {"a title without room widens the box to X + L + 5", 10, 2, 12, 4, 1, "ABCD", 9, 20,
       {"~[-<ABCD>-]~", "~|........|~", "~{--------}~"}},
      {"a titled box past column 78 moves left to end there", 70, 2, 76, 4, 1, "TITLE", 67, 79,
       {"~[-<TITLE>-]~", "~|.........|~", "~{---------}~"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    NewGTxt::DrawBox(static_cast<std::uint8_t>(c.x), static_cast<std::uint8_t>(c.y), static_cast<std::uint8_t>(c.x1),
                     static_cast<std::uint8_t>(c.y1), '.', 0x0D, 0x01, static_cast<std::uint8_t>(c.boxType), c.title,
                     0x4F);
    int cells = 0;
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      const int row = c.y + static_cast<int>(i);
      EXPECT_EQ(Row(row, c.firstColumn, c.lastColumn), c.rows[i]) << "row " << row;
      for (int col = c.firstColumn; col <= c.lastColumn; ++col) {
        const char shown = c.rows[i][static_cast<std::size_t>(col - c.firstColumn)];
        // Untouched cells are left out of the count, so the final comparison with ChangedCells
        // also covers them.
        if (shown == '~') continue;
        ++cells;
        // The legend yields no capital letters, so a capital in the top row can only be title
        // text. The marks beside it carry the frame attribute.
        const bool title = !c.title.empty() && row == c.y && shown >= 'A' && shown <= 'Z';
        const int expected = title ? 0x4F : shown == '.' ? 0x01 : 0x0D;
        EXPECT_EQ(At(col, row), expected) << col << "," << row;
      }
    }
    EXPECT_EQ(ChangedCells(), cells);
  }
}

TEST(DrawBoxRange, ACoordinateOutsideAByteEndsTheProgramWith201) {
  struct Case {
    int x, x1, titleLength;
    bool fails;
  };
  // A title of length L widens the box to X + L + 5, and a box ending past 78 moves left by the
  // excess. For 200..210 with 60 letters X1 is 265, above a byte. For 5..5 with 73 letters X1 is
  // 83, so the box moves by 5 to X = 0, still within a byte; one letter more from column 1 gives
  // 80, a move of 2 and X = -1.
  const Case cases[] = {
      {10, 200, 1, true},    // moved left past column 0: X = 10 - 122
      {200, 210, 60, true},  // widened past 255: X1 = 265
      {1, 5, 74, true},      // widened to 80 and moved: X = -1
      {5, 5, 73, false},     // moved to X = 0: drawn, column 0 clipped
      {1, 5, 72, false},     // widened to exactly 78
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ".." << c.x1 << " title " << c.titleLength);
    ScriptHost::Options options;
    // DrawBox runs as a program of its own here, so that a range error comes back as an exit code
    // and a message.
    const auto outcome = ScriptHost::Run({}, options, [&c] {
      NewGTxt::Init();
      NewGTxt::DrawBox(static_cast<std::uint8_t>(c.x), 2, static_cast<std::uint8_t>(c.x1), 5, ' ', 13, 13, 1,
                       std::string(static_cast<std::size_t>(c.titleLength), 'T'), 14);
    });
    if (c.fails) {
      EXPECT_EQ(outcome.exitCode, 201);
      // Searching from position 0 and expecting 0 is a prefix test; the location after the prefix
      // is left open.
      EXPECT_EQ(outcome.errorMessage.rfind("Runtime error 201 at ", 0), 0u) << outcome.errorMessage;
    } else {
      EXPECT_EQ(outcome.exitCode, 0);
      // Both drawn cases end at column 78, one by moving and one by its width alone.
      EXPECT_EQ(Display::TextMemory(Display::kColourTextSegment)[(80 + 77) * 2], 191);  // top-right at (78, 2)
    }
  }
}

TEST_F(TextScreen, AMonochromeStartWritesToB000WhateverModeFollows) {
  Start(true);
  Display::SetVideoMode(3);
  // Filled again after the mode change, so that whatever it did to text memory does not count as a
  // write.
  Fill(Display::kColourTextSegment);
  Fill(Display::kMonoTextSegment);
  NewGTxt::FastText(1, 1, "MONO", 7);
  NewGTxt::DrawBox(10, 5, 12, 7, ' ', 7, 7, 1, "", 0);
  // The segment is chosen once, in Init; the later switch to colour mode 3 must not change it.
  EXPECT_EQ(NewGTxt::Scr_seg, Display::kMonoTextSegment);
  EXPECT_EQ(Ch(1, 1, Display::kMonoTextSegment), 'M');
  EXPECT_EQ(Ch(4, 1, Display::kMonoTextSegment), 'O');
  EXPECT_EQ(Ch(10, 5, Display::kMonoTextSegment), 218);
  EXPECT_EQ(ChangedCells(), 0);  // the colour text memory
}

TEST_F(TextScreen, EveryWriteHidesTheMouseCursorAndShowsItAgain) {
  namespace Mouse = Platform::MouseDriver;
  Platform::Config config;
  Platform::ResetMachine(config);
  NewRat::Init();  // counter 0: a show before its hide would leave it at -1
  NewGTxt::Init();
  // Covers the three ways of writing; the titled box is the longest path.
  auto writeAll = [] {
    NewGTxt::FastText(1, 1, "TEXT", 7);
    NewGTxt::DirecWrite(5, 5, 'x', 7);
    NewGTxt::DrawBox(10, 2, 12, 4, ' ', 13, 13, 1, "TITLED", 14);
  };
  writeAll();
  // Equal hides and shows bring the counter back to where it began.
  EXPECT_EQ(Mouse::CursorCounter(), 0);

  // Starting from -1, each write must return to -1. One show too many would bring the counter to 0
  // and the text cursor over the graphics mouse's screen.
  Mouse::Function0Reset();  // as the graphics mouse's start-up leaves it: -1
  writeAll();
  EXPECT_EQ(Mouse::CursorCounter(), -1);
  EXPECT_FALSE(Mouse::CursorDrawn());
  // RatIn outlives the test, so it is put back for those that follow.
  NewRat::RatIn = false;
}

}  // namespace
