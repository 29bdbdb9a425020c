// SPDX-License-Identifier: MIT
// app/picture_commands.h — LOAD CEL and LOAD PAL through the text-mode browser, and the
// palette reload that follows every return to graphics mode.
#pragma once
#include <string>

namespace Runica5 {

void GetCel();
void Getpallette();
// Sets the colour table from a 768-byte palette file if it can still be read; otherwise
// leaves the colour table as it is and returns false. Never ends the program.
bool ReloadPalette(const std::string& name);

}  // namespace Runica5
