// SPDX-License-Identifier: MIT
// platform/core/display.cpp — video mode, display memories and the text cursor.
#include "platform/core/display.h"

#include <array>

#include "platform/core/colour_table.h"
#include "platform/core/console.h"
#include "platform/core/machine.h"

namespace Platform::Display {
namespace {

// Keeps one adapter's state in file-wide variables that the setters change and the queries read
// back. Callers draw straight through the pointers handed out, which stay valid because resets and
// mode changes refill the arrays in place.
std::array<std::uint8_t, kGraphicsBytes> graphics{};
std::array<std::uint8_t, kTextBytes> colourText{};
std::array<std::uint8_t, kTextBytes> monoText{};
std::uint8_t modeByte = 3;
bool mono = false;
int cursorColumn = 0, cursorRow = 0;
std::uint8_t cursorStart = 6;

void BlankText(std::array<std::uint8_t, kTextBytes>& text) {
  // Each cell is a character byte followed by its attribute, so 4000 bytes make 80 × 25 cells.
  for (std::size_t i = 0; i < kTextBytes; i += 2) {
    text[i] = ' ';
    text[i + 1] = 7;
  }
}

}  // namespace

void Reset(bool monochrome) {
  mono = monochrome;
  modeByte = mono ? 7 : 3;
  graphics.fill(0);
  BlankText(colourText);
  BlankText(monoText);
  cursorColumn = cursorRow = 0;
  cursorStart = mono ? 11 : 6;
}

void SetVideoMode(std::uint8_t mode) {
  if (mode == 0x13) {
    modeByte = 0x13;
    graphics.fill(0);
    ColourTable::Reset();
  } else {
    // Any mode but 0x13 ends up here, so a request for 3 on a monochrome adapter stores 7.
    modeByte = mono ? 7 : 3;
    // Only the shown text memory is blanked; the other keeps its contents.
    BlankText(mono ? monoText : colourText);
    cursorColumn = cursorRow = 0;
    cursorStart = mono ? 11 : 6;
  }
  Console::ForgetTranscript();
  // The host gets the mode as requested, which can differ from modeByte.
  CurrentHost().ModeSet(mode);
}

std::uint8_t VideoModeByte() { return modeByte; }
bool InGraphicsMode() { return modeByte == 0x13; }

std::uint8_t* Graphics() { return graphics.data(); }

std::uint8_t* TextMemory(std::uint16_t segment) {
  if (segment == kColourTextSegment) return colourText.data();
  if (segment == kMonoTextSegment) return monoText.data();
  return nullptr;
}

std::uint16_t ShownTextSegment() { return mono ? kMonoTextSegment : kColourTextSegment; }

void SetCursorPosition(int column, int row) {
  // Out-of-range positions are clamped: column 80 becomes 79, -1 becomes 0.
  cursorColumn = column < 0 ? 0 : (column >= kTextColumns ? kTextColumns - 1 : column);
  cursorRow = row < 0 ? 0 : (row >= kTextRows ? kTextRows - 1 : row);
}
int CursorColumn() { return cursorColumn; }
int CursorRow() { return cursorRow; }

void SetCursorStartLine(std::uint8_t startLine) { cursorStart = startLine; }
bool CursorVisible() { return !InGraphicsMode() && (cursorStart & 0x20) == 0; }

}  // namespace Platform::Display
