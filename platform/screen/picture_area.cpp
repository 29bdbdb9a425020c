// SPDX-License-Identifier: MIT
// platform/screen/picture_area.cpp — the picture's rectangle and the pointer mapping.
#include "platform/screen/picture_area.h"

#include <algorithm>

#include "platform/core/mouse_driver.h"

namespace Platform::PictureArea {
namespace {

namespace MouseDriver = Platform::MouseDriver;

constexpr int kDriverWidth = MouseDriver::kMaxX + 1;
constexpr int kDriverHeight = MouseDriver::kMaxY + 1;

// Rounds up only for a of zero or more and b above zero; FromDriver clamps its positions first, so
// a is never negative.
int CeilDiv(long long a, long long b) { return static_cast<int>((a + b - 1) / b); }

}  // namespace

Area Find(int width, int height, Platform::Scaler::Scale scale, int screenW, int screenH) {
  const Platform::Scaler::Rect r = Platform::Scaler::PictureRect(scale, screenW, screenH, width, height);
  // A side of at least 1 keeps ToDriver's divisor above zero and its clamp bounds in order.
  return {r.x, r.y, std::max(r.w, 1), std::max(r.h, 1)};
}

void ToDriver(const Area& area, int wx, int wy, int& x, int& y) {
  // Stopping at the last pixel, w - 1, keeps the scaled result below kDriverWidth; long long gives
  // the product room.
  const long long dx = std::clamp(wx - area.x, 0, area.w - 1);
  const long long dy = std::clamp(wy - area.y, 0, area.h - 1);
  x = std::clamp(static_cast<int>(dx * kDriverWidth / area.w), 0, MouseDriver::kMaxX);
  y = std::clamp(static_cast<int>(dy * kDriverHeight / area.h), 0, MouseDriver::kMaxY);
}

void FromDriver(const Area& area, int x, int y, int& wx, int& wy) {
  // The window pixels that map to x run from the first to the last; take the middle one.
  auto middle = [](int v, int span, int units) {
    // ToDriver rounds down, so the first pixel giving v is v * span / units rounded up: with span
    // 960 and units 640, v = 1 gives pixel 2.
    const int first = CeilDiv(static_cast<long long>(v) * span, units);
    // In a picture narrower than the driver's range some positions have no pixel, and last would
    // fall before first.
    const int last = std::max(first, CeilDiv(static_cast<long long>(v + 1) * span, units) - 1);
    // With span 320 and units 640, v = 639 gives first = 320, one past the edge, hence the limit.
    return std::min((first + last) / 2, span - 1);
  };
  wx = area.x + middle(std::clamp(x, 0, MouseDriver::kMaxX), area.w, kDriverWidth);
  wy = area.y + middle(std::clamp(y, 0, MouseDriver::kMaxY), area.h, kDriverHeight);
}

}  // namespace Platform::PictureArea
