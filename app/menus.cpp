// SPDX-License-Identifier: MIT
// app/menus.cpp — the menu bar, its four drop-downs and the cross cursor, all worked with
// the mouse alone and drawn straight onto the display.
#include "app/menus.h"

#include "app/glyph_commands.h"
#include "app/lettering.h"
#include "app/picture_commands.h"
#include "app/quit.h"
#include "app/runica5.h"
#include "mouse/moose.h"
#include "vga/vidro2.h"

namespace Runica5 {

using Vidro2::Vaddr;
using Vidro2::VGA;

namespace {

// Works the menus as nested polling loops: Topmenu reads the mouse until a click right of column
// 255, and a click within another title's columns calls that drop-down, which polls the same way
// until a click closes it. Menus are painted on the display alone, so copying the virtual screen
// over it wipes them away. x and y hold the latest reading, ox and oy the place of the drawn
// cross, and old the pixels it covers; code that repaints under the cross must renew old before
// the next Movecursor.
constexpr std::uint8_t kFace = 7;
constexpr std::uint8_t kReserved = 4;
constexpr std::uint8_t kSeparator = 128;
constexpr std::uint8_t kCross = 64;

void Put(int px, int py, std::uint8_t col) {
  Vidro2::PutPixel(static_cast<std::uint16_t>(px), static_cast<std::uint16_t>(py), col, VGA);
}

std::uint8_t Get(int px, int py) {
  return Vidro2::getpixel(static_cast<std::uint16_t>(px), static_cast<std::uint16_t>(py), VGA);
}

void HLine(int x1, int x2, int row) {
  Vidro2::line(static_cast<std::uint16_t>(x1), static_cast<std::uint16_t>(row), static_cast<std::uint16_t>(x2),
               static_cast<std::uint16_t>(row), kSeparator, VGA);
}

void DrawBar(const char* titles) {
  Vidro2::FillBox(0, 0, 319, 10, kFace, VGA);
  WriteText(5, 2, titles, VGA);
  for (const int column : {55, 130, 195, 255}) {
    Vidro2::line(static_cast<std::uint16_t>(column), 0, static_cast<std::uint16_t>(column), 10, kSeparator, VGA);
  }
}

// Keeps the order left, centre, right, above, below, in which Movecursor puts the pixels back.
void SaveUnderCross() {
  old[0] = Get(ox - 1, oy);
  old[1] = Get(ox, oy);
  old[2] = Get(ox + 1, oy);
  old[3] = Get(ox, oy - 1);
  old[4] = Get(ox, oy + 1);
}

// One pass's cursor reading inside a drop-down: y is held to the drop-down's rows by moving
// the mouse back, x is held to its columns without moving it.
void TrackCursor(std::int16_t left, std::int16_t right, std::int16_t bottom) {
  // The mouse counts two columns for each screen column: a reading of 300 becomes x = 150, and
  // PutMouse takes 2 * x.
  Moose::GetStats(x, y);
  x = static_cast<std::int16_t>(x / 2);
  if (y > bottom) {
    Moose::PutMouse(static_cast<std::int16_t>(2 * x), bottom);
    y = bottom;
  }
  if (y < 11) {
    Moose::PutMouse(static_cast<std::int16_t>(2 * x), 11);
    y = 11;
  }
  if (x > right) x = right;
  if (x < left) x = left;
  if (x != ox || y != oy) Movecursor();
}

// Both ends are excluded, so a click exactly on a separator, such as y = 16 in a drop-down, picks
// neither neighbour.
bool Between(std::int16_t v, int low, int high) { return v > low && v < high; }

// Leaving a drop-down: the display is rebuilt from the virtual screen under a fresh bar,
// and the pixels under the last cross position are taken as they now are.
void CloseDropDown() {
  Vidro2::flip(Vaddr, VGA);
  DrawBar("SCREEN     PALLETTE    LETTERS    FILES     RETURN");
  // The flip has erased the cross while old still holds drop-down pixels; without this the next
  // Movecursor would stamp them onto the bar or picture.
  SaveUnderCross();
}

}  // namespace

// Restores before it saves: where the old and new crosses overlap, saving first would record cross
// pixels and leave a trail. The position must lie at least one pixel inside the screen, because
// Put and Get turn a coordinate of -1 into 65535; the callers' clamps see to that.
void Movecursor() {
  Put(ox - 1, oy, old[0]);
  Put(ox, oy, old[1]);
  Put(ox + 1, oy, old[2]);
  Put(ox, oy - 1, old[3]);
  Put(ox, oy + 1, old[4]);
  old[0] = Get(x - 1, y);
  old[1] = Get(x, y);
  old[2] = Get(x + 1, y);
  old[3] = Get(x, y - 1);
  old[4] = Get(x, y + 1);
  Put(x - 1, y, kCross);
  Put(x, y, kCross);
  Put(x + 1, y, kCross);
  Put(x, y - 1, kCross);
  Put(x, y + 1, kCross);
  ox = x;
  oy = y;
}

void Topmenu() {
  Vidro2::flip(Vaddr, VGA);
  DrawBar("SCREEN     PALLETTE    LETTERS    OTHER     RETURN");
  ox = 2;
  oy = 2;
  // Around (2, 2) the bar is plain kFace, since its first letter starts further right, so old can
  // be filled without reading the display.
  old.fill(kFace);
  x = 2;
  y = 2;
  Movecursor();
  bool pushed;
  do {
    Moose::GetStats(x, y);
    x = static_cast<std::int16_t>(x / 2);
    if (y > 8) {
      Moose::PutMouse(static_cast<std::int16_t>(2 * x), 8);
      y = 8;
    }
    if (y < 2) {
      Moose::PutMouse(static_cast<std::int16_t>(2 * x), 2);
      y = 2;
    }
    if (x > 317) x = 317;
    if (x < 2) x = 2;
    if (x != ox || y != oy) Movecursor();
    pushed = Moose::ButtonPressed();
    // A drop-down comes back with pushed still true and x within its own columns. The right limits
    // it gives TrackCursor (54, 129, 195, 255) keep the later tests, and the loop's end at x >
    // 255, from answering the same click.
    if (pushed && x < 55) Screen();
    if (pushed && Between(x, 55, 130)) Pallette();
    if (pushed && Between(x, 130, 195)) Letterstuff();
    if (pushed && Between(x, 195, 255)) Other();
  } while (!(pushed && x > 255));
}

void Screen() {
  Vidro2::FillBox(0, 11, 55, 46, kFace, VGA);
  // The three items on this colour have no test below, so a click on them leaves the menu open.
  Vidro2::FillBox(0, 16, 55, 34, kReserved, VGA);
  WriteText(3, 10, "LOAD CEL", VGA);
  WriteText(3, 16, "LOAD GIF", VGA);
  WriteText(3, 22, "LOAD PCX", VGA);
  WriteText(3, 28, "LOAD BMP", VGA);
  WriteText(3, 34, "CLR SCR", VGA);
  WriteText(3, 40, " RETURN", VGA);
  for (const int row : {10, 16, 22, 28, 34, 40}) HLine(0, 55, row);
  Movecursor();
  bool pushed;
  do {
    TrackCursor(2, 54, 46);
    pushed = Moose::ButtonPressed();
    if (pushed && Between(y, 34, 40)) {
      Clearscreen();
      // Moves y past 40 while pushed is still true, which ends the loop and keeps the GetCel test
      // from matching.
      y = 80;
    }
    if (pushed && Between(y, 10, 16)) {
      GetCel();
      y = 80;
    }
  } while (!(pushed && y > 40));
  CloseDropDown();
}

void Pallette() {
  Vidro2::FillBox(55, 11, 130, 28, kFace, VGA);
  WriteText(58, 10, " LOAD PAL", VGA);
  WriteText(58, 16, " OLD PAL ", VGA);
  WriteText(58, 22, "  RETURN", VGA);
  for (const int row : {10, 16, 22}) HLine(55, 130, row);
  Movecursor();
  bool pushed;
  do {
    TrackCursor(55, 129, 26);
    pushed = Moose::ButtonPressed();
    if (pushed && Between(y, 10, 16)) {
      Getpallette();
      y = 30;
    }
    if (pushed && Between(y, 16, 22)) {
      PallFile = "Pallette.col";
      ReloadPalette(PallFile);
      y = 30;
    }
  } while (!(pushed && y > 22));
  CloseDropDown();
}

void Letterstuff() {
  Vidro2::FillBox(130, 11, 195, 40, kFace, VGA);
  Vidro2::FillBox(130, 16, 195, 22, kReserved, VGA);
  Vidro2::FillBox(130, 28, 195, 34, kReserved, VGA);
  WriteText(133, 10, "   CLEAR", VGA);
  WriteText(133, 16, "   LOAD ", VGA);
  WriteText(133, 22, "   SAVE ", VGA);
  WriteText(133, 28, "   TEST", VGA);
  WriteText(133, 34, "  RETURN", VGA);
  for (const int row : {10, 16, 22, 28, 34}) HLine(130, 195, row);
  Movecursor();
  bool pushed;
  do {
    TrackCursor(130, 195, 38);
    pushed = Moose::ButtonPressed();
    if (pushed && Between(y, 10, 16)) {
      ClearFont();
      y = 40;
    }
    if (pushed && Between(y, 16, 22)) y = 40;  // LOAD is reserved: it only closes the menu
    if (pushed && Between(y, 22, 28)) {
      Save_the_font();
      y = 40;
    }
  } while (!(pushed && y > 34));
  CloseDropDown();
}

void Other() {
  Vidro2::FillBox(195, 11, 255, 28, kFace, VGA);
  WriteText(198, 16, "   QUIT ", VGA);
  WriteText(198, 22, "  RETURN", VGA);
  for (const int row : {10, 16, 22}) HLine(195, 255, row);
  Movecursor();
  bool pushed;
  do {
    TrackCursor(195, 255, 26);
    pushed = Moose::ButtonPressed();
    if (pushed && Between(y, 16, 22)) Quit();
  } while (!(pushed && y > 22));
  CloseDropDown();
}

// The virtual screen has to be cleared as well, or CloseDropDown would copy the old picture back.
void Clearscreen() {
  Vidro2::cls(VGA, 0);
  Vidro2::cls(Vaddr, 0);
}

}  // namespace Runica5
