// SPDX-License-Identifier: MIT
// mouse/moose.h — the graphics screens' mouse: presence, position, pointer moves, button
// presses since the last poll, and the exit step that hides the driver's cursor.
#pragma once
#include <cstdint>

namespace Moose {

extern bool Mouse_Installed;

void Init();  // installs MousieExit, then resets the driver
bool Installed();
void PutMouse(std::int16_t X, std::int16_t Y);
void GetStats(std::int16_t& X, std::int16_t& Y);
void HideMouse();
bool ButtonPressed();

}  // namespace Moose
