// SPDX-License-Identifier: MIT
// platform/core/colour_table.cpp — the VGA DAC and its power-on palette.
#include "platform/core/colour_table.h"

#include <cstddef>

namespace Platform::ColourTable {
namespace {

using Palette = std::array<std::uint8_t, 768>;

// One ring of 24 hues at fixed intensity and saturation: the five component levels run
// blue, magenta, red, yellow, green, cyan and back towards blue.
void AddRing(Palette& p, std::size_t& at, const std::uint8_t (&v)[5]) {
  auto put = [&](int r, int g, int b) {
    p[at++] = v[r];
    p[at++] = v[g];
    p[at++] = v[b];
  };
  for (int i = 0; i <= 4; ++i) put(i, 0, 4);     // red rises under full blue
  for (int i = 3; i >= 0; --i) put(4, 0, i);     // blue falls
  for (int i = 1; i <= 4; ++i) put(4, i, 0);     // green rises
  for (int i = 3; i >= 0; --i) put(i, 4, 0);     // red falls
  for (int i = 1; i <= 4; ++i) put(0, 4, i);     // blue rises
  for (int i = 3; i >= 1; --i) put(0, i, 4);     // green falls
}

Palette MakePowerOnPalette() {
  Palette p{};
  std::size_t at = 0;
  static const std::uint8_t kEga[16][3] = {
      {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
      {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
      {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
  for (const auto& c : kEga) {
    p[at++] = c[0];
    p[at++] = c[1];
    p[at++] = c[2];
  }
  static const std::uint8_t kGrey[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
  for (std::uint8_t g : kGrey) {
    p[at++] = g;
    p[at++] = g;
    p[at++] = g;
  }
  static const std::uint8_t kRings[9][5] = {
      {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},   // high intensity
      {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},   // medium
      {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};  // low
  for (const auto& ring : kRings) AddRing(p, at, ring);
  // Entries 248..255 stay black.
  return p;
}

const Palette kPowerOn = MakePowerOnPalette();
Palette entries = kPowerOn;
std::uint8_t writeIndex = 0;
int component = 0;

}  // namespace

void Reset() {
  entries = kPowerOn;
  writeIndex = 0;
  component = 0;
}

void OutIndex(std::uint8_t entry) {
  writeIndex = entry;
  component = 0;
}

void OutData(std::uint8_t value) {
  entries[static_cast<std::size_t>(writeIndex) * 3 + static_cast<std::size_t>(component)] = value & 63;
  if (++component == 3) {
    component = 0;
    ++writeIndex;  // the DAC moves on to the next entry by itself, wrapping after 255
  }
}

const std::array<std::uint8_t, 768>& Entries() { return entries; }
const std::array<std::uint8_t, 768>& PowerOnPalette() { return kPowerOn; }

}  // namespace Platform::ColourTable
