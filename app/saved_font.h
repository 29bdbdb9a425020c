// SPDX-License-Identifier: MIT
// app/saved_font.h — starting with a font saved earlier (the hosts' --font FILE --size WxH):
// the file is checked and read before the program starts, then the glyph store is filled
// from it and the capture box set to its size.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Runica5 {

struct SavedFont {
  std::vector<std::uint8_t> bytes;   // 62 x width x height, as SAVE writes them
  int width = 0;
  int height = 0;
};

// "WxH" with W and H from 2 to 31 each (the box sizes); false for anything else.
bool ParseBoxSize(std::string_view text, int& width, int& height);

// Reads the font file at host path `path`, saved at the box size `size` ("WxH"). False,
// with one line for the user in `error`, when the size is not a box size or the file is
// missing, unreadable or not exactly 62 x W x H bytes (the line then names the sizes that
// would fit).
bool ReadSavedFont(const std::string& path, std::string_view size, SavedFont& font, std::string& error);

// The whole program, started with `font` in the glyph store (each cell's top left W x H)
// and the box at its size; nothing counts as unsaved.
void MainWithFont(const SavedFont& font);

}  // namespace Runica5
