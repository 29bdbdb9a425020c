// SPDX-License-Identifier: MIT
// platform/core/keyboard.h — the BIOS keyboard buffer (15 keys of a character and a scan
// code) and the console's key reading on top of it, with two-code keys and Ctrl-Break.
#pragma once
#include <cstdint>

namespace Platform::Keyboard {

constexpr int kBufferKeys = 15;

struct Key {
  std::uint8_t ascii = 0;  // 0 for a key without a character
  std::uint8_t scan = 0;   // BIOS scan code: up 72, down 80, Shift+Tab 15, F1 59, ...
};

void Reset();

// Host side. A key that finds the buffer full is dropped, as the BIOS does; false then.
bool Push(Key key);
int Buffered();
// Ctrl-Break was pressed: the next key read or key test ends the program with 255
// once break checking is on.
void Break();

// Program side.
void SetBreakChecking(bool on);
// True when a key (or the second code of a two-code key) is waiting; does not consume it.
bool KeyPressed();
// Waits for a key and returns its character; a key without a character gives 0 first and
// its scan code on the next read.
char ReadKey();

}  // namespace Platform::Keyboard
