// SPDX-License-Identifier: MIT
// tests/support/screen_drawing.h — changes the tests make straight into the PC model's
// screens, as the program's drawing would: a square outline in mode 13h, a text cell.
#pragma once
#include <cstdint>

#include "platform/core/display.h"

namespace TestSupport {

// A size x size square outline in `colour`, its top left at (x, y) of the display.
inline void Outline(int x, int y, int size, std::uint8_t colour) {
  std::uint8_t* vga = Platform::Display::Graphics();
  for (int i = 0; i < size; ++i) {
    vga[y * 320 + x + i] = vga[(y + size - 1) * 320 + x + i] = colour;
    vga[(y + i) * 320 + x] = vga[(y + i) * 320 + x + size - 1] = colour;
  }
}

// The text cell at `column`, `row` (from 0) of the text screen shown.
inline void PutCell(int column, int row, std::uint8_t ch, std::uint8_t attr) {
  std::uint8_t* text = Platform::Display::TextMemory(Platform::Display::ShownTextSegment());
  text[(row * 80 + column) * 2] = ch;
  text[(row * 80 + column) * 2 + 1] = attr;
}

}  // namespace TestSupport
