// SPDX-License-Identifier: MIT
// platform/sdl/shm_present.h — the window surface of our own on X11: an image in shared
// memory that the X server copies from, handed over without waiting for the server.
#pragma once
#include <SDL.h>

#include <cstdint>

namespace SdlHost {

class ShmPresent {
 public:
  ShmPresent() = default;
  ~ShmPresent();
  ShmPresent(const ShmPresent&) = delete;
  ShmPresent& operator=(const ShmPresent&) = delete;

  // Takes the window's X connection; false where there is no shared image to be had (another
  // video driver, a display without MIT-SHM or on another machine, a visual whose pixels are
  // not 32-bit xRGB), and the window's surface is used instead.
  bool Open(SDL_Window* window);
  void Close();
  bool Usable() const { return display_ != nullptr; }
  // The image's pixels for a window of w×h, 0xAARRGGBB rows of Pitch() pixels; made anew,
  // holding nothing, when the size changed (then `fresh` is set). nullptr when it cannot be.
  std::uint32_t* Pixels(int w, int h, bool& fresh);
  int Pitch() const { return pitch_; }
  // Hands the rectangles to the X server; it copies them from the image as it gets to them.
  void Show(const SDL_Rect* rects, int count);

 private:
  void FreeImage();

  void* display_ = nullptr;  // Xlib's Display, XImage and GC kept opaque: Xlib's macros stay in the .cpp
  unsigned long window_ = 0;
  void* visual_ = nullptr;
  int depth_ = 0;
  void* gc_ = nullptr;
  void* image_ = nullptr;
  void* segment_ = nullptr;  // XShmSegmentInfo
  int w_ = 0, h_ = 0, pitch_ = 0;
};

}  // namespace SdlHost
