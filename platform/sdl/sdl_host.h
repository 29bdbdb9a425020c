// SPDX-License-Identifier: MIT
// platform/sdl/sdl_host.h — the real host: one SDL2 window that shows the display as a 4:3
// VGA monitor did, feeds the keyboard buffer and the mouse driver, and plays the speaker.
#pragma once
#include <SDL.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/display.h"
#include "platform/core/host.h"
#include "platform/screen/screen_image.h"

namespace SdlHost {

// The picture's place in a window of the given size: the largest 4:3 rectangle, centred.
struct Area {
  int x = 0, y = 0, w = 1, h = 1;
};
Area PictureArea(int width, int height);
// Window position to driver coordinates (0..639 x 0..199), clamped at the picture's edges.
void ToDriver(const Area& area, int wx, int wy, int& x, int& y);
// The window position at the centre of a driver position, which ToDriver maps back to it
// wherever the picture is at least 640 x 200 window pixels.
void FromDriver(const Area& area, int x, int y, int& wx, int& wy);

class Host final : public Platform::Host {
 public:
  Host() = default;
  ~Host() override;
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // Opens the window, the renderer and (when there is one) the audio device. False, with a
  // line for the user in `error`, when there is no display to open a window on.
  bool Open(std::string& error);
  void Close();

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
  // Handles what is waiting (after waiting up to `waitMs` for something); true when there
  // was anything. A closed window ends the program here.
  bool Pump(std::uint32_t waitMs);
  void Handle(const SDL_Event& e);
  void KeyDown(const SDL_KeyboardEvent& key);
  void Text(const char* utf8);
  void PointerAt(int wx, int wy);
  void InputArrived();
  // Shows the display if it differs from what was last shown; true when it did.
  bool PresentIfChanged();
  void Present(bool blinkOn, bool cursorOn);
  // How long a wait in text mode may last before the blink or the cursor next turns.
  std::uint32_t TextWait(std::uint32_t longest) const;
  static void AudioCallback(void* self, Uint8* stream, int len);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* graphicsTexture_ = nullptr;
  SDL_Texture* textTexture_ = nullptr;
  bool videoUp_ = false;

  SDL_AudioDeviceID audio_ = 0;
  int sampleRate_ = 44100;
  std::atomic<std::uint32_t> toneHz_{0};
  double phase_ = 0;   // audio thread only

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

  // Input or a new frame since the last poll: the program is at work. The polls that
  // follow take no wait until `quietPolls_` of them in a row have found nothing new.
  bool busy_ = true;
  int quietPolls_ = 0;

  bool quitRequested_ = false;
  bool breakPressed_ = false;
  bool warpPending_ = false;
  int warpX_ = 0, warpY_ = 0;

  // RUNICA_TRACE_FRAMES: a line per frame shown (see Present).
  std::FILE* trace_ = nullptr;
  bool inputPending_ = false;
  std::uint64_t inputAt_ = 0;
};

}  // namespace SdlHost
