// SPDX-License-Identifier: MIT
// platform/sdl/display_wait.cpp — the wait on the X connection. SDL's own wait asks Xlib
// for events several times over before and after it sleeps, each time a read of the socket
// that mostly finds nothing; here one look at Xlib's queue comes first, and then a poll()
// that reads nothing at all.
#include "platform/sdl/display_wait.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <poll.h>

namespace SdlHost {

void DisplayWait::Open(SDL_Window* window) {
  display_ = nullptr;
  fd_ = -1;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
  display_ = info.info.x11.display;
  fd_ = ConnectionNumber(info.info.x11.display);
}

bool DisplayWait::Wait(std::uint32_t waitMs) {
  auto* display = static_cast<::Display*>(display_);
  // Sends what is buffered (a request left unsent would leave its answer unsent too) and
  // takes in what has already arrived, with one read at most.
  if (XEventsQueued(display, QueuedAfterFlush) > 0) return true;
  if (waitMs == 0) return false;
  pollfd p{fd_, POLLIN, 0};
  // A signal ends the wait early (poll is never restarted), and is seen by the caller.
  return poll(&p, 1, static_cast<int>(waitMs)) > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

}  // namespace SdlHost
