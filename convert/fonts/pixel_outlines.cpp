// SPDX-License-Identifier: MIT
// convert/fonts/pixel_outlines.cpp — tracing the edges between lit and unlit pixels into contours.
#include "convert/fonts/pixel_outlines.h"

#include <array>
#include <cstddef>

namespace Convert {

namespace {

// One side of a lit pixel that borders an unlit one (or the grid's edge), directed so that
// the pixel lies on its right: up its left side, right along its top, down its right side,
// left along its bottom. That makes outer contours clockwise and holes counter-clockwise.
struct Edge {
  int x, y;    // where it starts, in pixels, y up
  int dx, dy;  // one step along it
  int pixelY;  // the row (y up) of the pixel it belongs to
  bool used;
};

}  // namespace

std::vector<Contour> PixelOutlines(int width, int height, int unit, const std::function<bool(int, int)>& lit,
                                   OutlinePoint origin) {
  if (width <= 0 || height <= 0) return {};
  // Pixels counted with y up: (px, py) is column px, row height - 1 - py.
  const auto on = [&](int px, int py) {
    return px >= 0 && py >= 0 && px < width && py < height && lit(px, height - 1 - py);
  };
  const auto size = [](int n) { return static_cast<std::size_t>(n); };
  const auto vertex = [&](int x, int y) { return size(y) * size(width + 1) + size(x); };

  std::vector<Edge> edges;
  // The edges leaving each corner of the grid: one, or two where lit pixels meet only at
  // that corner.
  std::vector<std::array<int, 2>> leaving(size(width + 1) * size(height + 1), {-1, -1});
  const auto add = [&](int x, int y, int dx, int dy, int pixelY) {
    auto& slots = leaving[vertex(x, y)];
    slots[slots[0] < 0 ? 0 : 1] = static_cast<int>(edges.size());
    edges.push_back({x, y, dx, dy, pixelY, false});
  };
  for (int py = 0; py < height; ++py) {
    for (int px = 0; px < width; ++px) {
      if (!on(px, py)) continue;
      if (!on(px - 1, py)) add(px, py, 0, 1, py);
      if (!on(px, py + 1)) add(px, py + 1, 1, 0, py);
      if (!on(px + 1, py)) add(px + 1, py + 1, 0, -1, py);
      if (!on(px, py - 1)) add(px + 1, py, -1, 0, py);
    }
  }

  std::vector<Contour> contours;
  for (std::size_t start = 0; start < edges.size(); ++start) {
    if (edges[start].used) continue;
    Contour contour;
    std::size_t current = start;
    do {
      Edge& in = edges[current];
      in.used = true;
      const int x = in.x + in.dx, y = in.y + in.dy;
      const auto& slots = leaving[vertex(x, y)];
      const bool corner = slots[1] >= 0;
      // At a corner where two pixels meet, each pixel's boundary turns back into itself, so
      // that regions stay 4-connected.
      std::size_t next = static_cast<std::size_t>(slots[0]);
      if (corner && edges[next].pixelY != in.pixelY) next = static_cast<std::size_t>(slots[1]);
      const Edge& out = edges[next];
      const OutlinePoint at{origin.x + x * unit, origin.y + y * unit};
      if (corner && in.pixelY == y - 1) {
        // The lower pixel steps around a 1 x 1 square at the shared corner.
        contour.push_back({at.x - in.dx, at.y - in.dy});
        contour.push_back({at.x - in.dx + out.dx, at.y - in.dy + out.dy});
        contour.push_back({at.x + out.dx, at.y + out.dy});
      } else if (in.dx != out.dx || in.dy != out.dy) {
        contour.push_back(at);
      }
      current = next;
    } while (current != start);
    contours.push_back(std::move(contour));
  }
  return contours;
}

}  // namespace Convert
