// SPDX-License-Identifier: MIT
// tests/frontend_test.cpp — what the window's and the page's hosts share: a frame kept up to
// date from its changed parts, and an output kept from its damage alone, equal the frame
// drawn whole at every window size and scaling; the copy of a frame's rectangles never
// leaves either buffer; the busy polls, the refresh clock and the waits; the blink phases
// and their turns.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/colour_table.h"
#include "platform/core/display.h"
#include "platform/core/machine.h"
#include "platform/frontend/blink.h"
#include "platform/frontend/frame_pipeline.h"
#include "platform/frontend/pacing.h"
#include "platform/screen/screen_image.h"
#include "support/screen_drawing.h"

namespace {

namespace Blink = Platform::Blink;
namespace Display = Platform::Display;
namespace FramePipeline = Platform::FramePipeline;
namespace Pacing = Platform::Pacing;
using Platform::Scaler::Rect;
using Platform::Scaler::Scale;

using TestSupport::Outline;
using TestSupport::PutCell;

// One change to the screen and the blink phase it is then taken with. Steps run in order on one
// machine, so each starts from the screen and phase the step before it left.
struct Step {
  std::string what;
  std::function<void()> change;
  Blink::Phase phase;
  // What the frame draws: nothing, all of it, or parts (a small share of it).
  enum { kNothing, kWhole, kParts } expect;
};

const Step kSteps[] = {
    {"mode 13h", [] { Display::SetVideoMode(0x13); }, {true, true}, Step::kWhole},
    {"no change", [] {}, {true, false}, Step::kNothing},
    {"one pixel", [] { Display::Graphics()[100 * 320 + 100] = 15; }, {true, true}, Step::kParts},
    {"the box drawn", [] { Outline(40, 50, 12, 32); }, {false, true}, Step::kParts},
    {"the box moved", [] { Outline(40, 50, 12, 0); Outline(151, 81, 12, 32); }, {true, true}, Step::kParts},
    {"the corners", [] { Display::Graphics()[0] = 4; Display::Graphics()[63999] = 9; }, {true, true}, Step::kParts},
    {"a colour changed",
     [] {
       // One index write followed by three data writes sets the red, green and blue of entry 32,
       // the colour the box was outlined in. No pixel of graphics memory changes, yet the whole
       // frame is expected.
       Platform::ColourTable::OutIndex(32);
       for (std::uint8_t v : {10, 20, 30}) Platform::ColourTable::OutData(v);
     },
     {true, true}, Step::kWhole},
    {"text mode", [] { Display::SetVideoMode(3); }, {true, true}, Step::kWhole},
    {"one cell", [] { PutCell(10, 5, 'A', 0x1E); }, {true, true}, Step::kParts},
    {"the cursor's off phase", [] {}, {true, false}, Step::kParts},
    {"the cursor's on phase, moved", [] { Display::SetCursorPosition(79, 24); }, {true, true}, Step::kParts},
    {"a blinking cell", [] { PutCell(40, 12, 'B', 0x9E); }, {true, true}, Step::kParts},
    {"the blink's off phase", [] {}, {false, true}, Step::kParts},
    {"both turn", [] {}, {true, false}, Step::kParts},
    {"a row rewritten", [] { for (int c = 0; c < 80; ++c) PutCell(c, 0, 'x', 0x07); }, {true, true}, Step::kParts},
    {"the cursor hidden", [] { Display::SetCursorStartLine(0x20); }, {true, true}, Step::kParts},
    {"the cursor phase while hidden", [] {}, {true, false}, Step::kNothing},
    {"mode 13h again", [] { Display::SetVideoMode(0x13); }, {true, true}, Step::kWhole},
};

struct Size {
  int w, h;
};
// A window of the default size, one of a non-integer scale on both axes, the smallest.
const Size kSizes[] = {{960, 720}, {1001, 637}, {640, 480}};

std::string Name(Scale scale, const Size& size, const Step& step) {
  return std::string(scale == Scale::kSharp ? "sharp" : "integer") + " at " + std::to_string(size.w) + "x" +
         std::to_string(size.h) + ", " + step.what;
}

// The screen as it is now, drawn whole into a frame of its own.
std::vector<std::uint32_t> WholeFrame(Scale scale, const Size& size, Blink::Phase phase) {
  // A new frame has nothing drawn to build on, so Take must report work whatever the screen holds,
  // and Draw fills all of it. It reads the machine's current state, so call it before the next
  // change. The pixels are copied out because the frame ends with this function.
  FramePipeline::Frame frame;
  frame.SetScale(scale);
  EXPECT_TRUE(frame.Take(phase));
  frame.Draw(size.w, size.h);
  const auto pixels = frame.Pixels();
  return {pixels.begin(), pixels.end()};
}

// Fills an output before the first copy. Left inside the picture it shows up as a difference from
// the frame; overwritten in the columns past the width it shows a copy that ran too far.
constexpr std::uint32_t kUnset = 0x12345678u;

// An output of another pitch, with a column past the frame's width that nothing may touch.
struct Output {
  // The pitch here is in pixels, three more than the width: 963 for a 960 wide window. A copy that
  // took the frame's row length for the output's would slant the picture and fail Shows.
  explicit Output(const Size& s)
      : size(s), pitch(static_cast<std::size_t>(s.w) + 3), pixels(pitch * static_cast<std::size_t>(s.h), kUnset) {}
  // The target's pitch is in bytes, hence the factor 4. It points into this object's vector, so it
  // is good only while the Output lives and its pixels are not reallocated.
  FramePipeline::Target Into() { return {pixels.data(), pitch * 4, 0, 0, size.w, size.h}; }
  // Whether it shows `frame` (rows of size.w) and holds nothing past its width.
  bool Shows(const std::vector<std::uint32_t>& frame) const {
    // Compared row by row, since the frame's rows follow each other without a gap and the output's
    // do not.
    for (int y = 0; y < size.h; ++y) {
      const std::uint32_t* row = pixels.data() + static_cast<std::size_t>(y) * pitch;
      if (std::memcmp(row, frame.data() + static_cast<std::size_t>(y * size.w), static_cast<std::size_t>(size.w) * 4) != 0) {
        return false;
      }
      // The three spare pixels of each row must still hold the fill value.
      for (std::size_t x = static_cast<std::size_t>(size.w); x < pitch; ++x) {
        if (row[x] != kUnset) return false;
      }
    }
    return true;
  }
  Size size;
  // In pixels, and declared before `pixels`, whose initialiser multiplies by it; members are
  // initialised in declaration order.
  std::size_t pitch;
  std::vector<std::uint32_t> pixels;
};

// One frame and one output live through all the steps of a size and scaling, so a part missed at
// one step stays wrong and is caught by the comparison with a frame drawn from nothing.
TEST(FramePipeline, AFrameOfChangedPartsEqualsTheWholeFrameAtEverySize) {
  for (Scale scale : {Scale::kSharp, Scale::kInteger}) {
    for (const Size& size : kSizes) {
      // The steps build on each other, so each combination of scaling and size has to start from
      // the same fresh machine.
      Platform::ResetMachine(Platform::Config{});
      Platform::ScreenImage::LoadTextFont();
      FramePipeline::Frame frame;
      frame.SetScale(scale);
      Output output(size);
      for (const Step& step : kSteps) {
        step.change();
        const std::string what = Name(scale, size, step);
        // When Take reports nothing to draw, Draw is not called and the output is left as it was;
        // the next drawn step then checks that nothing was lost by it.
        if (!frame.Take(step.phase)) {
          EXPECT_EQ(step.expect, Step::kNothing) << what;
          continue;
        }
        ASSERT_NE(step.expect, Step::kNothing) << what;
        frame.Draw(size.w, size.h);
        ASSERT_EQ(frame.Width(), size.w) << what;
        ASSERT_EQ(frame.Height(), size.h) << what;
        long long area = 0;
        // Overlapping rectangles would count twice here, so the sum is an upper bound on the area
        // drawn.
        for (const Rect& r : frame.Damage()) area += static_cast<long long>(r.w) * r.h;
        // A whole frame has to come as a single rectangle of the full size, not as pieces that add
        // up to it.
        if (step.expect == Step::kWhole) {
          ASSERT_EQ(frame.Damage().size(), 1u) << what;
          EXPECT_EQ(area, static_cast<long long>(size.w) * size.h) << what;
        } else {
          EXPECT_GT(area, 0) << what;
          // Parts must stay below an eighth of the frame: under 86400 of the 691200 pixels at
          // 960x720. Without this bound, redrawing everything each time would pass the pixel
          // comparisons.
          EXPECT_LT(area * 8, static_cast<long long>(size.w) * size.h) << what;
        }
        // The output receives the damaged rectangles and nothing else, so damage that is too small
        // leaves stale pixels for Shows to find, even where the frame itself is right.
        FramePipeline::CopyRects(frame.Pixels(), size.w, size.h, output.Into(), frame.Damage());
        const std::vector<std::uint32_t> whole = WholeFrame(scale, size, step.phase);
        // The four-iterator form of std::equal also fails when the lengths differ.
        ASSERT_TRUE(std::equal(whole.begin(), whole.end(), frame.Pixels().begin(), frame.Pixels().end())) << what;
        ASSERT_TRUE(output.Shows(whole)) << what << ": the output kept from the damage";
      }
    }
  }
}

// What makes a frame whole although the screen changed in one pixel: another size, the
// output emptied, the scaling turned.
TEST(FramePipeline, AnotherSizeAnEmptiedOutputOrTheScalingDrawsTheWholeFrame) {
  Platform::ResetMachine(Platform::Config{});
  Display::SetVideoMode(0x13);
  FramePipeline::Frame frame;
  // The same default phase is passed throughout this test, so a blink turn is not what makes a
  // frame due.
  ASSERT_TRUE(frame.Take({}));
  frame.Draw(960, 720);
  std::uint8_t colour = 1;
  // The colour goes up at each call, so the pixel really changes each time and Take has something
  // to report.
  const auto onePixel = [&] { Display::Graphics()[50 * 320 + 60] = colour++; };
  // Each case is judged against the size and state the previous one left. "The output emptied"
  // keeps 1001x637, so the size cannot be what makes it whole, and "after it" shows that the
  // effect lasts for one frame.
  const struct {
    std::string what;
    std::function<void()> before;
    Size size;
    bool whole;
  } cases[] = {
      {"the same size", [] {}, {960, 720}, false},
      {"a new size", [] {}, {1001, 637}, true},
      {"the output emptied", [&] { frame.OutputEmptied(); }, {1001, 637}, true},
      {"after it", [] {}, {1001, 637}, false},
      {"the scaling turned", [&] { frame.ToggleScale(); }, {1001, 637}, true},
      {"invalidated", [&] { frame.Invalidate(); }, {1001, 637}, true},
  };
  for (const auto& c : cases) {
    onePixel();
    c.before();
    ASSERT_TRUE(frame.Take({})) << c.what;
    frame.Draw(c.size.w, c.size.h);
    ASSERT_FALSE(frame.Damage().empty()) << c.what;
    const Rect& first = frame.Damage().front();
    // A partial frame must not begin with a full-size rectangle, and a whole one must, so both
    // directions are checked.
    EXPECT_EQ(first.w == c.size.w && first.h == c.size.h, c.whole) << c.what;
    // The scaling is read back from the frame, because one of the cases turns it and the reference
    // has to be drawn the same way.
    const std::vector<std::uint32_t> whole = WholeFrame(frame.Scale(), c.size, {});
    ASSERT_TRUE(std::equal(whole.begin(), whole.end(), frame.Pixels().begin(), frame.Pixels().end())) << c.what;
  }
  // Nowhere to draw: nothing is drawn, and the next frame is drawn whole.
  onePixel();
  // This Take picks up the pixel's change and the draw into no space cannot show it. The second
  // Take, with the screen unchanged, must still report work, or the change would be lost.
  ASSERT_TRUE(frame.Take({}));
  frame.Draw(0, 0);
  EXPECT_TRUE(frame.Damage().empty());
  EXPECT_TRUE(frame.Take({}));
  frame.Draw(640, 480);
  ASSERT_EQ(frame.Damage().size(), 1u);
  EXPECT_EQ(frame.Damage().front().w, 640);
}

TEST(FramePipeline, TellsWhatOnTheScreenShownTurns) {
  Platform::ResetMachine(Platform::Config{});
  FramePipeline::Frame frame;
  // The cases build on one another: the blinking cell stays while the cursor is hidden, then loses
  // bit 0x80 of its attribute. In the last one the cell blinks again but mode 13h is set before
  // the frame is taken, so neither flag may be left over from text mode.
  const struct {
    std::string what;
    std::function<void()> change;
    bool blink, cursor;
  } cases[] = {
      {"text mode", [] { Display::SetVideoMode(3); }, false, true},
      {"a blinking cell", [] { PutCell(3, 3, 'B', 0x9E); }, true, true},
      {"the cursor hidden", [] { Display::SetCursorStartLine(0x20); }, true, false},
      {"the blink attribute cleared", [] { PutCell(3, 3, 'B', 0x1E); }, false, false},
      {"mode 13h, its last text blinking", [] { PutCell(3, 3, 'B', 0x9E); Display::SetVideoMode(0x13); }, false, false},
  };
  for (const auto& c : cases) {
    c.change();
    // Turning is read whether or not there was anything to draw.
    if (frame.Take({})) frame.Draw(720, 540);
    EXPECT_EQ(frame.Turning().blink, c.blink) << c.what;
    EXPECT_EQ(frame.Turning().cursor, c.cursor) << c.what;
  }
}

// A frame of 8 x 6 pixels, each its own value, copied into targets of other sizes, pitches
// and places: every pixel inside a rectangle and both buffers is copied to its place,
// nothing else is touched, and nothing is read or written outside either buffer
// (AddressSanitizer).
TEST(FramePipeline, CopyRectsCopiesOnlyWhatLiesInsideBothBuffers) {
  constexpr int kW = 8, kH = 6;
  constexpr std::size_t kPitch = kW * 4;
  std::vector<std::uint32_t> frame(kW * kH);
  // Pixel i holds 0xFF000000 plus i + 1, so the one at (2, 1), index 10, is 0xFF00000B. The values
  // are distinct and differ from the target's 0xEE fill, so a copied pixel tells where it came
  // from.
  for (int i = 0; i < kW * kH; ++i) frame[static_cast<std::size_t>(i)] = 0xFF000000u | static_cast<std::uint32_t>(i + 1);
  // `copied` is the area left after clipping to the frame, the target and whole pixels of the
  // pitch. A pitch of 30 bytes holds 7 pixels, times 6 rows is 42. A frame of 3 * 8 + 5 pixels has
  // 3 full rows, so 24, and the 5 left over are not copied. A target at (-2, -1) meets the frame
  // in 6 columns and 5 rows, so 30. In the overflow case the rectangle at (2, 2) is cut to 6 by 4,
  // so 24, and the other lies outside.
  const struct {
    std::string what;
    std::vector<Rect> rects;
    int x, y, width, height;  // the target's place in the frame and size
    std::size_t pitch;        // bytes
    std::size_t framePixels;
    int copied;
  } cases[] = {
      {"a rectangle inside", {{2, 1, 3, 2}}, 0, 0, kW, kH, kPitch + 12, kW * kH, 6},
      {"whole rows of the same pitch", {{0, 2, kW, 3}}, 0, 0, kW, kH, kPitch, kW * kH, 24},
      {"the whole frame", {{0, 0, kW, kH}}, 0, 0, kW, kH, kPitch, kW * kH, 48},
      {"off the top left", {{-3, -2, 5, 4}}, 0, 0, kW, kH, kPitch, kW * kH, 4},
      {"off the bottom right", {{6, 4, 10, 10}}, 0, 0, kW, kH, kPitch, kW * kH, 4},
      {"outside", {{kW, 0, 2, 2}, {0, kH, 2, 2}, {-2, 0, 2, 2}}, 0, 0, kW, kH, kPitch, kW * kH, 0},
      {"empty and negative", {{1, 1, 0, 3}, {1, 1, -4, 3}, {1, 1, 3, -1}}, 0, 0, kW, kH, kPitch, kW * kH, 0},
      {"sizes that overflow", {{INT_MAX - 1, 0, INT_MAX, 2}, {2, 2, INT_MAX, INT_MAX}}, 0, 0, kW, kH, kPitch, kW * kH, 24},
      {"a smaller target", {{0, 0, kW, kH}}, 0, 0, 5, 4, 5 * 4, kW * kH, 20},
      {"a pitch shorter than its width", {{0, 0, kW, kH}}, 0, 0, kW, kH, 30, kW * kH, 42},
      {"a frame holding fewer rows than it says", {{0, 0, kW, kH}}, 0, 0, kW, kH, kPitch, kW * 3 + 5, 24},
      {"two rectangles", {{0, 0, 2, 2}, {6, 4, 2, 2}}, 0, 0, kW, kH, kPitch + 4, kW * kH, 8},
      {"a target of one rectangle", {{2, 1, 3, 2}}, 2, 1, 3, 2, 3 * 4, kW * kH, 6},
      {"a target within the frame", {{0, 0, kW, kH}}, 3, 2, 4, 3, 4 * 4 + 8, kW * kH, 12},
      {"a target reaching past the frame", {{0, 0, kW, kH}}, 5, 4, 6, 6, 6 * 4, kW * kH, 6},
      {"a target before the frame", {{0, 0, kW, kH}}, -2, -1, kW, kH, kPitch, kW * kH, 30},
      {"a target beside the frame", {{0, 0, kW, kH}}, kW, 0, 4, kH, 4 * 4, kW * kH, 0},
  };
  for (const auto& c : cases) {
    // Exactly pitch times height, with no slack after the last row, so that a write past the end
    // leaves the allocation.
    const std::size_t bytes = c.pitch * static_cast<std::size_t>(c.height);
    std::vector<std::uint8_t> target(bytes, 0xEE);
    std::vector<std::uint32_t> held(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(c.framePixels));
    FramePipeline::CopyRects(held, kW, kH, {target.data(), c.pitch, c.x, c.y, c.width, c.height}, c.rects);
    int copied = 0;
    for (int y = 0; y < c.height; ++y) {
      // Goes by the pitch, not the width, so the padding is looked at too: 11 pixels a row for a
      // pitch of 44 bytes, 7 for one of 30.
      for (int x = 0; static_cast<std::size_t>(x + 1) * 4 <= c.pitch; ++x) {
        std::uint32_t p = 0;
        // Copied out byte by byte because a pitch of 30 puts some rows off a 4-byte boundary.
        std::memcpy(&p, target.data() + static_cast<std::size_t>(y) * c.pitch + static_cast<std::size_t>(x) * 4, 4);
        if (p == 0xEEEEEEEEu) continue;
        // From the target's own coordinates to the frame's, by adding the target's place in the
        // frame.
        const int fx = x + c.x, fy = y + c.y;
        ASSERT_TRUE(x < c.width && fx >= 0 && fx < kW && fy >= 0) << c.what << " at " << x << "," << y;
        ASSERT_EQ(p, frame[static_cast<std::size_t>(fy * kW + fx)]) << c.what << " at " << x << "," << y;
        ++copied;
      }
    }
    // The checks above pass over untouched pixels, so the count is what catches a copy that did
    // too little.
    EXPECT_EQ(copied, c.copied) << c.what;
  }
  // No target at all, or a frame of no size: nothing happens.
  FramePipeline::CopyRects(frame, kW, kH, {}, std::vector<Rect>{{0, 0, kW, kH}});
  std::vector<std::uint8_t> target(kW * kH * 4, 0xEE);
  // The frame's width is given as 0 although the buffers and the rectangle are of full size; the
  // target must keep its fill.
  FramePipeline::CopyRects(frame, 0, kH, {target.data(), kPitch, 0, 0, kW, kH}, std::vector<Rect>{{0, 0, kW, kH}});
  EXPECT_EQ(target, std::vector<std::uint8_t>(kW * kH * 4, 0xEE));
}

TEST(Pacing, APollWaitsOnceTheProgramHasBeenQuietForTheBusyPolls) {
  Pacing::Polls polls;
  // From the start, and after anything that happened, kBusyPolls polls take no wait.
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < Pacing::kBusyPolls; ++i) EXPECT_EQ(polls.Poll(false), Pacing::Wait::kNone) << round << ", " << i;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(polls.Poll(false), Pacing::Wait::kForInput) << round << ", " << i;
    // Starts the count of quiet polls again, which the second round and the checks after the loop
    // depend on.
    polls.Busy();
  }
  // A held-back frame is waited for at once, busy or not, and counts as a quiet poll.
  EXPECT_EQ(polls.Poll(true), Pacing::Wait::kForFrame);
  // Starts at 1 because the held-back poll before it already used one of the quiet polls.
  for (int i = 1; i < Pacing::kBusyPolls; ++i) EXPECT_EQ(polls.Poll(false), Pacing::Wait::kNone) << i;
  // The quiet polls are used up by now, and a held-back frame still comes before input. The next
  // poll waits for input, so waiting for a frame does not restart the count.
  EXPECT_EQ(polls.Poll(true), Pacing::Wait::kForFrame);
  EXPECT_EQ(polls.Poll(false), Pacing::Wait::kForInput);
}

TEST(Pacing, TheRefreshClockHoldsAFrameBackUntilTheNextRefresh) {
  // The interval is 1000000 / hz rounded down, 6944 for 144. Rates from 24 to 360 are taken as
  // given; 0, 23, 361 and -5 fall back to the interval of 60 Hz.
  const struct {
    int hz;
    std::uint64_t frameUs;
  } rates[] = {{60, 16666}, {144, 6944}, {24, 41666}, {360, 2777}, {0, 16666}, {23, 16666}, {361, 16666}, {-5, 16666}};
  for (const auto& r : rates) {
    Pacing::RefreshClock clock;
    clock.SetRate(r.hz);
    // Before anything has been shown, a frame is due at once.
    EXPECT_TRUE(clock.Due(0)) << r.hz;
    const std::uint64_t shown = 5000000;
    clock.Shown(shown);
    EXPECT_FALSE(clock.Due(shown)) << r.hz;
    EXPECT_FALSE(clock.Due(shown + r.frameUs - 1)) << r.hz;
    EXPECT_TRUE(clock.Due(shown + r.frameUs)) << r.hz;
    // Microseconds are rounded up to milliseconds: 16666 gives 17, and a single one left gives 1.
    // Rounding down would end the wait before the frame is due.
    EXPECT_EQ(clock.UntilDueMs(shown), (r.frameUs + 999) / 1000) << r.hz;
    EXPECT_EQ(clock.UntilDueMs(shown + r.frameUs - 1), 1u) << r.hz;
    EXPECT_EQ(clock.UntilDueMs(shown + r.frameUs), 0u) << r.hz;
    // Long past the due time the answer stays 0; the times are unsigned, so a plain subtraction
    // would wrap round.
    EXPECT_EQ(clock.UntilDueMs(shown + r.frameUs + 123456), 0u) << r.hz;
  }
}

TEST(Pacing, AWaitEndsAtTheNextTurnOrTheHeldBackFrame) {
  const Blink::Turning none{}, cursor{false, true}, blink{true, false}, both{true, true};
  // The wait is the smallest of the limit, the time to the next turn plus 1 ms, and, if a frame is
  // held back, the time to that frame. At 140 the cursor turns at 266, which gives 127, and the
  // blink at 267, which gives 128, so 127 wins. With nothing held back, `untilFrameMs` is ignored.
  const struct {
    std::string what;
    std::uint64_t longest, nowMs;
    Blink::Turning turning;
    bool heldBack;
    std::uint64_t untilFrameMs, wait;
  } cases[] = {
      {"nothing turns", 250, 1000, none, false, 3, 250},
      {"nothing at all, no limit", Pacing::kNoLimit, 1000, none, false, 3, Pacing::kNoLimit},
      {"the cursor just turned", 250, 133, cursor, false, 0, 134},
      {"the cursor about to turn", 250, 265, cursor, false, 0, 2},
      {"the blink just turned", Pacing::kNoLimit, 534, blink, false, 0, 268},
      {"the blink about to turn", 250, 533, blink, false, 0, 2},
      {"the sooner of the two", Pacing::kNoLimit, 140, both, false, 0, 127},
      {"a limit sooner than the turn", 20, 140, both, false, 0, 20},
      {"a frame held back", 250, 140, both, true, 5, 5},
      {"a frame held back that is due", 250, 1000, none, true, 0, 0},
      {"a turn sooner than the frame", 250, 265, cursor, true, 16, 2},
      {"a frame not held back is no limit", 250, 1000, none, false, 0, 250},
      {"a host woken for its frame", Pacing::kNoLimit, 140, cursor, true, Pacing::kNoLimit, 127},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Pacing::NextWait(c.longest, c.nowMs, c.turning, c.heldBack, c.untilFrameMs), c.wait) << c.what;
  }
}

TEST(Blink, PhasesTurnAtTheirPeriods) {
  // The cursor changes every 133 ms and the blink every 267 ms, both starting on. The rows sit on
  // either side of the turns: at 266 the cursor comes on again while the blink is in its last
  // millisecond on.
  const struct {
    std::uint64_t ms;
    bool blinkOn, cursorOn;
  } cases[] = {
      {0, true, true},    {132, true, true},  {133, true, false},  {265, true, false}, {266, true, true},
      {267, false, true}, {398, false, true}, {399, false, false}, {531, false, false}, {532, false, true},
      {533, false, true}, {534, true, true},
  };
  for (const auto& c : cases) {
    const Blink::Phase phase = Blink::At(c.ms);
    EXPECT_EQ(phase.blinkOn, c.blinkOn) << c.ms;
    EXPECT_EQ(phase.cursorOn, c.cursorOn) << c.ms;
  }
}

// From any moment of a whole cycle of both, the wait ends in the first millisecond after
// the next turn of what turns: no earlier turn is slept through, none is woken for early.
TEST(Blink, TheWaitEndsJustAfterTheNextTurn) {
  // Compares only the phases that `t` says are turning; a change of the other one must not count
  // as a turn.
  const auto same = [](Blink::Phase a, Blink::Phase b, Blink::Turning t) {
    return (!t.blink || a.blinkOn == b.blinkOn) && (!t.cursor || a.cursorOn == b.cursorOn);
  };
  for (const Blink::Turning turning : {Blink::Turning{true, false}, Blink::Turning{false, true}, Blink::Turning{true, true}}) {
    // 2 * 267 * 133 = 71022 ms is the shortest time after which both phases repeat together, so
    // the loop meets each combination of the two.
    for (std::uint64_t now = 0; now < 2 * 267 * 133; ++now) {
      const std::uint64_t wait = Blink::UntilTurn(now, turning, Pacing::kNoLimit);
      // The next turn is at least 1 ms away and the wait adds one more. It also keeps now + wait -
      // 2 from falling before now.
      ASSERT_GE(wait, 2u) << now;
      const Blink::Phase before = Blink::At(now);
      // The last millisecond before the turn, then the first one after it. For the cursor at 265
      // the wait is 2: 265 still shows the old phase and 266 the new one.
      ASSERT_TRUE(same(before, Blink::At(now + wait - 2), turning)) << now;
      ASSERT_FALSE(same(before, Blink::At(now + wait - 1), turning)) << now;
    }
  }
  // With nothing turning, the limit comes back unchanged.
  EXPECT_EQ(Blink::UntilTurn(77, {}, 250), 250u);
}

}  // namespace
