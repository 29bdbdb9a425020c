// SPDX-License-Identifier: MIT
// platform/web/canvas.h — the page's canvas and what it shows: the frame at the canvas's
// device pixels (platform/frontend's frame pipeline), of which only the parts that changed
// are drawn, at most once an animation frame.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/frontend/frame_pipeline.h"
#include "platform/screen/picture_area.h"

namespace WebHost {

class Canvas {
 public:
  // The page's first canvas, "#canvas".
  static constexpr const char* kSelector = "#canvas";

  void Open();
  // Where the screen now in force is shown on the canvas, in device pixels.
  Platform::PictureArea::Area Picture() const { return frame_.Picture(width_, height_); }
  // Device pixels of the canvas a CSS pixel of its box is.
  double PixelRatio() const { return ratio_; }

  // The next frame is drawn whole (the mode was set).
  void Invalidate() { frame_.Invalidate(); }
  // The page's layout changed: the canvas takes its box's size in device pixels again.
  void Resized() {
    if (Fit()) frame_.Invalidate();
  }
  // Sharp scaling to integer and back.
  void ToggleScale() { frame_.ToggleScale(); }
  // Draws what of the screen differs from what was last drawn, unless a frame was drawn
  // in this animation frame already; true when it drew one.
  bool PresentIfChanged();
  // How long a wait may last, at most `longest` milliseconds (Platform::Pacing::kNoLimit: no
  // limit): until the text blink or cursor next turns. A held-back frame's animation frame
  // wakes the wait itself.
  std::uint64_t NextWait(std::uint64_t longest) const;
  // A change waits for the next animation frame.
  bool FrameHeldBack() const { return heldBack_; }
  // Whether the frame drawn last was only a turn of the text blink or cursor.
  bool ShownOnlyATurn() const { return frame_.OnlyATurn(); }

 private:
  // The canvas takes the size of its box in device pixels; true when that changed it.
  bool Fit();
  void Present();
  static int OnAnimationFrame(double time, void* self);

  int width_ = 0, height_ = 0;   // the canvas's pixels
  double ratio_ = 1;
  // The canvas's pixels as they should look, and one part of them as RGBA.
  Platform::FramePipeline::Frame frame_;
  std::vector<std::uint8_t> rgba_;
  // A frame was drawn and its animation frame has not come yet.
  bool frameDrawn_ = false;
  bool heldBack_ = false;
};

}  // namespace WebHost
