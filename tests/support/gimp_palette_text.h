// SPDX-License-Identifier: MIT
// tests/support/gimp_palette_text.h — a GIMP palette's entries as a test reads them, strictly
// and apart from the converter's own reader: the header line, then "Name:", "Columns:" and
// comment lines, then one "R G B<tab>name" line an entry.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace TestSupport {

inline std::vector<std::array<std::uint8_t, 3>> GimpPaletteEntries(const std::string& text) {
  std::vector<std::array<std::uint8_t, 3>> entries;
  std::istringstream in(text);
  std::string line;
  EXPECT_TRUE(std::getline(in, line) && line == "GIMP Palette") << "first line: " << line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#' || line.rfind("Name: ", 0) == 0 || line.rfind("Columns: ", 0) == 0) continue;
    std::istringstream fields(line);
    int r = -1, g = -1, b = -1;
    fields >> r >> g >> b;
    EXPECT_TRUE(fields && r >= 0 && r <= 255 && g >= 0 && g <= 255 && b >= 0 && b <= 255) << "line: " << line;
    EXPECT_NE(line.find('\t'), std::string::npos) << "no name after the colour: " << line;
    entries.push_back({static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b)});
  }
  return entries;
}

}  // namespace TestSupport
