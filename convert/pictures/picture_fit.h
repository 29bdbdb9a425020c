// SPDX-License-Identifier: MIT
// convert/pictures/picture_fit.h — how a picture of any size fills a frame: the 320x200 of a CEL,
// which source pixel each frame pixel shows, or none (the padding, colour 0); or the picture
// at its own size, every pixel where it is.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/fit_names.h"

namespace Convert {

// How a picture fills the frame, and the names --fit takes (one table in the PC model's
// files, which the hosts' start options read too).
using Platform::Fit;
using Platform::FitNameList;
using Platform::ParseFit;

struct FrameMap {
  static constexpr std::int64_t kPadding = -1;
  int width = 0, height = 0;  // the frame's size
  // Per frame pixel, row by row: y * width + x, or kPadding. Empty where the frame is the
  // picture itself, each pixel showing its own.
  std::vector<std::int64_t> source;
  int shownWidth = 0, shownHeight = 0;  // the picture's size in the frame, after scaling
  bool padded = false;                  // some frame pixel shows no source pixel

  std::size_t Pixels() const { return static_cast<std::size_t>(width) * static_cast<std::size_t>(height); }
  // Whether frame pixel `p` shows a pixel of the picture.
  bool Shows(std::size_t p) const { return source.empty() || source[p] != kPadding; }
};

// The 320x200 frame of a CEL, filled as `fit` says.
FrameMap FitToFrame(int width, int height, Fit fit);

// The picture at its own size as the frame (no table: a 64-megapixel picture would need
// 512 MB of one).
FrameMap WholePicture(int width, int height);

}  // namespace Convert
