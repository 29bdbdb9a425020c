// SPDX-License-Identifier: MIT
// platform/core/font_sizes.h — the sizes of a font file as SAVE writes it (62 glyphs at the
// capture box's size, each side 2..31), for the program's hosts and runica-convert alike.
#pragma once
#include <cstdint>
#include <string>

namespace Platform::FontSizes {

constexpr int kGlyphs = 62;                          // " " (32) to "]" (93)
constexpr int kSmallestSide = 2, kLargestSide = 31;  // the box's inside, each way

constexpr bool IsSide(int side) { return side >= kSmallestSide && side <= kLargestSide; }

// The bytes of a font file saved at box size width x height.
constexpr std::uint64_t FileBytes(int width, int height) {
  return static_cast<std::uint64_t>(kGlyphs) * static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
}

// The box sizes at which a file of `bytes` bytes is a font file, as "10x10, 20x5", width
// first, smallest first; empty when none is.
std::string SizesThatFit(std::uint64_t bytes);

}  // namespace Platform::FontSizes
