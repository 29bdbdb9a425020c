// SPDX-License-Identifier: MIT
// platform/frontend/frame_pipeline.h — the frame a window or canvas shows: the display
// memory or the text screen scaled by our own tables into 0xAARRGGBB pixels of the output's
// size, of which only what changed is drawn again; the rectangles drawn are the damage a
// host hands over. And the copy of a frame's rectangles into a buffer of another pitch.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/frontend/blink.h"
#include "platform/screen/picture_area.h"
#include "platform/screen/scaler.h"
#include "platform/screen/screen_changes.h"
#include "platform/screen/screen_image.h"

namespace Platform::FramePipeline {

class Frame {
 public:
  Scaler::Scale Scale() const { return scale_; }
  void SetScale(Scaler::Scale scale);
  // Sharp scaling to integer and back.
  void ToggleScale() { SetScale(scale_ == Scaler::Scale::kSharp ? Scaler::Scale::kInteger : Scaler::Scale::kSharp); }
  // Where the screen now in force is shown in an output of w x h, in the scaling in force.
  PictureArea::Area Picture(int w, int h) const;

  // The next frame is drawn whole: the mode was set, the window exposed or resized, or a
  // frame could not be shown.
  void Invalidate() { shown_.Forget(); }
  // Compares the screen, in the blink phase, with what the frame shows; true when anything
  // differs, and then Draw (or Invalidate, when there is nowhere to draw) is to follow.
  bool Take(Blink::Phase phase);
  // The output no longer holds what it was given (a new surface or image): the Draw that
  // follows draws the whole frame.
  void OutputEmptied() { outputEmptied_ = true; }
  // Draws what Take found into the frame, at the output's size w x h: the changed parts,
  // or the whole frame when the whole screen changed or the size, the scaling, the screen
  // or the output did. Damage() then holds the rectangles of the frame drawn.
  void Draw(int w, int h);

  std::span<const std::uint32_t> Pixels() const { return pixels_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  const std::vector<Scaler::Rect>& Damage() const { return damage_; }
  // Whether what the last Take found was only a turn of the blink or the cursor: the
  // program changed nothing.
  bool OnlyATurn() const { return shown_.OnlyATurn(); }
  // What on the screen last taken turns with the blink clock: nothing in mode 13h.
  Blink::Turning Turning() const;

 private:
  Scaler::Scale scale_ = Scaler::Scale::kSharp;
  Blink::Phase phase_;
  ScreenImage::Image image_;
  ScreenChanges::Shown shown_;
  Scaler::Scaler scaler_;
  std::vector<Scaler::Rect> parts_;
  bool whole_ = true;  // Take found the whole screen changed
  bool outputEmptied_ = false;
  std::vector<std::uint32_t> pixels_;
  int width_ = 0, height_ = 0;
  std::vector<Scaler::Rect> damage_;
};

// A buffer of 4-byte pixels outside the frame that holds the frame's pixels from (x, y) on:
// width x height of them, `pitch` bytes a row. An output of the frame's size has x = y = 0;
// one for a single rectangle is that rectangle.
struct Target {
  void* pixels = nullptr;
  std::size_t pitch = 0;
  int x = 0, y = 0;
  int width = 0, height = 0;
};
// Copies the rectangles `rects` of a frame of w x h pixels (rows of w) into `target`, each
// cut to what lies inside both (and inside `pixels` and the target's pitch); pixels are
// copied as they are.
void CopyRects(std::span<const std::uint32_t> pixels, int w, int h, const Target& target,
               std::span<const Scaler::Rect> rects);

}  // namespace Platform::FramePipeline
