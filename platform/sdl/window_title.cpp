// SPDX-License-Identifier: MIT
// platform/sdl/window_title.cpp — _NET_WM_NAME through Xlib. Kept apart from the other
// files of the host because Xlib's macros (None, Bool, Status, Display) clash with them.
#include "platform/sdl/window_title.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <cstring>

namespace SdlHost {

void SetExactTitle(SDL_Window* window, const char* utf8Title) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE) return;
  if (info.subsystem == SDL_SYSWM_WAYLAND) {
    SDL_SetWindowTitle(window, utf8Title);
    return;
  }
  if (info.subsystem != SDL_SYSWM_X11) return;
  ::Display* display = info.info.x11.display;
  const Atom name = XInternAtom(display, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  if (name == None || utf8 == None) return;
  XChangeProperty(display, info.info.x11.window, name, utf8, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(utf8Title), static_cast<int>(std::strlen(utf8Title)));
  XFlush(display);
}

}  // namespace SdlHost
