// SPDX-License-Identifier: MIT
// app/capture.cpp — the capture loop: the box follows the mouse over the picture, the size
// keys change it, and a character key offers the boxed pixels as that character's glyph.
#include "app/capture.h"

#include <string>

#include "app/lettering.h"
#include "app/menus.h"
#include "app/runica5.h"
#include "mouse/moose.h"
#include "platform/core/keyboard.h"
#include "platform/core/speaker.h"
#include "vga/vidro2.h"

// The box position of the capture loop keeps the names x, y, ox, oy, which the menus'
// cross-cursor globals also bear; the two sets are unrelated.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"

namespace Runica5 {

using Vidro2::Vaddr;
using Vidro2::VGA;
namespace Keyboard = Platform::Keyboard;
namespace Speaker = Platform::Speaker;

namespace {

constexpr std::uint8_t kOutline = 32;

void Outline(std::int16_t x, std::int16_t y) {
  const auto left = static_cast<std::uint16_t>(x);
  const auto top = static_cast<std::uint16_t>(y);
  const auto right = static_cast<std::uint16_t>(x + XSize + 1);
  const auto bottom = static_cast<std::uint16_t>(y + Ysize + 1);
  Vidro2::line(left, top, right, top, kOutline, VGA);
  Vidro2::line(left, top, left, bottom, kOutline, VGA);
  Vidro2::line(right, bottom, right, top, kOutline, VGA);
  Vidro2::line(right, bottom, left, bottom, kOutline, VGA);
}

void SizeReadout(std::int16_t x) {
  const std::string text = std::to_string(XSize) + ":" + std::to_string(Ysize);
  if (x < 160) {
    Vidro2::FillBox(280, 180, 310, 186, 0, VGA);
    WriteText(280, 180, text, VGA);
  } else {
    Vidro2::FillBox(10, 180, 40, 186, 0, VGA);
    WriteText(10, 180, text, VGA);
  }
}

void SizeKey(unsigned char ch) {
  if (ch == 96 && XSize < 31) XSize = static_cast<std::int16_t>(XSize + 1);
  if (ch == 126 && XSize > 2) XSize = static_cast<std::int16_t>(XSize - 1);
  if (ch == 9 && Ysize < 31) Ysize = static_cast<std::int16_t>(Ysize + 1);
  if (ch == 15 && Ysize > 2) Ysize = static_cast<std::int16_t>(Ysize - 1);
}

std::uint8_t Picture(int px, int py) {
  return Vidro2::getpixel(static_cast<std::uint16_t>(px), static_cast<std::uint16_t>(py), Vaddr);
}

void AddLetter(char ch, std::int16_t x, std::int16_t y) {
  Vidro2::cls(VGA, 0);
  Vidro2::FillBox(0, 0, 319, 10, 7, VGA);
  WriteText(5, 2, std::string("ADD LETTER ") + ch + " TO FILE? (Y/N)", VGA);
  Outline(140, 80);
  for (int i = 1; i <= XSize; ++i) {
    for (int j = 1; j <= Ysize; ++j) {
      Vidro2::PutPixel(static_cast<std::uint16_t>(140 + i), static_cast<std::uint16_t>(80 + j), Picture(x + i, y + j),
                       VGA);
    }
  }
  while (Keyboard::KeyPressed()) Keyboard::ReadKey();
  const char ch2 = ReadYesNo();
  if (ch2 == 'Y') {
    SpType& cell = Cell(ch);
    for (int i = 1; i <= XSize; ++i) {
      for (int j = 1; j <= Ysize; ++j) cell[i - 1][j - 1] = Picture(x + i, y + j);
    }
    GlyphsUnsaved = true;
    WriteText(50, 180, "LETTER ADDED TO FONT", VGA);
    Beep();
    Speaker::Delay(1500);
  }
  Vidro2::flip(Vaddr, VGA);
}

}  // namespace

void Drawbox(std::int16_t x, std::int16_t y) {
  Vidro2::flip(Vaddr, VGA);
  Outline(x, y);
}

void Wander_around() {
  // Without a mouse driver GetStats leaves these alone: the box then stays at (0, 0).
  std::int16_t x = 0, y = 0;
  std::int16_t ox = 0, oy = 0;
  unsigned char ch = 0;
  Moose::PutMouse(80, 50);
  for (;;) {
    Moose::GetStats(x, y);
    if (Moose::ButtonPressed() && y < 6) Topmenu();
    x = static_cast<std::int16_t>(x / 2);
    if (x > 317 - XSize) x = static_cast<std::int16_t>(317 - XSize);
    if (y > 197 - Ysize) y = static_cast<std::int16_t>(197 - Ysize);
    if (x != ox || y != oy || ch != 0) {
      Drawbox(x, y);
      SizeReadout(x);
      ox = x;
      oy = y;
    }
    ch = 0;
    if (Keyboard::KeyPressed()) ch = static_cast<unsigned char>(Keyboard::ReadKey());
    SizeKey(ch);
    if (ch < ' ' || ch > 'Z') continue;
    AddLetter(static_cast<char>(ch), x, y);
  }
}

}  // namespace Runica5

#pragma GCC diagnostic pop
