// SPDX-License-Identifier: MIT
// platform/screen/scaler.h — the screen's pixels scaled to a window as a 4:3 monitor shows
// them, by precomputed tables: "sharp" (every screen pixel the same size, its edges at most
// one blended window pixel wide) or "integer" (every screen pixel an exact block).
#pragma once
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace Platform::Scaler {

enum class Scale { kSharp, kInteger };
// "sharp" or "integer"; false for any other name.
bool ScaleNamed(std::string_view name, Scale& scale);

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};

// Where a screen of screenW x screenH pixels is shown in a window of windowW x windowH.
// Sharp: the largest 4:3 rectangle, centred. Integer: each pixel a block of k x m window
// pixels, the largest that fits whose m/k is within 0.1 of the pixel's shape on a 4:3
// monitor (1.2 for 320x200, 1.35 for 720x400), else the largest k x k, centred; a window
// too small for one pixel a pixel gets the sharp rectangle.
Rect PictureRect(Scale scale, int screenW, int screenH, int windowW, int windowH);

class Scaler {
 public:
  // Builds the tables for a screen of screenW x screenH in a window of windowW x windowH.
  void Set(Scale scale, int screenW, int screenH, int windowW, int windowH);
  bool Matches(Scale scale, int screenW, int screenH, int windowW, int windowH) const;
  const Rect& Picture() const { return picture_; }

  // Draws the window pixels that show `part` of `screen` (0xAARRGGBB, screenW a row) into
  // `window` (windowW x windowH, `pitch` pixels a row); returns the window rectangle drawn,
  // empty when `part` lies outside the screen or a buffer is smaller than its size says.
  Rect Draw(std::span<const std::uint32_t> screen, Rect part, std::span<std::uint32_t> window, int pitch);

 private:
  // One window coordinate: the screen coordinate it shows, blended with the next one by
  // `weight` 256ths (0: that pixel alone).
  struct Tap {
    int source = 0;
    int weight = 0;
  };
  struct Axis {
    std::vector<Tap> taps;       // one a window pixel of the picture
    std::vector<int> first;      // one a screen pixel: the first and last window pixel
    std::vector<int> last;       // that show any of it
    void Build(bool sharp, int screenSize, int pictureSize);
  };
  // The screen row `row` scaled across the window pixels [from, to) of the picture.
  const std::uint32_t* ScaledRow(const std::uint32_t* screen, int row, int from, int to);

  Scale scale_ = Scale::kSharp;
  int screenW_ = 0, screenH_ = 0, windowW_ = 0, windowH_ = 0;
  Rect picture_;
  Axis across_, down_;
  // The last two screen rows scaled across, as a row of the picture's width each.
  std::vector<std::uint32_t> rows_[2];
  int rowOf_[2] = {-1, -1};
};

}  // namespace Platform::Scaler
