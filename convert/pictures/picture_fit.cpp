// SPDX-License-Identifier: MIT
// convert/pictures/picture_fit.cpp — padding, cropping and scaling into the 320x200 frame, or none.
#include "convert/pictures/picture_fit.h"

#include <algorithm>

#include "convert/pictures/cel_file.h"

namespace Convert {

namespace {

// The scaled size of a w x h picture that fills the frame in one direction at least.
void ScaledSize(std::int64_t w, std::int64_t h, std::int64_t& outW, std::int64_t& outH) {
  if (w * kCelHeight >= h * kCelWidth) {
    outW = kCelWidth;
    outH = (2 * h * kCelWidth + w) / (2 * w);  // h * 320 / w, rounded
  } else {
    outH = kCelHeight;
    outW = (2 * w * kCelHeight + h) / (2 * h);
  }
  outW = std::clamp<std::int64_t>(outW, 1, kCelWidth);
  outH = std::clamp<std::int64_t>(outH, 1, kCelHeight);
}

}  // namespace

FrameMap FitToFrame(int width, int height, Fit fit) {
  const std::int64_t w = std::max(width, 1), h = std::max(height, 1);
  std::int64_t shownW = w, shownH = h;
  if (fit == Fit::Scale) ScaledSize(w, h, shownW, shownH);
  // The frame position of the shown picture's top left corner; negative where it is cut.
  std::int64_t left = 0, top = 0;
  if (fit != Fit::Pad) {
    left = shownW <= kCelWidth ? (kCelWidth - shownW) / 2 : -((shownW - kCelWidth) / 2);
    top = shownH <= kCelHeight ? (kCelHeight - shownH) / 2 : -((shownH - kCelHeight) / 2);
  }

  FrameMap map;
  map.width = kCelWidth;
  map.height = kCelHeight;
  map.source.assign(kCelPixels, FrameMap::kPadding);
  map.shownWidth = static_cast<int>(std::min<std::int64_t>(shownW, kCelWidth));
  map.shownHeight = static_cast<int>(std::min<std::int64_t>(shownH, kCelHeight));
  for (std::int64_t y = 0; y < kCelHeight; ++y) {
    const std::int64_t shownY = y - top;
    for (std::int64_t x = 0; x < kCelWidth; ++x) {
      const std::int64_t shownX = x - left;
      std::int64_t& to = map.source[static_cast<std::size_t>(y * kCelWidth + x)];
      if (shownX < 0 || shownX >= shownW || shownY < 0 || shownY >= shownH) {
        map.padded = true;
        continue;
      }
      // Nearest neighbour: the source pixel under the centre of the shown one.
      const std::int64_t sx = (2 * shownX + 1) * w / (2 * shownW);
      const std::int64_t sy = (2 * shownY + 1) * h / (2 * shownH);
      to = sy * w + sx;
    }
  }
  return map;
}

FrameMap WholePicture(int width, int height) {
  FrameMap map;
  map.width = map.shownWidth = width;
  map.height = map.shownHeight = height;
  return map;
}

}  // namespace Convert
