// SPDX-License-Identifier: MIT
// vga/vidro2.h — the mode-13h graphics library: two 320x200 pixel buffers (the display and
// a virtual screen on the heap), pixels, boxes, whole-buffer clear and copy, the colour
// table and palette files, line drawing and full-screen CEL pictures.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace Vidro2 {

constexpr std::uint16_t VGA = 0xA000;  // handle of the display

using ScreenType = std::array<std::uint8_t, 64000>;
using ScreenTypePointer = ScreenType*;
struct DACEntry {
  std::uint8_t R, G, B;
};
using DACType = std::array<DACEntry, 256>;

extern ScreenTypePointer VirScr;   // the virtual screen, set by SetUpVirtual
extern std::uint16_t Vaddr;        // handle of the virtual screen
extern std::array<std::uint16_t, 200> putpi;  // putpi[Y] = Y * 320

void Init();  // module start: MakeArray

void SetMCGA();
void SetText();
void SetUpVirtual();
void ShutDown();
void cls(std::uint16_t where, std::uint8_t Col);
void flip(std::uint16_t source, std::uint16_t dest);
void PutPixel(std::uint16_t X, std::uint16_t Y, std::uint8_t col, std::uint16_t where);
std::uint8_t getpixel(std::uint16_t X, std::uint16_t Y, std::uint16_t Where);
void FillBox(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::uint8_t b,
             std::uint16_t where);
void PAL(std::uint8_t Col, std::uint8_t R, std::uint8_t G, std::uint8_t B);
void LoadPal(const std::string& FileName);

// Run-length slice line; both end points drawn.
void line(std::uint16_t x, std::uint16_t y, std::uint16_t x1, std::uint16_t y1, std::uint8_t colour,
          std::uint16_t Where);

// Reads a full-screen CEL: the 800-byte header is skipped, the pixels go to the target
// from its first byte on, never past its end.
void LoadCEL(const std::string& FileName, std::span<std::uint8_t> ScrPtr);

}  // namespace Vidro2
