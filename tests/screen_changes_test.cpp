// SPDX-License-Identifier: MIT
// tests/screen_changes_test.cpp — what the window redraws: after each change to the screen a
// frame kept up to date from the changed parts alone equals the frame drawn whole, and a
// small change costs a small part (the changed pixels of mode 13h, one text cell for the
// cursor), and a turn of the blink or cursor alone is told from a change the program made.
#include "platform/screen/screen_changes.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/core/colour_table.h"
#include "platform/core/display.h"
#include "platform/core/machine.h"
#include "platform/screen/screen_image.h"
#include "support/screen_drawing.h"

namespace {

namespace Display = Platform::Display;
namespace ScreenImage = Platform::ScreenImage;
using Platform::Scaler::Rect;

using TestSupport::Outline;
using TestSupport::PutCell;

struct Step {
  std::string what;
  std::function<void()> change;
  bool blinkOn, cursorOn;
  // What Take should report: nothing, the whole screen, or parts of at most `most` pixels.
  enum { kNothing, kWhole, kParts } expect;
  int most = 0;
  // Whether it is only a turn of the blink or the cursor, which the program did not draw.
  bool turn = false;
};

TEST(ScreenChanges, AFrameKeptFromThePartsEqualsTheFrameDrawnWhole) {
  Platform::ResetMachine(Platform::Config{});
  ScreenImage::LoadTextFont();
  const Step steps[] = {
      {"mode 13h", [] { Display::SetVideoMode(0x13); }, true, true, Step::kWhole},
      {"no change", [] {}, true, true, Step::kNothing},
      {"one pixel", [] { Display::Graphics()[100 * 320 + 100] = 15; }, true, true, Step::kParts, 1},
      {"the box drawn", [] { Outline(40, 50, 12, 32); }, true, true, Step::kParts, 12 * 12},
      {"the box moved", [] { Outline(40, 50, 12, 0); Outline(150, 80, 12, 32); }, true, true, Step::kParts, 2 * 12 * 12},
      {"the box moved by a pixel", [] { Outline(150, 80, 12, 0); Outline(151, 81, 12, 32); }, true, true, Step::kParts,
       13 * 13},
      {"the last pixel", [] { Display::Graphics()[63999] = 9; }, true, true, Step::kParts, 1},
      {"a colour changed",
       [] {
         Platform::ColourTable::OutIndex(32);
         for (std::uint8_t v : {10, 20, 30}) Platform::ColourTable::OutData(v);
       },
       true, true, Step::kWhole},
      {"text mode", [] { Display::SetVideoMode(3); }, true, true, Step::kWhole},
      {"one cell", [] { PutCell(10, 5, 'A', 0x1E); }, true, true, Step::kParts, 9 * 16},
      {"the cursor's off phase", [] {}, true, false, Step::kParts, 9 * 16, true},
      {"the cursor's on phase", [] {}, true, true, Step::kParts, 9 * 16, true},
      {"the cursor moved", [] { Display::SetCursorPosition(79, 24); }, true, true, Step::kParts, 2 * 9 * 16},
      {"the cursor hidden", [] { Display::SetCursorStartLine(0x20); }, true, true, Step::kParts, 9 * 16},
      {"the cursor phase while hidden", [] {}, true, false, Step::kNothing},
      {"a blinking cell", [] { PutCell(40, 12, 'B', 0x9E); }, true, false, Step::kParts, 9 * 16},
      {"the blink's off phase", [] {}, false, false, Step::kParts, 9 * 16, true},
      {"a row rewritten", [] { for (int c = 0; c < 80; ++c) PutCell(c, 3, 'x', 0x07); }, false, false, Step::kParts,
       720 * 16},
      {"the blink attribute cleared", [] { PutCell(40, 12, 'B', 0x1E); }, false, false, Step::kParts, 9 * 16},
      {"the blink's on phase with nothing blinking", [] {}, true, false, Step::kNothing},
      {"a blinking cell again", [] { PutCell(2, 20, 'C', 0x9E); }, true, false, Step::kParts, 9 * 16},
      {"its off phase", [] {}, false, false, Step::kParts, 9 * 16, true},
  };
  Platform::ScreenChanges::Shown shown;
  ScreenImage::Image kept, whole;
  std::vector<Rect> parts;
  for (const Step& step : steps) {
    step.change();
    bool all = false;
    const bool changed = shown.Take(step.blinkOn, step.cursorOn, parts, all);
    if (step.expect == Step::kNothing) {
      EXPECT_FALSE(changed) << step.what;
      continue;
    }
    ASSERT_TRUE(changed) << step.what;
    ASSERT_EQ(all, step.expect == Step::kWhole) << step.what;
    EXPECT_EQ(shown.OnlyATurn(), step.turn) << step.what;
    if (all) {
      ScreenImage::Render(kept, step.blinkOn, step.cursorOn);
    } else {
      int area = 0;
      for (const Rect& r : parts) {
        ScreenImage::RenderPart(kept, r.x, r.y, r.w, r.h, step.blinkOn, step.cursorOn);
        area += r.w * r.h;
      }
      EXPECT_GT(area, 0) << step.what;
      EXPECT_LE(area, step.most) << step.what;
    }
    ScreenImage::Render(whole, step.blinkOn, step.cursorOn);
    ASSERT_EQ(kept.width, whole.width) << step.what;
    ASSERT_EQ(kept.height, whole.height) << step.what;
    ASSERT_TRUE(kept.pixels == whole.pixels) << step.what;
  }
}

// Many random changes of either screen, each kept from its parts alone: a part that misses
// a changed pixel, or a shown copy left behind, shows as a difference from the whole frame.
TEST(ScreenChanges, RandomChangesKeptFromTheirPartsEqualTheWholeFrame) {
  Platform::ResetMachine(Platform::Config{});
  ScreenImage::LoadTextFont();
  std::mt19937 random(20261225);
  const auto below = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  Platform::ScreenChanges::Shown shown;
  ScreenImage::Image kept, whole;
  std::vector<Rect> parts;
  for (int mode : {0x13, 3}) {
    Display::SetVideoMode(static_cast<std::uint8_t>(mode));
    bool blinkOn = true, cursorOn = true;
    for (int step = 0; step < 400; ++step) {
      if (mode == 0x13) {
        // A few pixels, a run of a row or a box outline, in the corners too.
        const int x = below(320), y = below(200);
        const auto colour = static_cast<std::uint8_t>(below(256));
        switch (below(3)) {
          case 0: Display::Graphics()[y * 320 + x] = colour; break;
          case 1: std::fill_n(Display::Graphics() + y * 320 + x, below(320 - x) + 1, colour); break;
          default: Outline(std::min(x, 300), std::min(y, 180), below(20) + 1, colour); break;
        }
      } else {
        switch (below(4)) {
          case 0: PutCell(below(80), below(25), static_cast<std::uint8_t>(below(256)), static_cast<std::uint8_t>(below(256))); break;
          case 1: Display::SetCursorPosition(static_cast<std::uint8_t>(below(80)), static_cast<std::uint8_t>(below(25))); break;
          case 2: blinkOn = !blinkOn; break;
          default: cursorOn = !cursorOn; break;
        }
      }
      bool all = false;
      if (!shown.Take(blinkOn, cursorOn, parts, all)) continue;
      if (all) {
        ScreenImage::Render(kept, blinkOn, cursorOn);
      } else {
        for (const Rect& r : parts) ScreenImage::RenderPart(kept, r.x, r.y, r.w, r.h, blinkOn, cursorOn);
      }
      ScreenImage::Render(whole, blinkOn, cursorOn);
      ASSERT_TRUE(kept.pixels == whole.pixels) << "mode " << mode << ", step " << step;
    }
  }
}

}  // namespace
