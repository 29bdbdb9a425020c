// SPDX-License-Identifier: MIT
// The window's pointer mapping: where the picture sits at each window size, in sharp and in
// integer scaling of both screens, and window positions to driver coordinates and back, so
// that a fault there fails in milliseconds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/screen/picture_area.h"

namespace {

using Platform::PictureArea::Area;
using Platform::PictureArea::FromDriver;
using Platform::PictureArea::ToDriver;
constexpr auto PictureArea = Platform::PictureArea::Find;

using Platform::Scaler::Scale;

struct WindowCase {
  int w, h;
  // The picture's rectangle expected in that window: sharp (both screens), and integer for
  // mode 13h (320x200) and for the text screen (720x400).
  Area sharp, integerGraphics, integerText;
};
const WindowCase kWindows[] = {
    {640, 480, {0, 0, 640, 480}, {0, 40, 640, 400}, {0, 0, 640, 480}},  // text: no 1x1 fits, sharp
    {800, 600, {0, 0, 800, 600}, {80, 100, 640, 400}, {40, 100, 720, 400}},
    {960, 720, {0, 0, 960, 720}, {0, 60, 960, 600}, {120, 160, 720, 400}},
    {961, 720, {0, 0, 960, 720}, {0, 60, 960, 600}, {120, 160, 720, 400}},
    {1000, 750, {0, 0, 1000, 750}, {20, 75, 960, 600}, {140, 175, 720, 400}},
    {1920, 1080, {240, 0, 1440, 1080}, {320, 40, 1280, 1000}, {240, 140, 1440, 800}},  // 4x5; text 2x2
    {1280, 1024, {0, 32, 1280, 960}, {0, 12, 1280, 1000}, {280, 312, 720, 400}},
    {1024, 1000, {0, 116, 1024, 768}, {32, 200, 960, 600}, {152, 300, 720, 400}},
};

std::string Name(const WindowCase& c) { return std::to_string(c.w) + "x" + std::to_string(c.h); }

// The picture rectangles a window can show: sharp, integer 320x200, integer 720x400.
struct Shown {
  std::string name;
  Area area;
};
std::vector<Shown> Areas(const WindowCase& c) {
  return {{Name(c) + " sharp", PictureArea(c.w, c.h, Scale::kSharp, 320, 200)},
          {Name(c) + " integer 320x200", PictureArea(c.w, c.h, Scale::kInteger, 320, 200)},
          {Name(c) + " integer 720x400", PictureArea(c.w, c.h, Scale::kInteger, 720, 400)}};
}

void ExpectArea(const Area& got, const Area& want, const std::string& what) {
  EXPECT_EQ(got.x, want.x) << what;
  EXPECT_EQ(got.y, want.y) << what;
  EXPECT_EQ(got.w, want.w) << what;
  EXPECT_EQ(got.h, want.h) << what;
}

TEST(PictureArea, SharpIsTheLargestCentredFourThreeRectangleForBothScreens) {
  for (const auto& c : kWindows) {
    ExpectArea(PictureArea(c.w, c.h, Scale::kSharp, 320, 200), c.sharp, Name(c) + " 320x200");
    ExpectArea(PictureArea(c.w, c.h, Scale::kSharp, 720, 400), c.sharp, Name(c) + " 720x400");
  }
}

TEST(PictureArea, IntegerIsTheLargestCentredBlockOfWholePixels) {
  for (const auto& c : kWindows) {
    ExpectArea(PictureArea(c.w, c.h, Scale::kInteger, 320, 200), c.integerGraphics, Name(c) + " 320x200");
    ExpectArea(PictureArea(c.w, c.h, Scale::kInteger, 720, 400), c.integerText, Name(c) + " 720x400");
  }
}

TEST(PictureArea, EveryDriverPointComesBackThroughTheWindow) {
  for (const auto& c : kWindows) {
    for (const auto& [name, a] : Areas(c)) {
      for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 640; ++x) {
          int wx = 0, wy = 0, dx = -1, dy = -1;
          FromDriver(a, x, y, wx, wy);
          ASSERT_GE(wx, a.x) << name;
          ASSERT_LT(wx, a.x + a.w) << name;
          ASSERT_GE(wy, a.y) << name;
          ASSERT_LT(wy, a.y + a.h) << name;
          ToDriver(a, wx, wy, dx, dy);
          ASSERT_EQ(dx, x) << name << " driver " << x << "," << y;
          ASSERT_EQ(dy, y) << name << " driver " << x << "," << y;
        }
      }
    }
  }
}

TEST(PictureArea, EveryWindowPixelMapsToAPointThatMapsBackToItself) {
  for (const auto& c : kWindows) {
    for (const auto& [name, a] : Areas(c)) {
      // The whole window and a margin around it: outside the picture the pointer clamps to
      // the nearest edge.
      for (int wy = -3; wy < c.h + 3; ++wy) {
        for (int wx = -3; wx < c.w + 3; ++wx) {
          int x = -1, y = -1;
          ToDriver(a, wx, wy, x, y);
          ASSERT_GE(x, 0);
          ASSERT_LE(x, 639);
          ASSERT_GE(y, 0);
          ASSERT_LE(y, 199);
          int bx = 0, by = 0, x2 = -1, y2 = -1;
          FromDriver(a, x, y, bx, by);
          ToDriver(a, bx, by, x2, y2);
          ASSERT_EQ(x2, x) << name << " window " << wx << "," << wy;
          ASSERT_EQ(y2, y) << name << " window " << wx << "," << wy;
        }
      }
    }
  }
}

TEST(PictureArea, TheEdgesOfThePictureAreTheEdgesOfTheDriverRange) {
  for (const auto& c : kWindows) {
    for (const auto& [name, a] : Areas(c)) {
      const int right = a.x + a.w - 1, bottom = a.y + a.h - 1;
      struct Edge { int wx, wy, x, y; } const edges[] = {
          {a.x, a.y, 0, 0},          {right, bottom, 639, 199}, {a.x - 50, a.y - 50, 0, 0},
          {right + 50, bottom + 50, 639, 199}, {a.x + 1, a.y + 1, 640 / a.w, 200 / a.h},
      };
      for (const auto& e : edges) {
        int x = -1, y = -1;
        ToDriver(a, e.wx, e.wy, x, y);
        EXPECT_EQ(x, e.x) << name << " window " << e.wx << "," << e.wy;
        EXPECT_EQ(y, e.y) << name << " window " << e.wx << "," << e.wy;
      }
    }
  }
}

}  // namespace
