// SPDX-License-Identifier: MIT
// platform/sdl/input.h — the window's keyboard and mouse as the PC's: keys into the BIOS
// keyboard buffer, the pointer and buttons into the mouse driver, and the pointer moved
// when the program sets the driver's position.
#pragma once
#include <SDL.h>

#include "platform/sdl/video.h"

namespace SdlHost {

class Input {
 public:
  explicit Input(Video& video) : video_(video) {}

  // Takes a keyboard or mouse event; true when it was input for the program.
  bool Handle(const SDL_Event& e);
  // The program set the driver's position (0..639 x 0..199): the host pointer follows
  // while it is over the window.
  void WarpTo(int x, int y);

  // Ctrl-Break was pressed since the last ClearBreak.
  bool BreakPressed() const { return breakPressed_; }
  void ClearBreak() { breakPressed_ = false; }

 private:
  bool KeyDown(const SDL_KeyboardEvent& key);
  bool Text(const char* utf8);
  void PointerAt(int wx, int wy);

  Video& video_;
  bool breakPressed_ = false;
  bool warpPending_ = false;
  int warpX_ = 0, warpY_ = 0;
};

}  // namespace SdlHost
