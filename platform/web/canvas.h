// SPDX-License-Identifier: MIT
// platform/web/canvas.h — the page's canvas and what it shows: the display memory or the
// text screen scaled by our own tables at the canvas's device pixels, of which only the
// parts that changed are drawn, at most once an animation frame.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/screen/picture_area.h"
#include "platform/screen/scaler.h"
#include "platform/screen/screen_changes.h"
#include "platform/screen/screen_image.h"

namespace WebHost {

class Canvas {
 public:
  // The page's first canvas, "#canvas".
  static constexpr const char* kSelector = "#canvas";

  void Open();
  // Where the screen now in force is shown on the canvas, in device pixels.
  Platform::PictureArea::Area Picture() const;
  // Device pixels of the canvas a CSS pixel of its box is.
  double PixelRatio() const { return ratio_; }

  // The next frame is drawn whole (the mode was set).
  void Invalidate() { shown_.Forget(); }
  // The page's layout changed: the canvas takes its box's size in device pixels again.
  void Resized() {
    if (Fit()) shown_.Forget();
  }
  // Sharp scaling to integer and back.
  void ToggleScale();
  // Draws what of the screen differs from what was last drawn, unless a frame was drawn
  // in this animation frame already; true when it drew one.
  bool PresentIfChanged();
  // How long a wait may last: until the text blink or cursor next turns; -1 when nothing
  // on the screen turns.
  int NextWait() const;
  // A change waits for the next animation frame.
  bool FrameHeldBack() const { return heldBack_; }

 private:
  // The canvas takes the size of its box in device pixels; true when that changed it.
  bool Fit();
  void Present(bool whole, bool blinkOn, bool cursorOn);
  static int OnAnimationFrame(double time, void* self);

  Platform::Scaler::Scale scale_ = Platform::Scaler::Scale::kSharp;
  int width_ = 0, height_ = 0;   // the canvas's pixels
  double ratio_ = 1;
  Platform::ScreenImage::Image image_;
  Platform::ScreenChanges::Shown shown_;
  Platform::Scaler::Scaler scaler_;
  std::vector<Platform::Scaler::Rect> parts_;
  // The canvas's pixels as they should look (0xAARRGGBB), and one part of them as RGBA.
  std::vector<std::uint32_t> frame_;
  std::vector<std::uint8_t> rgba_;
  // A frame was drawn and its animation frame has not come yet.
  bool frameDrawn_ = false;
  bool heldBack_ = false;
};

}  // namespace WebHost
