// SPDX-License-Identifier: MIT
// The window's pointer mapping: where the 4:3 picture sits at each window size, and window
// positions to driver coordinates and back, so that a fault there fails in milliseconds.
#include <gtest/gtest.h>

#include <string>

#include "platform/sdl/picture_area.h"

namespace {

using SdlHost::Area;
using SdlHost::FromDriver;
using SdlHost::PictureArea;
using SdlHost::ToDriver;

struct WindowCase {
  int w, h;
  Area area;  // the picture's rectangle expected in that window
};
const WindowCase kWindows[] = {
    {640, 480, {0, 0, 640, 480}},      {800, 600, {0, 0, 800, 600}},     {960, 720, {0, 0, 960, 720}},
    {961, 720, {0, 0, 960, 720}},      {1000, 750, {0, 0, 1000, 750}},   {1920, 1080, {240, 0, 1440, 1080}},
    {1024, 1000, {0, 116, 1024, 768}},
};

std::string Name(const WindowCase& c) { return std::to_string(c.w) + "x" + std::to_string(c.h); }

TEST(PictureArea, IsTheLargestCentredFourThreeRectangle) {
  for (const auto& c : kWindows) {
    const Area a = PictureArea(c.w, c.h);
    EXPECT_EQ(a.x, c.area.x) << Name(c);
    EXPECT_EQ(a.y, c.area.y) << Name(c);
    EXPECT_EQ(a.w, c.area.w) << Name(c);
    EXPECT_EQ(a.h, c.area.h) << Name(c);
  }
}

TEST(PictureArea, EveryDriverPointComesBackThroughTheWindow) {
  for (const auto& c : kWindows) {
    const Area a = PictureArea(c.w, c.h);
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 640; ++x) {
        int wx = 0, wy = 0, dx = -1, dy = -1;
        FromDriver(a, x, y, wx, wy);
        ASSERT_GE(wx, a.x) << Name(c);
        ASSERT_LT(wx, a.x + a.w) << Name(c);
        ASSERT_GE(wy, a.y) << Name(c);
        ASSERT_LT(wy, a.y + a.h) << Name(c);
        ToDriver(a, wx, wy, dx, dy);
        ASSERT_EQ(dx, x) << Name(c) << " driver " << x << "," << y;
        ASSERT_EQ(dy, y) << Name(c) << " driver " << x << "," << y;
      }
    }
  }
}

TEST(PictureArea, EveryWindowPixelMapsToAPointThatMapsBackToItself) {
  for (const auto& c : kWindows) {
    const Area a = PictureArea(c.w, c.h);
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
        ASSERT_EQ(x2, x) << Name(c) << " window " << wx << "," << wy;
        ASSERT_EQ(y2, y) << Name(c) << " window " << wx << "," << wy;
      }
    }
  }
}

TEST(PictureArea, TheEdgesOfThePictureAreTheEdgesOfTheDriverRange) {
  for (const auto& c : kWindows) {
    const Area a = PictureArea(c.w, c.h);
    const int right = a.x + a.w - 1, bottom = a.y + a.h - 1;
    struct Edge { int wx, wy, x, y; } const edges[] = {
        {a.x, a.y, 0, 0},          {right, bottom, 639, 199}, {a.x - 50, a.y - 50, 0, 0},
        {right + 50, bottom + 50, 639, 199}, {a.x + 1, a.y + 1, 640 / a.w, 200 / a.h},
    };
    for (const auto& e : edges) {
      int x = -1, y = -1;
      ToDriver(a, e.wx, e.wy, x, y);
      EXPECT_EQ(x, e.x) << Name(c) << " window " << e.wx << "," << e.wy;
      EXPECT_EQ(y, e.y) << Name(c) << " window " << e.wx << "," << e.wy;
    }
  }
}

}  // namespace
