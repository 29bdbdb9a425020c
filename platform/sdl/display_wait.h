// SPDX-License-Identifier: MIT
// platform/sdl/display_wait.h — the host's own wait for the display: on X11 a poll() of the
// X connection, so that a wait that ends with nothing to read costs no socket reads.
#pragma once
#include <SDL.h>

#include <cstdint>

namespace SdlHost {

class DisplayWait {
 public:
  // Takes the window's X connection; on any other video driver Usable() stays false and
  // the host waits through SDL as before.
  void Open(SDL_Window* window);
  bool Usable() const { return display_ != nullptr; }
  // Whether the display has sent anything SDL has not yet taken in, waiting up to
  // `waitMs` for it (0: only a look). What SDL queued for writing is sent first.
  bool Wait(std::uint32_t waitMs);

 private:
  void* display_ = nullptr;  // Xlib's Display, kept opaque: Xlib's macros stay in the .cpp
  int fd_ = -1;
};

}  // namespace SdlHost
