// SPDX-License-Identifier: MIT
// platform/sdl/window_title.h — the window's exact UTF-8 title for X11 window managers,
// which SDL's own title, converted through the C locale, garbles.
#pragma once
#include <SDL.h>

namespace SdlHost {

// Sets the window's _NET_WM_NAME to `utf8Title` as UTF8_STRING where it is an X11 window;
// WM_NAME keeps the ASCII title it was created with, which `xdotool search --name` and
// window managers without _NET_WM_NAME read. A Wayland window takes the title as it is
// (SDL hands it to the compositor in UTF-8). Elsewhere it does nothing.
void SetExactTitle(SDL_Window* window, const char* utf8Title);

}  // namespace SdlHost
