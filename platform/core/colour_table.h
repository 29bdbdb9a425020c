// SPDX-License-Identifier: MIT
// platform/core/colour_table.h — the VGA DAC: 256 entries of 6-bit red, green and blue,
// written through the index port 3C8h and the data port 3C9h.
#pragma once
#include <array>
#include <cstdint>

namespace Platform::ColourTable {

void Reset();                        // the power-on palette
void OutIndex(std::uint8_t entry);   // port 3C8h
void OutData(std::uint8_t value);    // port 3C9h; the DAC keeps the low 6 bits

const std::array<std::uint8_t, 768>& Entries();        // as last set, 6-bit values
const std::array<std::uint8_t, 768>& PowerOnPalette(); // the VGA default palette, 6-bit

}  // namespace Platform::ColourTable
