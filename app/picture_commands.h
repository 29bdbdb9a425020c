// SPDX-License-Identifier: MIT
// app/picture_commands.h — LOAD CEL and LOAD PAL through the text-mode browser, and the
// palette reload that follows every return to graphics mode.
#pragma once
#include <cstdint>
#include <string>

namespace Runica5 {

// What LOAD CEL and LOAD PAL do with the file chosen: its size measured into `size`, then,
// when it is a picture's (64800 bytes) or a palette's (768 bytes), the picture is loaded
// into the virtual screen or the palette named in PallFile; false, with nothing changed,
// for a file of another size.
bool TakeCel(const std::string& pic, std::int32_t& size);
bool TakePallette(const std::string& pic, std::int32_t& size);

void GetCel();
void Getpallette();
// Sets the colour table from a 768-byte palette file if it can still be read; otherwise
// leaves the colour table as it is and returns false. Never ends the program.
bool ReloadPalette(const std::string& name);

}  // namespace Runica5
