// SPDX-License-Identifier: MIT
// platform/core/mouse_driver.cpp — the mouse driver model.
#include "platform/core/mouse_driver.h"

#include <array>

#include "platform/core/machine.h"
#include "platform/core/stop_signals.h"

namespace Platform::MouseDriver {
namespace {

// Models the driver as one set of shared state: the host side moves the pointer and records
// buttons, and the program side reads it through the numbered functions. Without a driver those
// functions do nothing or return 0. Positions from either side are clamped to the driver's range.
bool installed = true;
int counter = -1;
int posX = 320, posY = 100;
std::array<std::uint16_t, 2> presses{};
std::array<bool, 2> down{};

int Clamp(int v, int hi) { return v < 0 ? 0 : (v > hi ? hi : v); }

}  // namespace

void Reset(bool present) {
  installed = present;
  counter = -1;
  posX = 320;
  posY = 100;
  presses = {};
  down = {};
}

std::uint16_t Function0Reset() {
  if (!installed) return 0;
  counter = -1;
  posX = 320;
  posY = 100;
  // `down` is kept, so a button held across the reset still shows in Function3Position.
  presses = {};
  return 0xFFFF;
}

void Function1Show() {
  // Hides add up: after a reset (-1) and two hides (-3), three shows are needed to reach 0 and
  // draw the cursor.
  if (installed && counter < 0) ++counter;
}

void Function2Hide() {
  if (installed) --counter;
}

void Function3Position(std::int16_t& x, std::int16_t& y, std::uint16_t& buttons) {
  if (!installed) return;
  // Called before the state is read, so input the host feeds in during the poll shows in this very
  // answer.
  CurrentHost().MousePolled();
  StopSignals::EndRunIfAsked();
  x = static_cast<std::int16_t>(posX);
  y = static_cast<std::int16_t>(posY);
  buttons = static_cast<std::uint16_t>((down[0] ? 1 : 0) | (down[1] ? 2 : 0));
}

void Function4SetPosition(std::int16_t x, std::int16_t y) {
  if (!installed) return;
  posX = Clamp(x, kMaxX);
  posY = Clamp(y, kMaxY);
  // Only moves by the program are reported to the host; Move, the host's own way in, sends nothing
  // back.
  CurrentHost().PointerMoved(posX, posY);
}

std::uint16_t Function5Presses(std::uint16_t button) {
  if (!installed || button > 1) return 0;
  const std::uint16_t n = presses[button];
  presses[button] = 0;
  return n;
}

bool Installed() { return installed; }
int CursorCounter() { return counter; }
bool CursorDrawn() { return installed && counter == 0; }
int X() { return posX; }
int Y() { return posY; }

void Move(int x, int y) {
  posX = Clamp(x, kMaxX);
  posY = Clamp(y, kMaxY);
}

void Press(int button) {
  if (button < 0 || button > 1) return;
  // Stops at 65535 rather than wrapping to 0, which would read as no presses.
  if (presses[static_cast<std::size_t>(button)] < 0xFFFF) ++presses[static_cast<std::size_t>(button)];
}

void SetButtonDown(int button, bool isDown) {
  if (button < 0 || button > 1) return;
  down[static_cast<std::size_t>(button)] = isDown;
}

}  // namespace Platform::MouseDriver
