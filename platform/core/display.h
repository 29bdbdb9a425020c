// SPDX-License-Identifier: MIT
// platform/core/display.h — the VGA adapter as the BIOS shows it: the video mode byte,
// mode 13h display memory at A000h, the two text memories, and the text cursor.
#pragma once
#include <cstddef>
#include <cstdint>

namespace Platform::Display {

constexpr std::uint16_t kGraphicsSegment = 0xA000;
constexpr std::uint16_t kColourTextSegment = 0xB800;
constexpr std::uint16_t kMonoTextSegment = 0xB000;
constexpr std::size_t kGraphicsBytes = 64000;
constexpr std::size_t kTextBytes = 4000;
constexpr int kTextColumns = 80;
constexpr int kTextRows = 25;

void Reset(bool mono);

// BIOS set video mode (int 10h, AH=0): 0x13 clears display memory to 0 and restores the
// power-on colour table; 3 (7 on a monochrome adapter) clears the text screen to blanks in
// attribute 7, homes the cursor and shows it again. The host is told either way.
void SetVideoMode(std::uint8_t mode);
// The BIOS data byte at 0040h:0049h.
std::uint8_t VideoModeByte();
bool InGraphicsMode();

std::uint8_t* Graphics();                       // 64000 bytes at A000h
std::uint8_t* TextMemory(std::uint16_t segment); // B800h or B000h, 4000 bytes; else null
std::uint16_t ShownTextSegment();               // the text memory the adapter displays

// Text cursor, columns and rows from 0. Its start line as BIOS function 01h sets it in CH:
// bit 5 set (20h) hides the cursor. The end line is never set, so it is not kept.
void SetCursorPosition(int column, int row);
int CursorColumn();
int CursorRow();
void SetCursorStartLine(std::uint8_t startLine);  // function 01h with CH only
bool CursorVisible();

}  // namespace Platform::Display
