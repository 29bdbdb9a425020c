// SPDX-License-Identifier: MIT
// platform/screen/screen_image.h — the screen as a monitor shows it: mode 13h through the
// colour table, or the 80x25 text screen in 9x16 cells of the VGA font, as RGBA pixels.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace Platform::ScreenImage {

constexpr int kGraphicsWidth = 320, kGraphicsHeight = 200;
constexpr int kTextWidth = 720, kTextHeight = 400;

struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;   // 0xAARRGGBB, row by row
};

// Loads the 8x16 text font (PSF 1 or 2, gzip-compressed or not), glyphs in code page 437
// order. Looks at RUNICA_TEXT_FONT first. False when no font could be read; text mode then
// draws each cell as a solid block of its background.
bool LoadTextFont(const std::string& path = {});

// Blink phases: `blinkOn` shows characters whose attribute has bit 7; `cursorOn` draws the
// underline cursor at the console cursor when it is visible.
void Render(Image& image, bool blinkOn = true, bool cursorOn = false);
// Draws again only the pixels of the rectangle at (x, y), w x h (the text screen: every
// cell it touches) into an image Render made of the screen in the same mode.
void RenderPart(Image& image, int x, int y, int w, int h, bool blinkOn = true, bool cursorOn = false);

// A 6-bit DAC value widened to 8 bits.
inline std::uint8_t Widen(std::uint8_t v) {
  v &= 63;
  return static_cast<std::uint8_t>((v << 2) | (v >> 4));
}

}  // namespace Platform::ScreenImage
