// SPDX-License-Identifier: MIT
// convert/fonts/pixel_outlines.h — a grid of lit pixels as TrueType contours: each 4-connected
// region of lit pixels one outer contour (clockwise), each hole in it one contour
// (counter-clockwise), corners only, in font units with y up.
#pragma once
#include <functional>
#include <vector>

namespace Convert {

struct OutlinePoint {
  int x = 0, y = 0;
  bool operator==(const OutlinePoint&) const = default;
};
using Contour = std::vector<OutlinePoint>;

// The pixels of a `width` x `height` grid (column 0 at the left, row 0 at the top) for which
// `lit(column, row)` holds, each a square of `unit` x `unit` font units (3 or more), the
// grid's bottom-left corner at `origin`. Where two lit pixels touch only at a corner, the
// lower of the two gives up a 1 x 1 square at that corner, so that no contour touches itself
// or another: the area of the contours is the lit pixels' area less one square unit for
// each such corner.
std::vector<Contour> PixelOutlines(int width, int height, int unit, const std::function<bool(int, int)>& lit,
                                   OutlinePoint origin = {});

}  // namespace Convert
