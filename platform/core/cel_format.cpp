// SPDX-License-Identifier: MIT
// platform/core/cel_format.cpp — writing a full-screen CEL file's bytes.
#include "platform/core/cel_format.h"

#include <algorithm>

namespace Platform::CelFormat {

namespace {

// Builds the file in one zero-filled buffer of fixed size and writes each field at its offset,
// words low byte first whatever the host's byte order, so 0x9119 is stored as 19 91.
void PutWord(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t value) {
  out[at] = static_cast<std::uint8_t>(value & 0xFF);
  out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

}  // namespace

std::vector<std::uint8_t> CelFileBytes(const std::array<std::uint8_t, kPaletteBytes>& palette,
                                       std::span<const std::uint8_t> pixels) {
  std::vector<std::uint8_t> out(kFileBytes, 0);
  PutWord(out, 0, 0x9119);
  PutWord(out, 2, kWidth);
  PutWord(out, 4, kHeight);
  PutWord(out, 6, 0);  // x offset
  PutWord(out, 8, 0);  // y offset
  out[10] = 8;         // bits a pixel
  out[11] = 0;         // not compressed
  const auto imageBytes = static_cast<std::uint32_t>(kPixels);
  // 64000 is 0xFA00, so bytes 12 to 15 become 00 FA 00 00.
  for (std::size_t i = 0; i < 4; ++i) out[12 + i] = static_cast<std::uint8_t>(imageBytes >> (8 * i));
  std::copy(palette.begin(), palette.end(), out.begin() + kPaletteAt);
  // The smaller count keeps a long span from running past the buffer and a short one from being
  // read beyond its end.
  std::copy_n(pixels.begin(), std::min(pixels.size(), kPixels), out.begin() + kHeaderBytes);
  return out;
}

}  // namespace Platform::CelFormat
