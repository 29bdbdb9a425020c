// SPDX-License-Identifier: MIT
// platform/core/mouse_driver.h — the mouse driver of interrupt 33h, functions 0 to 5:
// reset, the cursor counter, position in driver coordinates and per-button press counts.
#pragma once
#include <cstdint>

namespace Platform::MouseDriver {

constexpr int kMaxX = 639;
constexpr int kMaxY = 199;

void Reset(bool installed);

// Program side, one function each.
std::uint16_t Function0Reset();          // 0xFFFF with a driver, 0 without
void Function1Show();                    // counter + 1, at most 0
void Function2Hide();                    // counter - 1
void Function3Position(std::int16_t& x, std::int16_t& y, std::uint16_t& buttons);
void Function4SetPosition(std::int16_t x, std::int16_t y);
std::uint16_t Function5Presses(std::uint16_t button);  // count since last query; clears it

// State, for hosts and tests.
bool Installed();
int CursorCounter();
bool CursorDrawn();   // counter at 0
int X();
int Y();

// Host side.
void Move(int x, int y);            // clamped to 0..639 x 0..199
void Press(int button);             // 0 left, 1 right
void SetButtonDown(int button, bool down);

}  // namespace Platform::MouseDriver
