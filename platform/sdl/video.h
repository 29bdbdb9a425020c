// SPDX-License-Identifier: MIT
// platform/sdl/video.h — the window and what it shows: the display memory or the text
// screen, drawn when it differs from what was shown last, as a 4:3 picture in the window.
#pragma once
#include <SDL.h>

#include <array>
#include <cstdint>
#include <string>

#include "platform/core/display.h"
#include "platform/screen/screen_image.h"
#include "platform/sdl/frame_trace.h"

namespace SdlHost {

class Video {
 public:
  explicit Video(FrameTrace& trace) : trace_(trace) {}
  ~Video();
  Video(const Video&) = delete;
  Video& operator=(const Video&) = delete;

  // Opens the window and what draws into it. False, with a line for the user in `error`,
  // when it cannot.
  bool Open(std::string& error);
  void Close();
  SDL_Window* Window() const { return window_; }
  void WindowSize(int& w, int& h) const;

  // The next PresentIfChanged draws the whole frame (the window was exposed or resized, or
  // the mode was set).
  void Invalidate() { needPresent_ = true; }
  void ToggleFullScreen();
  // Shows the screen if it differs from what was last shown; true when it did.
  bool PresentIfChanged();
  // How long a wait may last, at most `longest`, before the text blink or cursor next turns.
  std::uint32_t TextWait(std::uint32_t longest) const;

 private:
  void Present(bool blinkOn, bool cursorOn);

  FrameTrace& trace_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* graphicsTexture_ = nullptr;
  SDL_Texture* textTexture_ = nullptr;

  Platform::ScreenImage::Image image_;
  // What the window shows now.
  bool needPresent_ = true;
  std::uint8_t shownMode_ = 0xFF;
  std::array<std::uint8_t, Platform::Display::kGraphicsBytes> shownGraphics_{};
  std::array<std::uint8_t, 768> shownColours_{};
  std::array<std::uint8_t, Platform::Display::kTextBytes> shownText_{};
  bool shownCursor_ = false;
  int shownCursorColumn_ = -1, shownCursorRow_ = -1;
  bool shownBlinkOn_ = true, shownCursorOn_ = true;
  bool shownBlinking_ = false;
};

}  // namespace SdlHost
