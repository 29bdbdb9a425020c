// SPDX-License-Identifier: MIT
// app/lettering.cpp — WriteText: the menu font's lit cells in colour 50, 6 pixels a character.
#include "app/lettering.h"

#include "app/runica5.h"
#include "vga/vidro2.h"

namespace Runica5 {

void WriteText(std::int16_t X, std::int16_t Y, std::string msg, std::uint16_t where) {
  int count = 0;
  for (const char c : msg) {
    const int code = static_cast<unsigned char>(c);
    // The font has glyphs for " " to "]" only; any other character leaves a blank.
    if (code >= kFirstChar && code <= kLastChar) {
      const Letters& glyph = Font[static_cast<std::size_t>(code - kFirstChar)];
      for (int i = 1; i <= 5; ++i) {
        for (int j = 1; j <= 5; ++j) {
          if (glyph[i - 1][j - 1] != 0) {
            Vidro2::PutPixel(static_cast<std::uint16_t>(X + count + i), static_cast<std::uint16_t>(Y + j), 50,
                             where);
          }
        }
      }
    }
    count += 6;
  }
}

}  // namespace Runica5
