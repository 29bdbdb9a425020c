// SPDX-License-Identifier: MIT
// platform/web/page_input.cpp — keys by the page's names for them, the pointer through the
// window's picture-area mapping.
#include "platform/web/page_input.h"

#include <emscripten/html5.h>

#include <string_view>
#include <vector>

#include "platform/core/keyboard.h"
#include "platform/core/mouse_driver.h"
#include "platform/screen/cp437.h"
#include "platform/screen/picture_area.h"
#include "platform/web/page_calls.h"

namespace WebHost {
namespace {

namespace Keyboard = Platform::Keyboard;
namespace MouseDriver = Platform::MouseDriver;

// The PC keys of the keys that give no text, by the page's names for them (KeyboardEvent
// .key, which already tells the keypad's cursor keys from its digits by Num Lock).
struct PageKey {
  std::string_view page;
  std::string_view name;
};
constexpr PageKey kPageKeys[] = {
    {"Enter", "enter"}, {"Escape", "esc"},       {"Backspace", "backspace"}, {"Tab", "tab"},
    {"ArrowUp", "up"},  {"ArrowDown", "down"},   {"ArrowLeft", "left"},      {"ArrowRight", "right"},
    {"Home", "home"},   {"End", "end"},          {"PageUp", "pgup"},         {"PageDown", "pgdn"},
    {"Insert", "ins"},  {"Delete", "del"},       {"F1", "f1"},               {"F2", "f2"},
    {"F3", "f3"},       {"F4", "f4"},            {"F5", "f5"},               {"F6", "f6"},
    {"F7", "f7"},       {"F8", "f8"},            {"F9", "f9"},               {"F10", "f10"},
    {"F11", "f11"},     {"F12", "f12"},
};

bool SpecialKey(std::string_view key, bool shift, Keyboard::Key& out) {
  if (key == "Tab" && shift) return Keyboard::KeyNamed("shift-tab", out);
  for (const PageKey& k : kPageKeys) {
    if (k.page == key) return Keyboard::KeyNamed(k.name, out);
  }
  return false;
}

PageInput* TheInput(void* data) { return static_cast<PageInput*>(data); }

EM_BOOL OnKey(int, const EmscriptenKeyboardEvent* e, void* data) {
  return TheInput(data)->Key(e->key, e->ctrlKey, e->shiftKey, e->altKey, e->metaKey, e->repeat) ? EM_TRUE : EM_FALSE;
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* data) {
  return TheInput(data)->Pointer(e->targetX, e->targetY, e->button, type == EMSCRIPTEN_EVENT_MOUSEDOWN,
                                 type == EMSCRIPTEN_EVENT_MOUSEUP)
             ? EM_TRUE
             : EM_FALSE;
}

// A button let go anywhere, also off the canvas: the driver no longer holds it down.
EM_BOOL OnRelease(int, const EmscriptenMouseEvent* e, void* data) {
  TheInput(data)->Released(e->button);
  return EM_FALSE;
}

EM_BOOL OnResize(int, const EmscriptenUiEvent*, void* data) {
  TheInput(data)->Resized();
  return EM_FALSE;
}

}  // namespace

void PageInput::Open() {
  emscripten_set_keydown_callback(Canvas::kSelector, this, EM_TRUE, &OnKey);
  emscripten_set_mousemove_callback(Canvas::kSelector, this, EM_TRUE, &OnMouse);
  emscripten_set_mousedown_callback(Canvas::kSelector, this, EM_TRUE, &OnMouse);
  emscripten_set_mouseup_callback(Canvas::kSelector, this, EM_TRUE, &OnMouse);
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, &OnRelease);
  emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, &OnResize);
}

bool PageInput::TakeArrived() {
  const bool any = arrived_;
  arrived_ = false;
  return any;
}

void PageInput::Arrived() {
  arrived_ = true;
  PageCalls::Wake();
}

bool PageInput::Key(const char* keyName, bool ctrl, bool shift, bool alt, bool meta, bool repeat) {
  const std::string_view key = keyName;
  if (meta) return false;  // the system's and the browser's own shortcuts
  if (alt && key == "F11") {
    if (!repeat) canvas_.ToggleScale();
    Arrived();
    return true;
  }
  if (ctrl && (key == "Pause" || key == "Cancel")) {
    Keyboard::Break();
    breakPressed_ = true;
    Arrived();
    return true;
  }
  if (alt) return false;
  Keyboard::Key k;
  if (ctrl) {
    // Ctrl with a letter reaches the program, and the browser keeps its own use of it
    // (Ctrl+R still reloads, asking first while glyphs are unsaved).
    if (key.size() == 1 && ((key[0] >= 'a' && key[0] <= 'z') || (key[0] >= 'A' && key[0] <= 'Z'))) {
      Keyboard::Push(Keyboard::CtrlLetter(static_cast<char>(key[0] | 0x20)));
      Arrived();
    }
    return false;
  }
  if (SpecialKey(key, shift, k)) {
    Keyboard::Push(k);
    Arrived();
    return true;
  }
  // A key that types one character gives it as its name.
  const std::vector<char32_t> text = Platform::Cp437::DecodeUtf8(keyName);
  if (text.size() != 1) return false;
  const std::uint8_t pc = Platform::Cp437::FromUnicode(text[0]);
  if (pc == 0) return false;
  Keyboard::Push({pc, 0});
  Arrived();
  return true;
}

bool PageInput::Pointer(long targetX, long targetY, int button, bool down, bool up) {
  // The event's position is in CSS pixels of the canvas's box; the picture's place is in
  // the canvas's own pixels.
  const double ratio = canvas_.PixelRatio();
  int x = 0, y = 0;
  Platform::PictureArea::ToDriver(canvas_.Picture(), static_cast<int>(static_cast<double>(targetX) * ratio),
                                  static_cast<int>(static_cast<double>(targetY) * ratio), x, y);
  MouseDriver::Move(x, y);
  if (down || up) {
    // The page's buttons: 0 left, 2 right.
    const int pc = button == 0 ? 0 : (button == 2 ? 1 : -1);
    if (pc >= 0) {
      if (down) MouseDriver::Press(pc);
      MouseDriver::SetButtonDown(pc, down);
    }
  }
  Arrived();
  return down || up;
}

void PageInput::Released(int button) {
  const int pc = button == 0 ? 0 : (button == 2 ? 1 : -1);
  if (pc < 0) return;
  MouseDriver::SetButtonDown(pc, false);
  Arrived();
}

void PageInput::Resized() {
  canvas_.Resized();
  Arrived();
}

}  // namespace WebHost
