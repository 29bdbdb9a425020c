// SPDX-License-Identifier: MIT
// platform/web/canvas.cpp — fitting the canvas to its box, and drawing the parts of the
// frame that changed.
#include "platform/web/canvas.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>

#include "platform/core/display.h"
#include "platform/web/page_calls.h"

namespace WebHost {
namespace {

namespace Display = Platform::Display;
namespace ScreenImage = Platform::ScreenImage;
namespace Scaler = Platform::Scaler;

// VGA text blink: characters turn every 16 frames, the cursor every 8 (at 60 Hz).
constexpr double kBlinkTurnMs = 267;
constexpr double kCursorTurnMs = 133;

int ScreenWidth() { return Display::InGraphicsMode() ? ScreenImage::kGraphicsWidth : ScreenImage::kTextWidth; }
int ScreenHeight() { return Display::InGraphicsMode() ? ScreenImage::kGraphicsHeight : ScreenImage::kTextHeight; }

}  // namespace

void Canvas::Open() {
  Fit();
  shown_.Forget();
}

// Leaves the size as it was and returns false when the box cannot be measured. Setting a canvas's
// size also clears it, so after a true result the caller must make shown_ forget, or only the
// changed parts would be drawn on an empty canvas.
bool Canvas::Fit() {
  double cssW = 0, cssH = 0;
  if (emscripten_get_element_css_size(kSelector, &cssW, &cssH) != EMSCRIPTEN_RESULT_SUCCESS) return false;
  ratio_ = std::max(emscripten_get_device_pixel_ratio(), 0.25);
  // A box of 300.4 CSS pixels at ratio 1.5 gives 450.6, so 451 device pixels; a collapsed box
  // still gives 1, never an empty canvas.
  const int w = std::max(1, static_cast<int>(std::lround(cssW * ratio_)));
  const int h = std::max(1, static_cast<int>(std::lround(cssH * ratio_)));
  if (w == width_ && h == height_) return false;
  width_ = w;
  height_ = h;
  emscripten_set_canvas_element_size(kSelector, w, h);
  return true;
}

Platform::PictureArea::Area Canvas::Picture() const {
  return Platform::PictureArea::Find(width_, height_, scale_, ScreenWidth(), ScreenHeight());
}

// Forgetting is enough here: the next Present finds that scaler_ no longer matches scale_ and sets
// it anew.
void Canvas::ToggleScale() {
  scale_ = scale_ == Scaler::Scale::kSharp ? Scaler::Scale::kInteger : Scaler::Scale::kSharp;
  shown_.Forget();
}

int Canvas::NextWait() const {
  if (Display::InGraphicsMode()) return -1;
  const double now = emscripten_get_now();
  double wait = -1;
  auto until = [&](double period) {
    // The added millisecond lands the wait just past the turn, even after the cut to an integer.
    // At now = 1000 with period 267, 199 ms have passed, so the wait is 69 and ends at 1069, after
    // the turn at 1068.
    const double next = period - std::fmod(now, period) + 1;
    wait = wait < 0 ? next : std::min(wait, next);
  };
  if (shown_.Blinking()) until(kBlinkTurnMs);
  if (shown_.CursorShown()) until(kCursorTurnMs);
  return wait < 0 ? -1 : static_cast<int>(wait);
}

int Canvas::OnAnimationFrame(double, void* self) {
  auto* canvas = static_cast<Canvas*>(self);
  canvas->frameDrawn_ = false;
  // A change was refused while the last frame was pending, so the program is woken to call
  // PresentIfChanged again.
  if (canvas->heldBack_) PageCalls::Wake();
  return 0;  // once
}

bool Canvas::PresentIfChanged() {
  // Returning before Take leaves shown_ untouched, so the held-back change is still found at the
  // next call.
  if (frameDrawn_) {
    heldBack_ = true;
    return false;
  }
  heldBack_ = false;
  const double now = emscripten_get_now();
  // The phase comes from the clock alone: on for the first 267 ms of each 534, off for the rest,
  // so now = 400 gives about 1.5 and off. NextWait counts to the same turns.
  const bool blinkOn = std::fmod(now / kBlinkTurnMs, 2.0) < 1.0;
  const bool cursorOn = std::fmod(now / kCursorTurnMs, 2.0) < 1.0;
  bool whole = false;
  if (!shown_.Take(blinkOn, cursorOn, parts_, whole)) return false;
  Present(whole, blinkOn, cursorOn);
  frameDrawn_ = true;
  emscripten_request_animation_frame(&Canvas::OnAnimationFrame, this);
  return true;
}

void Canvas::Present(bool whole, bool blinkOn, bool cursorOn) {
  const int w = width_, h = height_;
  const int screenW = ScreenWidth(), screenH = ScreenHeight();
  // Parts can only be drawn over a frame_, scaler_ and image_ of the sizes in force; after a
  // change of any of them the whole picture is redone.
  if (frame_.size() != static_cast<std::size_t>(w) * static_cast<std::size_t>(h) ||
      !scaler_.Matches(scale_, screenW, screenH, w, h) || image_.width != screenW || image_.height != screenH) {
    whole = true;
  }
  std::vector<Scaler::Rect> drawn;
  if (whole) {
    if (!scaler_.Matches(scale_, screenW, screenH, w, h)) scaler_.Set(scale_, screenW, screenH, w, h);
    // Opaque black fills whatever the scaled picture does not cover.
    frame_.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0xFF000000u);
    ScreenImage::Render(image_, blinkOn, cursorOn);
    scaler_.Draw(image_.pixels, {0, 0, screenW, screenH}, frame_, w);
    drawn.push_back({0, 0, w, h});
  } else {
    for (const Scaler::Rect& part : parts_) {
      ScreenImage::RenderPart(image_, part.x, part.y, part.w, part.h, blinkOn, cursorOn);
      // The part is in screen pixels, the returned rectangle in canvas pixels; an empty one is not
      // sent to the page.
      const Scaler::Rect r = scaler_.Draw(image_.pixels, part, frame_, w);
      if (r.w > 0 && r.h > 0) drawn.push_back(r);
    }
  }
  for (const Scaler::Rect& r : drawn) {
    // The canvas takes bytes in the order R, G, B, A.
    rgba_.resize(static_cast<std::size_t>(r.w) * static_cast<std::size_t>(r.h) * 4);
    std::uint8_t* out = rgba_.data();
    for (int y = r.y; y < r.y + r.h; ++y) {
      const std::uint32_t* row = frame_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
      for (int x = r.x; x < r.x + r.w; ++x) {
        // 0xFF102030 goes out as the bytes 10, 20, 30, FF; alpha is always written opaque.
        const std::uint32_t p = row[x];
        *out++ = static_cast<std::uint8_t>(p >> 16);
        *out++ = static_cast<std::uint8_t>(p >> 8);
        *out++ = static_cast<std::uint8_t>(p);
        *out++ = 0xFF;
      }
    }
    PageCalls::PutPixels(rgba_.data(), r.x, r.y, r.w, r.h);
  }
}

}  // namespace WebHost
