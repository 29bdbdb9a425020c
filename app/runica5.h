// SPDX-License-Identifier: MIT
// app/runica5.h — the font grabber's shared editor state (glyph store, menu font, box size,
// menu cursor, palette name), its start-up sequence and Setup.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace Runica5 {

using Letters = std::array<std::array<std::uint8_t, 5>, 5>;    // [column][row], 25 bytes
using SpType = std::array<std::array<std::uint8_t, 32>, 32>;   // [column][row], 1024 bytes
using Woggle = std::array<SpType, 62>;                          // " " (32) .. "]" (93)

constexpr int kFirstChar = 32;   // " "
constexpr int kLastChar = 93;    // "]"

extern std::array<Letters, 62> Font;
extern std::int16_t XSize;
extern std::int16_t Ysize;
extern std::int16_t x, y, ox, oy;          // the menus' cross cursor
extern std::array<std::uint8_t, 5> old;    // display pixels under the cross, [0] is old[1]
extern std::string PallFile;
extern Woggle* Sp;
// A glyph has been stored (Y) since the last successful SAVE, CLEAR or start-up: what the
// hosts ask before a closed window ends the program. The program itself never reads it.
extern bool GlyphsUnsaved;

// Glyph store cell of character `c`.
inline SpType& Cell(char c) { return (*Sp)[static_cast<unsigned char>(c) - kFirstChar]; }

// Upper-cases "a" to "z" only, as the keyboard prompts do.
inline char UpCase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
// Reads keys, each upper-cased, until one is "Y" or "N"; keys already waiting count.
char ReadYesNo();
// The confirmation on the graphics screen: a 200 Hz tone for 200 ms.
void Beep();

void Setup();
// The start-up: the program's state as a fresh program finds it, the modules' start-up
// steps in order, Setup.
void StartUp();
// The whole program: StartUp, then the capture loop.
void Main();

}  // namespace Runica5
