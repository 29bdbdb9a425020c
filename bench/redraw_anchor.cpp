// SPDX-License-Identifier: MIT
// bench/redraw_anchor.cpp — the anchor of the present-path figures: the least a program can
// do to answer pointer events in a 960x720 SDL2 window, one whole redraw of its window
// surface for each event (a new grey each time, so that every event changes the pixels).
// It runs until it is closed or sent SIGTERM.
#include <SDL.h>

#include <cstdint>
#include <cstdio>

int main(int, char**) {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "runica_redraw_anchor: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window =
      SDL_CreateWindow("Anchor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 960, 720, 0);
  if (window == nullptr) {
    std::fprintf(stderr, "runica_redraw_anchor: %s\n", SDL_GetError());
    SDL_Quit();
    return 1;
  }
  std::uint8_t grey = 0;
  SDL_Event e;
  for (bool running = true; running && SDL_WaitEvent(&e) != 0;) {
    switch (e.type) {
      case SDL_QUIT: running = false; break;
      case SDL_MOUSEMOTION:
      case SDL_WINDOWEVENT: {
        SDL_Surface* surface = SDL_GetWindowSurface(window);
        if (surface == nullptr) break;
        grey = static_cast<std::uint8_t>(grey + 37);
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, grey, grey, grey));
        SDL_UpdateWindowSurface(window);
        break;
      }
      default: break;
    }
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
