// SPDX-License-Identifier: MIT
// convert/picture_fit.h — how a picture of any size fills the 320x200 frame of a CEL: which
// source pixel each frame pixel shows, or none (the padding, colour 0).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace Convert {

enum class Fit {
  Pad,    // at the top left, as it is; what exceeds the frame is cut off
  Crop,   // centred, as it is; what exceeds is cut off evenly on both sides
  Scale,  // scaled (nearest neighbour) to fit the frame, aspect kept, centred
};

struct FrameMap {
  static constexpr std::int64_t kPadding = -1;
  std::vector<std::int64_t> source;  // per frame pixel, row by row: y * width + x, or kPadding
  int shownWidth = 0, shownHeight = 0;  // the picture's size in the frame, after scaling
  bool padded = false;                  // some frame pixel shows no source pixel
};

FrameMap FitToFrame(int width, int height, Fit fit);

// "pad", "crop", "scale"; false for anything else.
bool ParseFit(const std::string& name, Fit& fit);

}  // namespace Convert
