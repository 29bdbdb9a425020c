// SPDX-License-Identifier: MIT
// platform/frontend/frame_pipeline.cpp — what changed on the screen rendered, scaled into
// the frame, and the rectangles drawn copied on to where a host shows them.
#include "platform/frontend/frame_pipeline.h"

#include <algorithm>
#include <cstring>

#include "platform/core/display.h"

namespace Platform::FramePipeline {
namespace {

// Keeps a scaled copy of the screen up to date and copies pieces of it into other buffers. Take
// stores the phase, the changed parts and whether everything changed; Draw reads these, renders
// into image_, scales that into pixels_ and lists what it touched in damage_. Draw does not clear
// what Take stored, so it relies on the Take before it. CopyRects holds no state and works on
// whatever pixels and rectangles it is given.
constexpr std::uint32_t kBlack = 0xFF000000u;

int ScreenWidth() { return Display::InGraphicsMode() ? ScreenImage::kGraphicsWidth : ScreenImage::kTextWidth; }
int ScreenHeight() { return Display::InGraphicsMode() ? ScreenImage::kGraphicsHeight : ScreenImage::kTextHeight; }

}  // namespace

void Frame::SetScale(Scaler::Scale scale) {
  scale_ = scale;
  // A new scaling changes nothing on the screen itself, so without this Take could find no
  // difference and no Draw would follow.
  shown_.Forget();
}

PictureArea::Area Frame::Picture(int w, int h) const {
  return PictureArea::Find(w, h, scale_, ScreenWidth(), ScreenHeight());
}

bool Frame::Take(Blink::Phase phase) {
  phase_ = phase;
  return shown_.Take(phase.blinkOn, phase.cursorOn, parts_, whole_);
}

void Frame::Draw(int w, int h) {
  damage_.clear();
  if (w <= 0 || h <= 0) {
    // Nothing drawn: the next frame is drawn whole.
    shown_.Forget();
    return;
  }
  const int screenW = ScreenWidth(), screenH = ScreenHeight();
  const bool fits = scaler_.Matches(scale_, screenW, screenH, w, h);
  // Drawing the parts alone is enough only while the rest of pixels_ and image_ still holds, which
  // a new size, scaling or screen mode ends.
  const bool whole = whole_ || outputEmptied_ || w != width_ || h != height_ || !fits || image_.width != screenW ||
                     image_.height != screenH;
  // Cleared only past the early return, so a Draw with no area keeps the request for the next one.
  outputEmptied_ = false;
  if (whole) {
    if (!fits) scaler_.Set(scale_, screenW, screenH, w, h);
    width_ = w;
    height_ = h;
    // Black stays wherever the scaler writes nothing, and the damage below spans the full w x h so
    // that this surround is handed over too.
    pixels_.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), kBlack);
    ScreenImage::Render(image_, phase_.blinkOn, phase_.cursorOn);
    scaler_.Draw(image_.pixels, {0, 0, screenW, screenH}, pixels_, w);
    damage_.push_back({0, 0, w, h});
    return;
  }
  for (const Scaler::Rect& part : parts_) {
    ScreenImage::RenderPart(image_, part.x, part.y, part.w, part.h, phase_.blinkOn, phase_.cursorOn);
    const Scaler::Rect r = scaler_.Draw(image_.pixels, part, pixels_, w);
    if (r.w > 0 && r.h > 0) damage_.push_back(r);
  }
}

Blink::Turning Frame::Turning() const {
  if (Display::InGraphicsMode()) return {};
  return {shown_.Blinking(), shown_.CursorShown()};
}

void CopyRects(std::span<const std::uint32_t> pixels, int w, int h, const Target& target,
               std::span<const Scaler::Rect> rects) {
  if (target.pixels == nullptr || w <= 0 || h <= 0) return;
  // The part of the frame both buffers hold, in the frame's coordinates: only the rows the
  // frame's pixels hold, only the pixels inside the target's rows.
  const long long rows = std::min<long long>(h, static_cast<long long>(pixels.size() / static_cast<std::size_t>(w)));
  const long long across = std::min<long long>(target.width, static_cast<long long>(target.pitch / 4));
  const long long left = std::max<long long>(target.x, 0), top = std::max<long long>(target.y, 0);
  // A target at x = -3 that is 10 across gives left 0 and right 7; the sum is made in long long so
  // that it cannot overflow int.
  const long long right = std::min<long long>(w, target.x + across);
  const long long bottom = std::min<long long>(rows, static_cast<long long>(target.y) + target.height);
  if (left >= right || top >= bottom) return;
  const auto framePitch = static_cast<std::size_t>(w) * 4;
  const auto* from = reinterpret_cast<const std::uint8_t*>(pixels.data());
  auto* to = static_cast<std::uint8_t*>(target.pixels);
  for (const Scaler::Rect& r : rects) {
    const long long x0 = std::max<long long>(r.x, left), y0 = std::max<long long>(r.y, top);
    const long long x1 = std::min<long long>(static_cast<long long>(r.x) + r.w, right);
    const long long y1 = std::min<long long>(static_cast<long long>(r.y) + r.h, bottom);
    if (x0 >= x1 || y0 >= y1) continue;
    const auto bytes = static_cast<std::size_t>(x1 - x0) * 4;
    const auto count = static_cast<std::size_t>(y1 - y0);
    const std::uint8_t* in = from + static_cast<std::size_t>(y0) * framePitch + static_cast<std::size_t>(x0) * 4;
    // x0 and y0 are at least target.x and target.y, so neither offset is negative: x0 = 5 in a
    // target at x = 2 starts 12 bytes into its row.
    std::uint8_t* out = to + static_cast<std::size_t>(y0 - target.y) * target.pitch +
                        static_cast<std::size_t>(x0 - target.x) * 4;
    if (bytes == framePitch && target.pitch == framePitch) {
      // Whole rows of both buffers, one after the other: one copy.
      std::memcpy(out, in, count * framePitch);
      continue;
    }
    for (std::size_t row = 0; row < count; ++row) std::memcpy(out + row * target.pitch, in + row * framePitch, bytes);
  }
}

}  // namespace Platform::FramePipeline
