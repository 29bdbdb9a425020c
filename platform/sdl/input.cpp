// SPDX-License-Identifier: MIT
// platform/sdl/input.cpp — keys, text, pointer and buttons.
#include "platform/sdl/input.h"

#include <string_view>

#include "platform/core/keyboard.h"
#include "platform/core/mouse_driver.h"
#include "platform/screen/cp437.h"
#include "platform/screen/picture_area.h"

namespace SdlHost {
namespace {

namespace Keyboard = Platform::Keyboard;
namespace MouseDriver = Platform::MouseDriver;

// The PC keys of the keys that give no text, by the keyboard's names for them.
struct SdlKey {
  SDL_Keycode sym;
  std::string_view name;
};
constexpr SdlKey kSdlKeys[] = {
    {SDLK_RETURN, "enter"}, {SDLK_KP_ENTER, "enter"}, {SDLK_ESCAPE, "esc"},  {SDLK_BACKSPACE, "backspace"},
    {SDLK_TAB, "tab"},      {SDLK_UP, "up"},          {SDLK_DOWN, "down"},   {SDLK_LEFT, "left"},
    {SDLK_RIGHT, "right"},  {SDLK_HOME, "home"},      {SDLK_END, "end"},     {SDLK_PAGEUP, "pgup"},
    {SDLK_PAGEDOWN, "pgdn"}, {SDLK_INSERT, "ins"},    {SDLK_DELETE, "del"},  {SDLK_F1, "f1"},
    {SDLK_F2, "f2"},        {SDLK_F3, "f3"},          {SDLK_F4, "f4"},       {SDLK_F5, "f5"},
    {SDLK_F6, "f6"},        {SDLK_F7, "f7"},          {SDLK_F8, "f8"},       {SDLK_F9, "f9"},
    {SDLK_F10, "f10"},      {SDLK_F11, "f11"},        {SDLK_F12, "f12"},
};
// The keypad's cursor keys while Num Lock is off; with it on they type digits.
constexpr SdlKey kKeypadKeys[] = {
    {SDLK_KP_7, "home"}, {SDLK_KP_8, "up"},   {SDLK_KP_9, "pgup"}, {SDLK_KP_4, "left"}, {SDLK_KP_6, "right"},
    {SDLK_KP_1, "end"},  {SDLK_KP_2, "down"}, {SDLK_KP_3, "pgdn"}, {SDLK_KP_0, "ins"},  {SDLK_KP_PERIOD, "del"},
};

// The keys that give no text: {character, scan code}.
bool SpecialKey(SDL_Keycode sym, Uint16 mod, Keyboard::Key& key) {
  if (sym == SDLK_TAB && (mod & KMOD_SHIFT) != 0) return Keyboard::KeyNamed("shift-tab", key);
  for (const SdlKey& k : kSdlKeys) {
    if (k.sym == sym) return Keyboard::KeyNamed(k.name, key);
  }
  if ((mod & KMOD_NUM) == 0) {
    for (const SdlKey& k : kKeypadKeys) {
      if (k.sym == sym) return Keyboard::KeyNamed(k.name, key);
    }
  }
  return false;
}

}  // namespace

bool Input::Handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_MOUSEMOTION:
      if (warpPending_ && e.motion.x == warpX_ && e.motion.y == warpY_) {
        warpPending_ = false;  // the echo of our own warp: the driver is already there
        return false;
      }
      warpPending_ = false;
      PointerAt(e.motion.x, e.motion.y);
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const int button = e.button.button == SDL_BUTTON_LEFT ? 0 : (e.button.button == SDL_BUTTON_RIGHT ? 1 : -1);
      if (button < 0) return false;
      PointerAt(e.button.x, e.button.y);
      if (e.type == SDL_MOUSEBUTTONDOWN) MouseDriver::Press(button);
      MouseDriver::SetButtonDown(button, e.type == SDL_MOUSEBUTTONDOWN);
      return true;
    }
    case SDL_TEXTINPUT:
      return Text(e.text.text);
    case SDL_KEYDOWN:
      return KeyDown(e.key);
    default:
      return false;
  }
}

bool Input::KeyDown(const SDL_KeyboardEvent& key) {
  const SDL_Keycode sym = key.keysym.sym;
  const Uint16 mod = key.keysym.mod;
  const bool alt = (mod & KMOD_ALT) != 0;
  const bool ctrl = (mod & KMOD_CTRL) != 0;
  if (alt && (sym == SDLK_RETURN || sym == SDLK_KP_ENTER)) {
    if (key.repeat == 0) video_.ToggleFullScreen();
    return false;
  }
  if (alt && sym == SDLK_F11) {
    if (key.repeat == 0) video_.ToggleScale();
    return false;
  }
  if (ctrl && (sym == SDLK_PAUSE || key.keysym.scancode == SDL_SCANCODE_PAUSE)) {
    Keyboard::Break();
    breakPressed_ = true;
    return true;
  }
  Keyboard::Key k;
  if (ctrl && !alt && sym >= SDLK_a && sym <= SDLK_z) {
    k = Keyboard::CtrlLetter(static_cast<char>('a' + (sym - SDLK_a)));
  } else if (!SpecialKey(sym, mod, k)) {
    return false;  // a key that types a character arrives as text
  }
  Keyboard::Push(k);
  return true;
}

bool Input::Text(const char* utf8) {
  bool any = false;
  for (char32_t c : Platform::Cp437::DecodeUtf8(utf8)) {
    if (const std::uint8_t pc = Platform::Cp437::FromUnicode(c); pc != 0) {
      Keyboard::Push({pc, 0});
      any = true;
    }
  }
  return any;
}

void Input::PointerAt(int wx, int wy) {
  int x = 0, y = 0;
  Platform::PictureArea::ToDriver(video_.Picture(), wx, wy, x, y);
  MouseDriver::Move(x, y);
}

void Input::WarpTo(int x, int y) {
  // The host pointer follows only while it is over the window; elsewhere it is the user's.
  // The window may not have heard yet that the pointer is over it, so ask where it is.
  SDL_Window* window = video_.Window();
  if (window == nullptr) return;
  int w = 0, h = 0;
  video_.WindowSize(w, h);
  if (SDL_GetMouseFocus() != window) {
    int px = 0, py = 0, left = 0, top = 0;
    SDL_GetGlobalMouseState(&px, &py);
    SDL_GetWindowPosition(window, &left, &top);
    if (px < left || py < top || px >= left + w || py >= top + h) return;
  }
  Platform::PictureArea::FromDriver(video_.Picture(), x, y, warpX_, warpY_);
  warpPending_ = true;
  SDL_WarpMouseInWindow(window, warpX_, warpY_);
}

}  // namespace SdlHost
