// SPDX-License-Identifier: MIT
// platform/web/canvas.cpp — fitting the canvas to its box, and drawing the parts of the
// frame that changed.
#include "platform/web/canvas.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/frontend/pacing.h"
#include "platform/web/page_calls.h"

namespace WebHost {
namespace {

// The page's clock, in whole milliseconds since the page was loaded.
std::uint64_t NowMs() { return static_cast<std::uint64_t>(std::max(emscripten_get_now(), 0.0)); }

}  // namespace

// Invalidates whatever Fit returns, so the first frame is drawn whole even when the size did not
// change or could not be read.
void Canvas::Open() {
  Fit();
  frame_.Invalidate();
}

bool Canvas::Fit() {
  double cssW = 0, cssH = 0;
  if (emscripten_get_element_css_size(kSelector, &cssW, &cssH) != EMSCRIPTEN_RESULT_SUCCESS) return false;
  // Stored before the size check below, so PixelRatio stays current even when Fit returns false. A
  // box 300.5 CSS pixels wide at ratio 1.5 gives 450.75, rounded to 451.
  ratio_ = std::max(emscripten_get_device_pixel_ratio(), 0.25);
  const int w = std::max(1, static_cast<int>(std::lround(cssW * ratio_)));
  const int h = std::max(1, static_cast<int>(std::lround(cssH * ratio_)));
  // Setting a canvas's size clears it, even to the same size, so an unchanged one is left alone;
  // after true the caller must invalidate.
  if (w == width_ && h == height_) return false;
  width_ = w;
  height_ = h;
  emscripten_set_canvas_element_size(kSelector, w, h);
  return true;
}

std::uint64_t Canvas::NextWait(std::uint64_t longest) const {
  return Platform::Pacing::NextWait(longest, NowMs(), frame_.Turning(), heldBack_, Platform::Pacing::kNoLimit);
}

int Canvas::OnAnimationFrame(double, void* self) {
  auto* canvas = static_cast<Canvas*>(self);
  // Cleared before the wake, or the woken program's PresentIfChanged would be held back again.
  canvas->frameDrawn_ = false;
  if (canvas->heldBack_) PageCalls::Wake();
  return 0;  // once
}

bool Canvas::PresentIfChanged() {
  if (frameDrawn_) {
    // Set without asking whether anything changed: the frame is not taken here, so a change stays
    // pending for the next call.
    heldBack_ = true;
    return false;
  }
  heldBack_ = false;
  if (!frame_.Take(Platform::Blink::At(NowMs()))) return false;
  Present();
  frameDrawn_ = true;
  emscripten_request_animation_frame(&Canvas::OnAnimationFrame, this);
  return true;
}

void Canvas::Present() {
  frame_.Draw(width_, height_);
  for (const Platform::Scaler::Rect& r : frame_.Damage()) {
    rgba_.resize(static_cast<std::size_t>(r.w) * static_cast<std::size_t>(r.h) * 4);
    // The target starts at r.x, r.y with rows of r.w pixels, so rgba_ holds this rectangle alone,
    // tightly packed.
    Platform::FramePipeline::CopyRects(frame_.Pixels(), frame_.Width(), frame_.Height(),
                                       {rgba_.data(), static_cast<std::size_t>(r.w) * 4, r.x, r.y, r.w, r.h}, {&r, 1});
    // The canvas takes bytes in the order R, G, B, A.
    for (std::size_t i = 0; i < rgba_.size(); i += 4) {
      std::uint32_t p = 0;
      // The pixel is read whole before its four bytes are overwritten in place: 0x00336699 becomes
      // 33 66 99 FF.
      std::memcpy(&p, rgba_.data() + i, 4);
      rgba_[i] = static_cast<std::uint8_t>(p >> 16);
      rgba_[i + 1] = static_cast<std::uint8_t>(p >> 8);
      rgba_[i + 2] = static_cast<std::uint8_t>(p);
      rgba_[i + 3] = 0xFF;
    }
    PageCalls::PutPixels(rgba_.data(), r.x, r.y, r.w, r.h);
  }
}

}  // namespace WebHost
