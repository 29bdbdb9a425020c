// SPDX-License-Identifier: MIT
// platform/sdl/sdl_host.h — the real host: one SDL2 window that shows the display as a 4:3
// VGA monitor did, feeds the keyboard buffer and the mouse driver, and plays the speaker.
// It paces the program's polling loops: they run freely while something changes and wait
// for input once the program only waits for the user.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/host.h"
#include "platform/frontend/pacing.h"
#include "platform/sdl/display_wait.h"
#include "platform/sdl/frame_trace.h"
#include "platform/sdl/input.h"
#include "platform/sdl/sound.h"
#include "platform/sdl/video.h"

namespace SdlHost {

class Host final : public Platform::Host {
 public:
  Host() = default;
  ~Host() override;
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // Opens the window and (when there is one) the audio device. False, with a line for the
  // user in `error`, when there is no display to open a window on.
  bool Open(std::string& error);
  // At the program's end: closes the audio device and the frame trace; a window that was
  // opened stays until the process ends (why: sdl_host.cpp).
  void Close();

  // Whether glyphs are unsaved: asked when the window is closed. While it answers true the
  // close asks in a message box first; without it (or while false) the window closes at
  // once. Signals never ask.
  void SetUnsavedQuery(std::function<bool()> unsaved) { unsaved_ = std::move(unsaved); }
  // The name of the font in the glyph store (the last part of its file's name, as loaded or
  // saved last), empty while there is none: once there is, the title names it, marked while
  // glyphs are unsaved.
  void SetFontNameQuery(std::function<std::string()> fontName) { fontName_ = std::move(fontName); }
  // Shows `text` in an error box over the window until it is dismissed (or a signal
  // arrives); for a failure the user must see, after the run and before Close.
  void ShowError(const char* title, const std::string& text);

  void MousePolled() override;
  void KeyboardEmpty() override;
  void KeyTested() override;
  void Delay(std::uint32_t ms) override;
  void Tone(std::uint32_t hz) override;
  void ModeSet(std::uint8_t mode) override;
  void PointerMoved(int x, int y) override;

 private:
  // One poll of a program loop: shows what the program wrote, takes in what arrived, and
  // waits for input once the program has stopped changing anything.
  void Poll();
  // Shows the screen if it changed; a new frame means the program is at work.
  void PresentIfChanged();
  // Handles what is waiting (after waiting up to `waitMs` for something); true when there
  // was anything. A closed window ends the program here.
  bool Pump(std::uint32_t waitMs);
  void Handle(const SDL_Event& e);

  FrameTrace trace_;
  Video video_{trace_};
  Input input_{video_};
  Sound sound_;
  DisplayWait displayWait_;
  bool videoUp_ = false;

  // Input or a new frame since the last poll: the program is at work, and the polls that
  // follow take no wait until a few of them in a row have found nothing new.
  Platform::Pacing::Polls polls_;
  // When SDL last took in what the display sent (FrameTrace::NowUs): a poll without a wait
  // asks again only once kPumpEveryUs have passed.
  std::uint64_t lastPumpUs_ = 0;
  // With the host's own wait: when it last looked at the display connection, and when SDL
  // is to be asked once more after the display last sent something (0: not at all).
  std::uint64_t lastLookUs_ = 0;
  std::uint64_t pumpAgainAtUs_ = 0;
  bool quitRequested_ = false;
  // The window was closed (its close button, Alt+F4): ends the program once it is clear
  // that nothing unsaved is lost.
  bool closeRequested_ = false;
  std::function<bool()> unsaved_;
  std::function<std::string()> fontName_;

  // A closed window: ends the program at once, or after the close question.
  void CloseRequested();
};

}  // namespace SdlHost
