// SPDX-License-Identifier: MIT
// app/glyph_commands.h — CLEAR and SAVE of the glyph store, and the quiet existence test.
#pragma once
#include <string>

namespace Runica5 {

void ClearFont();
void Save_the_font();
bool Exist(const std::string& FileName);

}  // namespace Runica5
