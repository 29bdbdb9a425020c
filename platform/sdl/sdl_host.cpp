// SPDX-License-Identifier: MIT
// platform/sdl/sdl_host.cpp — the real host: opening SDL, pacing the program's loops, and
// handing each event to the window, the input or the end of the program.
#include "platform/sdl/sdl_host.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/core/keyboard.h"
#include "platform/core/runtime.h"
#include "platform/core/stop_signals.h"
#include "platform/sdl/ending.h"

namespace SdlHost {
namespace {

// The longest wait for input, in an idle poll, a key read or a pause. Input ends a wait at
// once; the limit only bounds how late a signal to end the program is seen.
constexpr std::uint32_t kLongestWaitMs = 250;
// The busy polls after an input come microseconds apart; asking the display for events in
// each (several socket reads in SDL and Xlib) cost more than the program's own work, and
// input comes far less often. A poll without a wait asks at most this often; a wait always
// asks.
constexpr std::uint64_t kPumpEveryUs = 1000;
// With the host's own wait SDL is asked only when the display sent something, and once more
// this long after, for what SDL finishes on its own time (a focus change it holds back until
// it is sure of it, text from an input method).
constexpr std::uint64_t kPumpAgainAfterUs = 250000;
// The window's class: the desktop entry's StartupWMClass.
constexpr char kWindowClass[] = "runica";

const char kNoDisplay[] = "runica: no display available (set DISPLAY, or run it under Xvfb: xvfb-run runica)";

}  // namespace

Host::~Host() { Close(); }

bool Host::Open(std::string& error) {
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Runica");
  // The window's class (X11's WM_CLASS, Wayland's app_id) is the desktop entry's
  // StartupWMClass, whatever the program file is called, so that a dock shows the window
  // under its entry. SDL reads these two from the environment; one the user set stays.
  ::setenv("SDL_VIDEO_X11_WMCLASS", kWindowClass, 0);
  ::setenv("SDL_VIDEO_WAYLAND_WMCLASS", kWindowClass, 0);
  // The ending signals are caught here, not turned by SDL into the quit event, and closing
  // the window is not a quit event either: a signal must end the program even while the
  // close question is open, and only the window's close asks that question.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // Wayland lets no client move the pointer. SDL would stand in for a move of its hidden
  // pointer by switching to relative motion, after which every move arrives twice (where
  // the pointer is, then that plus the move) and the box runs off from under the pointer;
  // so the program's mouse moves stay its own, and the next real motion is taken as it is.
  SDL_SetHint(SDL_HINT_VIDEO_WAYLAND_EMULATE_MOUSE_WARP, "0");
  Platform::StopSignals::Install();
  // Unless the user names a video driver, only a real display will do: SDL would otherwise
  // fall back to an off-screen window that nobody can see.
  if (std::getenv("SDL_VIDEODRIVER") == nullptr) {
    std::string drivers;
    if (const char* d = std::getenv("DISPLAY"); d != nullptr && *d != '\0') drivers = "x11";
    if (const char* d = std::getenv("WAYLAND_DISPLAY"); d != nullptr && *d != '\0') {
      drivers += drivers.empty() ? "wayland" : ",wayland";
    }
    if (drivers.empty()) {
      error = kNoDisplay;
      return false;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    error = kNoDisplay;
    return false;
  }
  videoUp_ = true;
  error = kNoDisplay;
  if (!video_.Open(error)) {
    Close();
    return false;
  }
  error.clear();
  displayWait_.Open(video_.Window());
  SDL_ShowCursor(SDL_DISABLE);
  SDL_StartTextInput();
  if (!Platform::ScreenImage::LoadTextFont()) {
    std::fprintf(stderr, "runica: cannot read the text font %s (install console-data); text screens show no characters\n",
                 RUNICA_TEXT_FONT);
  }
  sound_.Open();
  trace_.Open();
  video_.Invalidate();
  return true;
}

void Host::Close() {
  sound_.Close();
  trace_.Close();
  // A window that was shown is left to the end of the process, which closes its
  // connections to the X server. SDL wakes its own event wait by sending an event to the
  // window through a second connection; on a loaded machine the server has been seen to
  // handle that event after the window's destruction, and the error it then reports, read
  // when SDL_Quit closes that connection, ends the program through Xlib with exit code 1
  // in place of its own.
  if (video_.Window() != nullptr) return;
  video_.Close();
  if (videoUp_) {
    SDL_Quit();
    videoUp_ = false;
  }
}

void Host::ShowError(const char* title, const std::string& text) {
  if (videoUp_) Ending::ShowError(video_.Window(), title, text);
}

void Host::MousePolled() { Poll(); }

void Host::KeyTested() { Poll(); }

void Host::Poll() {
  PresentIfChanged();
  switch (polls_.Poll(video_.FrameHeldBack())) {
    case Platform::Pacing::Wait::kNone: Pump(0); break;
    case Platform::Pacing::Wait::kForFrame:
      // Nothing that arrives before the next refresh could be shown sooner than it: sleep
      // until then and take it all in at once, rather than wake for each event on the way.
      SDL_Delay(video_.NextWait(kLongestWaitMs));
      Pump(0);
      break;
    case Platform::Pacing::Wait::kForInput: Pump(video_.NextWait(kLongestWaitMs)); break;
  }
}

void Host::KeyboardEmpty() {
  input_.ClearBreak();
  for (;;) {
    PresentIfChanged();
    if (Platform::Keyboard::Buffered() > 0 || input_.BreakPressed()) return;
    Pump(video_.NextWait(kLongestWaitMs));
  }
}

void Host::Delay(std::uint32_t ms) {
  const std::uint64_t deadline = SDL_GetTicks64() + ms;
  for (;;) {
    PresentIfChanged();
    const std::uint64_t now = SDL_GetTicks64();
    if (now >= deadline) {
      Pump(0);
      return;
    }
    Pump(video_.NextWait(static_cast<std::uint32_t>(std::min<std::uint64_t>(deadline - now, kLongestWaitMs))));
  }
}

void Host::Tone(std::uint32_t hz) { sound_.Tone(hz); }

void Host::ModeSet(std::uint8_t) { video_.Invalidate(); }

void Host::PointerMoved(int x, int y) { input_.WarpTo(x, y); }

void Host::PresentIfChanged() {
  // A frame the program drew gets the busy polls that follow it; a turn of the text blink
  // or cursor is no work of the program's, and the wait goes on at once.
  if (video_.PresentIfChanged() && !video_.ShownOnlyATurn()) {
    polls_.Busy();
    // A SAVE, a loaded font or a stored glyph always draws on the screen: the title is
    // brought up to date with the frame that shows it.
    if (fontName_) video_.NameFontInTitle(fontName_(), unsaved_ && unsaved_());
  }
}

bool Host::Pump(std::uint32_t waitMs) {
  bool any = false;
  SDL_Event e;
  const std::uint64_t nowUs = FrameTrace::NowUs();
  if (displayWait_.Usable()) {
    // The host's own wait: SDL is asked to take in events only when the display sent some
    // (and once more a little later), so that a wait that ends in a cursor turn or a
    // refresh, and a busy poll that finds nothing, cost no more than one look.
    const bool queued = SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE;
    bool arrived = false;
    if (waitMs > 0 || nowUs - lastLookUs_ >= kPumpEveryUs) {
      arrived = displayWait_.Wait(queued ? 0 : waitMs);
      lastLookUs_ = FrameTrace::NowUs();
    }
    if (arrived) {
      SDL_PumpEvents();
      pumpAgainAtUs_ = lastLookUs_ + kPumpAgainAfterUs;
    } else if (pumpAgainAtUs_ != 0 && lastLookUs_ >= pumpAgainAtUs_) {
      SDL_PumpEvents();
      pumpAgainAtUs_ = 0;
    }
  } else if (waitMs == 0) {
    if (nowUs - lastPumpUs_ >= kPumpEveryUs) {
      SDL_PumpEvents();
      lastPumpUs_ = nowUs;
    }
  } else {
    if (SDL_WaitEventTimeout(&e, static_cast<int>(waitMs)) != 0) {
      Handle(e);
      any = true;
    }
    lastPumpUs_ = FrameTrace::NowUs();
  }
  // Whatever else the pump brought in, without pumping again for each event.
  while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
    Handle(e);
    any = true;
  }
  if (closeRequested_ && !quitRequested_) CloseRequested();
  if (quitRequested_ || Ending::SignalArrived()) Platform::Runtime::Halt(255);
  return any;
}

void Host::CloseRequested() {
  closeRequested_ = false;
  if (!unsaved_ || !unsaved_()) {
    quitRequested_ = true;
    return;
  }
  switch (Ending::AskBeforeClosing(video_.Window())) {
    case Ending::Answer::Quit:
    case Ending::Answer::Signal: quitRequested_ = true; break;
    case Ending::Answer::Stay: break;
    case Ending::Answer::Failed:
      std::fprintf(stderr, "runica: the window stays open: glyphs are unsaved and no question could be shown (%s);"
                           " SAVE them, or end with QUIT\n", SDL_GetError());
      break;
  }
  // Whatever the box covered is drawn again, and the program gets its busy polls.
  video_.Invalidate();
  polls_.Busy();
}

void Host::Handle(const SDL_Event& e) {
  polls_.Busy();
  switch (e.type) {
    case SDL_QUIT:
      quitRequested_ = true;
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: closeRequested_ = true; break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SIZE_CHANGED: video_.Invalidate(); break;
        default: break;
      }
      break;
    default:
      if (input_.Handle(e)) trace_.InputArrived();
      break;
  }
}

}  // namespace SdlHost
