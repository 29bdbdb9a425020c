// SPDX-License-Identifier: MIT
// mouse/moose.cpp — the graphics screens' mouse, through driver functions 0, 2, 3, 4 and 5,
// and its exit step, which leaves the driver's cursor hidden at every end of the program.
#include "mouse/moose.h"

#include "platform/core/mouse_driver.h"
#include "platform/core/runtime.h"

namespace Moose {

namespace Driver = Platform::MouseDriver;
namespace Runtime = Platform::Runtime;

bool Mouse_Installed = false;
Runtime::ExitStep MousieSavedExitProc = nullptr;

void MousieExit() {
  HideMouse();
  Runtime::ExitProc = MousieSavedExitProc;
}

void Init() {
  MousieSavedExitProc = Runtime::ExitProc;
  Runtime::ExitProc = MousieExit;
  Mouse_Installed = Installed();
}

bool Installed() { return Driver::Function0Reset() != 0; }

void PutMouse(std::int16_t X, std::int16_t Y) {
  if (!Mouse_Installed) return;
  Driver::Function4SetPosition(X, Y);
}

void GetStats(std::int16_t& X, std::int16_t& Y) {
  if (!Mouse_Installed) return;
  std::int16_t cx = 0;
  std::int16_t dx = 0;
  std::uint16_t bx = 0;
  Driver::Function3Position(cx, dx, bx);
  X = cx;
  Y = dx;
}

void HideMouse() {
  if (!Mouse_Installed) return;
  Driver::Function2Hide();
}

// Both buttons are queried on every call, so that both press counts are used up.
bool ButtonPressed() {
  if (!Mouse_Installed) return false;
  bool pressed = false;
  if (Driver::Function5Presses(0) > 0) pressed = true;
  if (Driver::Function5Presses(1) > 0) pressed = true;
  return pressed;
}

}  // namespace Moose
