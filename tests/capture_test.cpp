// SPDX-License-Identifier: MIT
// The capture loop as a user works it: the box follows the mouse within its limits, the size
// keys change it, and character keys offer the boxed pixels as a glyph.
#include <gtest/gtest.h>

#include "scripts/app_fixtures.h"
#include "support/script_run.h"

namespace {

using namespace AppFixtures;
using TestSupport::ReadVgaShot;
using TestSupport::RunScript;
using TestSupport::ScratchDir;

// The display while the add-letter question waits: black, the bar, the question, the
// outline at (140, 80) and the boxed pixels inside it.
Canvas Prompt(const Bytes& font, char key, int w, int h, int boxX = 0, int boxY = 0, bool picture = false) {
  Canvas c(font);
  c.Fill(0, 0, 319, 10, 7);
  c.Letter(5, 2, std::string("ADD LETTER ") + key + " TO FILE? (Y/N)");
  c.Ring(140, 80, 141 + w, 81 + h, 32);
  if (picture) {
    for (int i = 1; i <= w; ++i)
      for (int j = 1; j <= h; ++j) c.Set(140 + i, 80 + j, Gradient(boxX + i, boxY + j));
  }
  return c;
}

TEST(Capture, ReadoutSitsInTheCornerAwayFromTheBox) {
  ScratchDir dir;
  RunScript(dir, "move 159 100\nshot left\nmove 160 100\nshot right\n");
  const Bytes font = dir.Read("SMALL.FON");
  for (int x : {159, 160}) {
    SCOPED_TRACE(x);
    Canvas want(font);
    want.Box(x, 100, 10, 10);
    ExpectRows(ReadVgaShot(dir, x == 159 ? "left" : "right"), want);
  }
}

TEST(Capture, BoxStaysWithinItsLimitsAsItGrows) {
  ScratchDir dir;
  RunScript(dir,
            "move 319 199\nshot corner\n"
            "key `\nidle 1\nshot wider\n"
            "key tab\nidle 1\nshot taller\n"
            "move 0 0\nshot origin\n");
  const Bytes font = dir.Read("SMALL.FON");
  struct Case {
    const char* shot;
    int x, y, w, h;
  } const cases[] = {
      {"corner", 307, 187, 10, 10},  // right outline on column 318, bottom on row 198
      {"wider", 306, 187, 11, 10},   // growing against the limit moves the left edge
      {"taller", 306, 186, 11, 11},
      {"origin", 0, 0, 11, 11},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shot);
    Canvas want(font);
    want.Box(c.x, c.y, c.w, c.h);
    ExpectRows(ReadVgaShot(dir, c.shot), want);
  }
}

TEST(Capture, SizeKeysStopAtTheirBounds) {
  // A two-code key is read in two passes, so Shift+Tab gets a pass of its own after it.
  struct Case {
    const char* key;
    int presses, w, h;
  } const cases[] = {
      {"`", 25, 31, 10}, {"~", 10, 2, 10}, {"tab", 25, 10, 31}, {"shift-tab\nidle 1", 10, 10, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    ScratchDir dir;
    RunScript(dir, "move 40 50\n" + Repeat(std::string("key ") + c.key, c.presses) + "idle 1\nshot s\n");
    Canvas want(dir.Read("SMALL.FON"));
    want.Box(40, 50, c.w, c.h);
    ExpectRows(ReadVgaShot(dir, "s"), want);
  }
}

TEST(Capture, TwoCodeKeysActAsTwoKeys) {
  ScratchDir dir;
  // Shift+Tab gives 0, then 15: the height shrinks. Up gives 0, then 72: the question for "H".
  const auto r = RunScript(dir,
                           "move 40 50\nkey shift-tab\nidle 2\nshot shorter\n"
                           "key up\nidle 1\nshot prompt\nkey n\nidle 1\nshot after\n");
  const Bytes font = dir.Read("SMALL.FON");
  Canvas shorter(font);
  shorter.Box(40, 50, 10, 9);
  ExpectRows(ReadVgaShot(dir, "shorter"), shorter);
  ExpectRows(ReadVgaShot(dir, "prompt"), Prompt(font, 'H', 10, 9));
  ExpectRows(ReadVgaShot(dir, "after"), shorter);
  EXPECT_FALSE(LogHas(r, "tone 200"));  // N stores nothing and does not beep
}

TEST(Capture, OnlySpaceToZOpenTheQuestion) {
  struct Case {
    const char* key;
    char shown;  // the character in the question, 0 when there is none
  } const cases[] = {{"space", ' '}, {"!", '!'}, {"0", '0'}, {"@", '@'}, {"Z", 'Z'}, {"a", 0},
                     {"[", 0},       {"\\", 0},  {"]", 0},  {"_", 0},   {"{", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    ScratchDir dir;
    RunScript(dir, std::string("move 40 50\nkey ") + c.key + "\nidle 1\nshot s\n");
    const Bytes font = dir.Read("SMALL.FON");
    if (c.shown != 0) {
      ExpectRows(ReadVgaShot(dir, "s"), Prompt(font, c.shown, 10, 10));
    } else {
      Canvas box(font);
      box.Box(40, 50, 10, 10);
      ExpectRows(ReadVgaShot(dir, "s"), box);
    }
  }
}

// A picture to capture from: A.CEL is the third entry of the browser's list (".", "..").
struct WithPicture : ::testing::Test {
  ScratchDir dir;
  void SetUp() override {
    dir.AddDemoFiles();
    dir.Write("A.CEL", GradientCel());
  }
  TestSupport::ScriptResult Run(const std::string& script) {
    return RunScript(dir, LoadCel(2) + script, {.demoFiles = false});
  }
};

TEST_F(WithPicture, YesStoresTheBoxedPixelsAndNoStoresNothing) {
  for (const char* answer : {"y", "n"}) {
    SCOPED_TRACE(answer);
    const bool yes = answer[0] == 'y';
    const auto r = Run("move 60 70\nkey A\nshot prompt\nkey " + std::string(answer) + "\nidle 1\nshot after\n" +
                       SaveAs(yes ? "YES" : "NO"));
    const Bytes font = dir.Read("SMALL.FON");
    ExpectRows(ReadVgaShot(dir, "prompt"), Prompt(font, 'A', 10, 10, 60, 70, true));
    Canvas after(font);
    after.Picture();
    after.Box(60, 70, 10, 10);
    ExpectRows(ReadVgaShot(dir, "after"), after);

    // The capture's tone and pause come before SAVE's own.
    EXPECT_EQ(LogCount(r, "tone 200"), yes ? 2 : 1);
    EXPECT_EQ(LogCount(r, "delay 1500"), yes ? 2 : 1);
    const Bytes file = dir.Read(yes ? "YES" : "NO");
    ASSERT_EQ(file.size(), 6200u);
    for (std::size_t k = 0; k < file.size(); ++k) {
      const int cell = static_cast<int>(k / 100), i = static_cast<int>(k % 100 / 10) + 1, j = static_cast<int>(k % 10) + 1;
      const std::uint8_t want = (yes && cell == 'A' - 32) ? Gradient(60 + i, 70 + j) : 0;
      ASSERT_EQ(file[k], want) << "offset " << k;
    }
  }
}

TEST_F(WithPicture, SmallerCaptureKeepsTheRestOfALargerOne) {
  const std::string grow = Repeat("key `", 10) + Repeat("key tab", 10);
  const std::string shrink = Repeat("key ~", 10) + Repeat("key shift-tab\nidle 1", 10);
  Run(grow + Capture(30, 40, "A") + shrink + Capture(100, 60, "A") + grow + SaveAs("FONT"));
  const Bytes file = dir.Read("FONT");
  ASSERT_EQ(file.size(), 62u * 20 * 20);
  const std::size_t a = 33 * 400;
  for (int i = 1; i <= 20; ++i) {
    for (int j = 1; j <= 20; ++j) {
      const std::uint8_t want = (i <= 10 && j <= 10) ? Gradient(100 + i, 60 + j) : Gradient(30 + i, 40 + j);
      ASSERT_EQ(file[a + static_cast<std::size_t>((i - 1) * 20 + (j - 1))], want) << "column " << i << " row " << j;
    }
  }
}

TEST(Capture, PressInTheTopStripOpensTheBar) {
  struct Case {
    const char* button;
    int y;
    bool opens;
  } const cases[] = {{"left", 5, true}, {"right", 0, true}, {"left", 6, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.button) + " at row " + std::to_string(c.y));
    ScratchDir dir;
    // A press below the strip is used up by the pass that sees it.
    RunScript(dir, "move 100 " + std::to_string(c.y) + "\nclick " + c.button + "\nmove 100 3\nidle 1\nshot s\n");
    Canvas want(dir.Read("SMALL.FON"));
    if (c.opens) {
      want.Bar(false);
      want.Cross(100, 3);
    } else {
      want.Box(100, 3, 10, 10);
    }
    ExpectRows(ReadVgaShot(dir, "s"), want);
  }
}

}  // namespace
