// SPDX-License-Identifier: MIT
// platform/sdl/ending.h — how the window's program is asked to end: the signals that end
// it (caught here rather than by SDL, so that one arriving while a question is open is
// still seen) and the question a closed window asks while glyphs are unsaved.
#pragma once
#include <SDL.h>

#include <string>

namespace SdlHost::Ending {

// A stop signal (SIGINT, SIGTERM, SIGHUP, SIGQUIT: Platform::StopSignals, installed by the
// host) came: the host ends the program at its next poll, through the exit steps, with
// exit code 255.
bool SignalArrived();

enum class Answer {
  Quit,     // quit and lose the glyphs
  Stay,     // keep running
  Signal,   // a signal arrived while the question was open: it is closed, the program ends
  Failed,   // no message box could be shown
};

// Asks in a message box over `window` whether to quit and lose the unsaved glyphs. The box
// runs its own loop; a signal arriving meanwhile closes the box at once.
Answer AskBeforeClosing(SDL_Window* window);

// Shows `text` in an error box over `window` until it is dismissed or a signal arrives.
void ShowError(SDL_Window* window, const char* title, const std::string& text);

}  // namespace SdlHost::Ending
