// SPDX-License-Identifier: MIT
// tests/scaler_test.cpp — the screen scaled into windows of several sizes: in sharp scaling
// every screen pixel takes the same room (within one window pixel) and a boundary blends at
// most one window pixel of its two neighbours; in integer scaling every screen pixel is an
// exact block; outside the picture nothing is drawn; a part drawn alone gives the same
// pixels as the whole screen drawn at once, and redrawn over the window leaves none stale.
#include "platform/screen/scaler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace {

using Platform::Scaler::PictureRect;
using Platform::Scaler::Rect;
using Platform::Scaler::Scale;
using Platform::Scaler::Scaler;

struct Size {
  int w, h;
};
const Size kScreens[] = {{320, 200}, {720, 400}};
const Size kWindows[] = {{640, 480}, {720, 540}, {701, 533}, {960, 720}, {1024, 768}, {1280, 1024}, {1920, 1080}};

std::string Name(const Size& screen, const Size& window) {
  return std::to_string(screen.w) + "x" + std::to_string(screen.h) + " in " + std::to_string(window.w) + "x" +
         std::to_string(window.h);
}

constexpr std::uint32_t kBorder = 0xFF123456;  // what the window held before the draw
// Three primaries in turn: a window pixel that blends two neighbours holds two of them,
// and which two tells the boundary.
constexpr std::uint32_t kCycle[3] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};

std::vector<std::uint32_t> Stripes(const Size& s, bool across) {
  std::vector<std::uint32_t> p(static_cast<std::size_t>(s.w * s.h));
  for (int y = 0; y < s.h; ++y) {
    for (int x = 0; x < s.w; ++x) p[static_cast<std::size_t>(y * s.w + x)] = kCycle[(across ? x : y) % 3];
  }
  return p;
}

std::vector<std::uint32_t> Drawn(Scaler& scaler, const std::vector<std::uint32_t>& screen, const Size& s,
                                 const Size& window) {
  std::vector<std::uint32_t> out(static_cast<std::size_t>(window.w * window.h), kBorder);
  scaler.Draw(screen, {0, 0, s.w, s.h}, out, window.w);
  return out;
}

// Nearest-pixel scaling gives a screen pixel whole window pixels only (at 960x720 rows 3 or
// 4 window pixels tall, 0.6 or 0.4 off their 3.6): it misses this.
constexpr double kRoomTolerance = 0.4;

// Reads one line of window pixels back as screen pixels: each must show one screen pixel,
// or blend two neighbours, in order, skipping none, no boundary blended over two window
// pixels. Then every screen pixel must have the same room (its share of the window pixels
// it shows in) within kRoomTolerance, and as many unblended window pixels within one.
void CheckLine(const std::vector<std::uint32_t>& line, int screenSize, const std::string& what) {
  std::vector<double> room(static_cast<std::size_t>(screenSize), 0);
  std::vector<int> pure(static_cast<std::size_t>(screenSize), 0);
  int at = 0;  // the screen pixel shown last (after a blend: its upper one)
  for (std::size_t o = 0; o < line.size(); ++o) {
    const std::uint32_t p = line[o];
    const int c[3] = {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF)};
    // The screen pixels at, at + 1 and at + 2 are in channels (at + i) % 3.
    int lit[3], count = 0;
    for (int i = 0; i < 3; ++i) {
      if (c[(at + i) % 3] != 0) lit[count++] = i;
    }
    ASSERT_GE(count, 1) << what << " window pixel " << o << " is black";
    ASSERT_LE(count, 2) << what << " window pixel " << o << " mixes three screen pixels";
    if (count == 1) {
      ASSERT_LE(lit[0], 1) << what << " window pixel " << o << " skips screen pixel " << at + 1;
      at += lit[0];
      ASSERT_LT(at, screenSize) << what;
      room[static_cast<std::size_t>(at)] += c[at % 3] / 255.0;
      if (c[at % 3] == 255) ++pure[static_cast<std::size_t>(at)];
      continue;
    }
    // Lit 0 and 1: the boundary after `at`; 1 and 2: the next one; 0 and 2: the boundary
    // before `at`, blended a second time.
    ASSERT_FALSE(lit[0] == 0 && lit[1] == 2) << what << " the boundary before screen pixel " << at
                                             << " blends two window pixels (" << o << ")";
    const int lower = at + lit[0];
    ASSERT_LT(lower + 1, screenSize) << what << " window pixel " << o;
    ASSERT_GE(c[lower % 3] + c[(lower + 1) % 3], 250) << what << " window pixel " << o << " is too dark";
    room[static_cast<std::size_t>(lower)] += c[lower % 3] / 255.0;
    room[static_cast<std::size_t>(lower + 1)] += c[(lower + 1) % 3] / 255.0;
    at = lower + 1;
  }
  ASSERT_EQ(at, screenSize - 1) << what << " ends before the last screen pixel";
  const double each = static_cast<double>(line.size()) / screenSize;
  int fewest = pure[0], most = pure[0];
  for (int s = 0; s < screenSize; ++s) {
    EXPECT_NEAR(room[static_cast<std::size_t>(s)], each, kRoomTolerance) << what << " screen pixel " << s;
    fewest = std::min(fewest, pure[static_cast<std::size_t>(s)]);
    most = std::max(most, pure[static_cast<std::size_t>(s)]);
  }
  EXPECT_LE(most - fewest, 1) << what << ": screen pixels of unequal size";
}

TEST(Scaler, SharpGivesEveryScreenPixelTheSameRoomAndBlendsEachBoundaryOnce) {
  for (const Size& s : kScreens) {
    for (const Size& window : kWindows) {
      Scaler scaler;
      scaler.Set(Scale::kSharp, s.w, s.h, window.w, window.h);
      const Rect pic = scaler.Picture();
      if (pic.w < s.w || pic.h < s.h) continue;  // the text screen shrunk into a small window
      const std::string name = Name(s, window);
      const auto across = Drawn(scaler, Stripes(s, true), s, window);
      const auto down = Drawn(scaler, Stripes(s, false), s, window);
      for (int row : {pic.y, pic.y + pic.h / 2, pic.y + pic.h - 1}) {
        const auto first = across.begin() + row * window.w + pic.x;
        CheckLine(std::vector<std::uint32_t>(first, first + pic.w), s.w, name + " row " + std::to_string(row));
      }
      for (int column : {pic.x, pic.x + pic.w / 2, pic.x + pic.w - 1}) {
        std::vector<std::uint32_t> line;
        for (int y = pic.y; y < pic.y + pic.h; ++y) line.push_back(down[static_cast<std::size_t>(y * window.w + column)]);
        CheckLine(line, s.h, name + " column " + std::to_string(column));
      }
    }
  }
}

std::uint32_t Unique(int x, int y) { return 0xFF000000u | static_cast<std::uint32_t>(x) << 12 | static_cast<std::uint32_t>(y); }

TEST(Scaler, IntegerDrawsEveryScreenPixelAsAnExactBlockAndNothingAround) {
  for (const Size& s : kScreens) {
    std::vector<std::uint32_t> screen(static_cast<std::size_t>(s.w * s.h));
    for (int y = 0; y < s.h; ++y) {
      for (int x = 0; x < s.w; ++x) screen[static_cast<std::size_t>(y * s.w + x)] = Unique(x, y);
    }
    for (const Size& window : kWindows) {
      Scaler scaler;
      scaler.Set(Scale::kInteger, s.w, s.h, window.w, window.h);
      const Rect pic = scaler.Picture();
      if (pic.w % s.w != 0 || pic.h % s.h != 0) continue;  // no whole factor fits: sharp
      const int k = pic.w / s.w, m = pic.h / s.h;
      const auto out = Drawn(scaler, screen, s, window);
      for (int y = 0; y < window.h; ++y) {
        for (int x = 0; x < window.w; ++x) {
          const bool inside = x >= pic.x && x < pic.x + pic.w && y >= pic.y && y < pic.y + pic.h;
          const std::uint32_t want = inside ? Unique((x - pic.x) / k, (y - pic.y) / m) : kBorder;
          ASSERT_EQ(out[static_cast<std::size_t>(y * window.w + x)], want) << Name(s, window) << " at " << x << "," << y;
        }
      }
    }
  }
}

TEST(Scaler, APartDrawnAloneMatchesTheWholeDrawnAtOnce) {
  const Rect parts[] = {{0, 0, 16, 8}, {144, 96, 32, 16}, {304, 192, 16, 8}, {1, 1, 1, 1}, {100, 0, 1, 200}};
  for (Scale scale : {Scale::kSharp, Scale::kInteger}) {
    for (const Size& window : kWindows) {
      const Size s{320, 200};
      std::vector<std::uint32_t> screen(static_cast<std::size_t>(s.w * s.h));
      for (std::size_t i = 0; i < screen.size(); ++i) screen[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 2654435761u >> 8);
      Scaler scaler;
      scaler.Set(scale, s.w, s.h, window.w, window.h);
      const auto whole = Drawn(scaler, screen, s, window);
      for (const Rect& part : parts) {
        std::vector<std::uint32_t> alone(whole.size(), kBorder);
        const Rect r = scaler.Draw(screen, part, alone, window.w);
        for (int y = 0; y < window.h; ++y) {
          for (int x = 0; x < window.w; ++x) {
            const std::size_t i = static_cast<std::size_t>(y * window.w + x);
            const bool inR = x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
            if (inR) {
              ASSERT_EQ(alone[i], whole[i]) << Name(s, window) << " part at " << part.x << "," << part.y;
            } else {
              ASSERT_EQ(alone[i], kBorder) << Name(s, window) << " drawn outside the rectangle it returned";
            }
          }
        }
      }
    }
  }
}

// What a host does: the window shows the whole screen, one screen pixel changes, and only
// the window pixels Draw gives for that pixel are drawn again; the window must then be the
// whole new screen drawn at once, the window pixels that blend the pixel with a neighbour
// too. Each pass changes every third pixel each way (far enough apart that no redraw
// covers another's pixels), and nine passes change every pixel once.
TEST(Scaler, RedrawingAChangedPixelOverTheWindowGivesTheWholeNewScreen) {
  for (Scale scale : {Scale::kSharp, Scale::kInteger}) {
    for (const Size& s : kScreens) {
      for (const Size& window : kWindows) {
        std::vector<std::uint32_t> screen(static_cast<std::size_t>(s.w * s.h));
        for (std::size_t i = 0; i < screen.size(); ++i) screen[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 2654435761u >> 8);
        Scaler scaler;
        scaler.Set(scale, s.w, s.h, window.w, window.h);
        std::vector<std::uint32_t> shown = Drawn(scaler, screen, s, window);
        for (int pass = 0; pass < 9; ++pass) {
          for (int y = pass / 3; y < s.h; y += 3) {
            for (int x = pass % 3; x < s.w; x += 3) {
              screen[static_cast<std::size_t>(y * s.w + x)] ^= 0x808080u;  // every channel 128 off
              scaler.Draw(screen, {x, y, 1, 1}, shown, window.w);
            }
          }
          const std::vector<std::uint32_t> whole = Drawn(scaler, screen, s, window);
          int stale = 0, firstX = -1, firstY = -1;
          for (std::size_t i = 0; i < whole.size(); ++i) {
            if (shown[i] == whole[i]) continue;
            if (stale++ == 0) {
              firstX = static_cast<int>(i) % window.w;
              firstY = static_cast<int>(i) / window.w;
            }
          }
          ASSERT_EQ(stale, 0) << Name(s, window) << (scale == Scale::kSharp ? " sharp" : " integer") << ", pass " << pass
                              << ": stale window pixels, the first at " << firstX << "," << firstY;
        }
      }
    }
  }
}

TEST(Scaler, RefusesBuffersSmallerThanTheirSizesSay) {
  Scaler scaler;
  scaler.Set(Scale::kSharp, 320, 200, 960, 720);
  std::vector<std::uint32_t> screen(320 * 200, 0xFFFFFFFF);
  std::vector<std::uint32_t> window(960 * 720 - 1, 0);
  EXPECT_EQ(scaler.Draw(screen, {0, 0, 320, 200}, window, 960).w, 0);
  window.resize(960 * 720);
  EXPECT_EQ(scaler.Draw(std::span(screen).first(1000), {0, 0, 320, 200}, window, 960).w, 0);
  EXPECT_EQ(scaler.Draw(screen, {0, 0, 320, 200}, window, 959).w, 0);
  EXPECT_EQ(scaler.Draw(screen, {400, 0, 10, 10}, window, 960).w, 0);
  EXPECT_GT(scaler.Draw(screen, {-5, -5, 10, 10}, window, 960).w, 0);
}

}  // namespace
