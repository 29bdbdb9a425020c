// SPDX-License-Identifier: MIT
// platform/screen/scaler.cpp — the scaling tables and the drawing through them.
//
// Sharp scaling does what a GPU does with a picture first enlarged by a whole factor with
// nearest-pixel sampling and then filtered linearly down to the window: each window pixel
// either shows one screen pixel or, at a boundary, blends two neighbours. The factor is the
// smallest that makes the enlarged picture at least as large as the window, so the linear
// step shrinks it by less than half and no boundary blends more than one window pixel.
#include "platform/screen/scaler.h"

#include <algorithm>
#include <cstring>

namespace Platform::Scaler {
namespace {

// a blended with b by w 256ths of b.
inline std::uint32_t Blend(std::uint32_t a, std::uint32_t b, std::uint32_t w) {
  const std::uint32_t v = 256 - w;
  const std::uint32_t rb = (((a & 0xFF00FFu) * v + (b & 0xFF00FFu) * w) >> 8) & 0xFF00FFu;
  const std::uint32_t g = (((a & 0x00FF00u) * v + (b & 0x00FF00u) * w) >> 8) & 0x00FF00u;
  return 0xFF000000u | rb | g;
}

Rect FourThree(int windowW, int windowH) {
  Rect r;
  if (static_cast<long long>(windowW) * 3 >= static_cast<long long>(windowH) * 4) {
    r.h = windowH;
    r.w = std::max(windowH * 4 / 3, 1);
  } else {
    r.w = windowW;
    r.h = std::max(windowW * 3 / 4, 1);
  }
  r.x = (windowW - r.w) / 2;
  r.y = (windowH - r.h) / 2;
  return r;
}

}  // namespace

bool ScaleNamed(std::string_view name, Scale& scale) {
  if (name == "sharp") {
    scale = Scale::kSharp;
  } else if (name == "integer") {
    scale = Scale::kInteger;
  } else {
    return false;
  }
  return true;
}

Rect PictureRect(Scale scale, int screenW, int screenH, int windowW, int windowH) {
  screenW = std::max(screenW, 1);
  screenH = std::max(screenH, 1);
  windowW = std::max(windowW, 1);
  windowH = std::max(windowH, 1);
  if (scale == Scale::kInteger) {
    // A pixel of a 4:3 monitor is m/k = (3 W) / (4 H) as tall as wide; within 0.1 of that
    // means |40 H m - 30 W k| <= 4 H k.
    const long long w = screenW, h = screenH;
    int bestK = 0, bestM = 0;
    for (int k = 1; k <= windowW / screenW; ++k) {
      for (int m = 1; m <= windowH / screenH; ++m) {
        const long long off = 40 * h * m - 30 * w * k;
        if ((off < 0 ? -off : off) <= 4 * h * k && k * m > bestK * bestM) {
          bestK = k;
          bestM = m;
        }
      }
    }
    if (bestK == 0) bestK = bestM = std::min(windowW / screenW, windowH / screenH);
    if (bestK > 0) {
      Rect r{0, 0, screenW * bestK, screenH * bestM};
      r.x = (windowW - r.w) / 2;
      r.y = (windowH - r.h) / 2;
      return r;
    }
  }
  return FourThree(windowW, windowH);
}

void Scaler::Axis::Build(bool sharp, int screenSize, int pictureSize) {
  taps.assign(static_cast<std::size_t>(pictureSize), Tap{});
  first.assign(static_cast<std::size_t>(screenSize), pictureSize);
  last.assign(static_cast<std::size_t>(screenSize), -1);
  const long long s = screenSize, d = pictureSize;
  // Sharp: enlarged by `factor` to `big` pixels, then window pixel o samples the enlarged
  // picture at (o + 1/2) big / d - 1/2, between two of its pixels.
  const long long factor = sharp ? std::max<long long>(1, (d + s - 1) / s) : 1;
  const long long big = s * factor;
  for (long long o = 0; o < d; ++o) {
    Tap tap;
    if (!sharp) {
      tap.source = static_cast<int>(o * s / d);
    } else {
      const long long num = std::max<long long>(0, (2 * o + 1) * big - d);
      long long j = num / (2 * d);
      long long weight = ((num % (2 * d)) * 256 + d) / (2 * d);
      if (j >= big - 1) {
        j = big - 1;
        weight = 0;
      }
      const long long here = j / factor, next = (j + 1) / factor;
      tap.source = static_cast<int>(here);
      if (next != here && weight >= 256) {
        tap.source = static_cast<int>(next);
      } else if (next != here) {
        tap.weight = static_cast<int>(weight);
      }
    }
    taps[static_cast<std::size_t>(o)] = tap;
    const int lastSource = tap.weight > 0 ? tap.source + 1 : tap.source;
    for (int src = tap.source; src <= lastSource; ++src) {
      first[static_cast<std::size_t>(src)] = std::min(first[static_cast<std::size_t>(src)], static_cast<int>(o));
      last[static_cast<std::size_t>(src)] = std::max(last[static_cast<std::size_t>(src)], static_cast<int>(o));
    }
  }
}

bool Scaler::Matches(Scale scale, int screenW, int screenH, int windowW, int windowH) const {
  return scale == scale_ && screenW == screenW_ && screenH == screenH_ && windowW == windowW_ && windowH == windowH_;
}

void Scaler::Set(Scale scale, int screenW, int screenH, int windowW, int windowH) {
  scale_ = scale;
  screenW_ = std::max(screenW, 1);
  screenH_ = std::max(screenH, 1);
  windowW_ = std::max(windowW, 1);
  windowH_ = std::max(windowH, 1);
  picture_ = PictureRect(scale, screenW_, screenH_, windowW_, windowH_);
  // The integer rectangle is a whole multiple of the screen; a window too small for it
  // falls back to the sharp one, which the sharp tables then fill.
  const bool whole = picture_.w % screenW_ == 0 && picture_.h % screenH_ == 0 && scale == Scale::kInteger;
  across_.Build(!whole, screenW_, picture_.w);
  down_.Build(!whole, screenH_, picture_.h);
  for (auto& row : rows_) row.assign(static_cast<std::size_t>(picture_.w), 0);
  rowOf_[0] = rowOf_[1] = -1;
}

const std::uint32_t* Scaler::ScaledRow(const std::uint32_t* screen, int row, int from, int to) {
  for (int i = 0; i < 2; ++i) {
    if (rowOf_[i] == row) return rows_[i].data();
  }
  // Rows are asked for in rising order within a Draw: the lower one is done with.
  const int slot = rowOf_[0] <= rowOf_[1] ? 0 : 1;
  rowOf_[slot] = row;
  std::uint32_t* out = rows_[slot].data();
  const std::uint32_t* in = screen + static_cast<std::size_t>(row) * static_cast<std::size_t>(screenW_);
  for (int o = from; o < to; ++o) {
    const Tap& tap = across_.taps[static_cast<std::size_t>(o)];
    out[o] = tap.weight == 0 ? in[tap.source]
                             : Blend(in[tap.source], in[tap.source + 1], static_cast<std::uint32_t>(tap.weight));
  }
  return out;
}

Rect Scaler::Draw(std::span<const std::uint32_t> screen, Rect part, std::span<std::uint32_t> window, int pitch) {
  const int x0 = std::max(part.x, 0), y0 = std::max(part.y, 0);
  const int x1 = std::min(part.x + part.w, screenW_), y1 = std::min(part.y + part.h, screenH_);
  if (x0 >= x1 || y0 >= y1 || pitch < windowW_) return {};
  if (screen.size() < static_cast<std::size_t>(screenW_) * static_cast<std::size_t>(screenH_)) return {};
  if (window.size() < static_cast<std::size_t>(pitch) * static_cast<std::size_t>(windowH_ - 1) +
                          static_cast<std::size_t>(windowW_)) {
    return {};
  }
  int ox0 = picture_.w, ox1 = -1, oy0 = picture_.h, oy1 = -1;
  for (int x = x0; x < x1; ++x) {
    ox0 = std::min(ox0, across_.first[static_cast<std::size_t>(x)]);
    ox1 = std::max(ox1, across_.last[static_cast<std::size_t>(x)]);
  }
  for (int y = y0; y < y1; ++y) {
    oy0 = std::min(oy0, down_.first[static_cast<std::size_t>(y)]);
    oy1 = std::max(oy1, down_.last[static_cast<std::size_t>(y)]);
  }
  if (ox0 > ox1 || oy0 > oy1) return {};
  rowOf_[0] = rowOf_[1] = -1;
  const std::size_t width = static_cast<std::size_t>(ox1 - ox0 + 1);
  for (int oy = oy0; oy <= oy1; ++oy) {
    const Tap& tap = down_.taps[static_cast<std::size_t>(oy)];
    std::uint32_t* out = window.data() + static_cast<std::size_t>(picture_.y + oy) * static_cast<std::size_t>(pitch) +
                         static_cast<std::size_t>(picture_.x + ox0);
    const std::uint32_t* a = ScaledRow(screen.data(), tap.source, ox0, ox1 + 1) + ox0;
    if (tap.weight == 0) {
      std::memcpy(out, a, width * sizeof(std::uint32_t));
      continue;
    }
    const std::uint32_t* b = ScaledRow(screen.data(), tap.source + 1, ox0, ox1 + 1) + ox0;
    const auto w = static_cast<std::uint32_t>(tap.weight);
    for (std::size_t i = 0; i < width; ++i) out[i] = Blend(a[i], b[i], w);
  }
  return {picture_.x + ox0, picture_.y + oy0, static_cast<int>(width), oy1 - oy0 + 1};
}

}  // namespace Platform::Scaler
