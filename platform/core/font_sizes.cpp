// SPDX-License-Identifier: MIT
// platform/core/font_sizes.cpp — the box sizes a font file of some length fits.
#include "platform/core/font_sizes.h"

namespace Platform::FontSizes {

std::string SizesThatFit(std::uint64_t bytes) {
  std::string sizes;
  for (int w = kSmallestSide; w <= kLargestSide; ++w) {
    for (int h = kSmallestSide; h <= kLargestSide; ++h) {
      if (FileBytes(w, h) != bytes) continue;
      if (!sizes.empty()) sizes += ", ";
      sizes += std::to_string(w) + "x" + std::to_string(h);
    }
  }
  return sizes;
}

}  // namespace Platform::FontSizes
