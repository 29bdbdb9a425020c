// SPDX-License-Identifier: MIT
// convert/pictures/cel_file.cpp — reading and writing full-screen CEL pictures.
#include "convert/pictures/cel_file.h"

#include <algorithm>

namespace Convert {

namespace {

// Converts between a Cel in memory and the fixed layout of its file, where the palette starts at
// byte 32 and the pixels at byte 800. Numbers are stored low byte first: PutWord writes 320
// (0x0140) as 40 01. Header fields are written but not examined on reading.
void PutWord(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t value) {
  out[at] = static_cast<std::uint8_t>(value & 0xFF);
  out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

}  // namespace

Cel ReadCelFile(const std::string& path) {
  const std::vector<std::uint8_t> bytes = ReadFileOfSize(path, kCelBytes, [](std::uint64_t actual) {
    return "not a full-screen CEL (" + std::to_string(actual) + " bytes, a full-screen CEL has " +
           std::to_string(kCelBytes) + ")";
  });
  Cel cel;
  // Both copies rely on `bytes` having the full kCelBytes.
  std::copy_n(bytes.begin() + 32, kPaletteBytes, cel.palette.begin());
  std::copy_n(bytes.begin() + kCelHeaderBytes, kCelPixels, cel.pixels.begin());
  return cel;
}

std::vector<std::uint8_t> CelFileBytes(const Cel& cel) {
  std::vector<std::uint8_t> out(kCelBytes, 0);
  PutWord(out, 0, 0x9119);
  PutWord(out, 2, kCelWidth);
  PutWord(out, 4, kCelHeight);
  PutWord(out, 6, 0);  // x offset
  PutWord(out, 8, 0);  // y offset
  out[10] = 8;         // bits per pixel
  out[11] = 0;         // not compressed
  const auto imageBytes = static_cast<std::uint32_t>(kCelPixels);
  // 64000 is 0xFA00, stored as 00 FA 00 00.
  for (std::size_t i = 0; i < 4; ++i) out[12 + i] = static_cast<std::uint8_t>(imageBytes >> (8 * i));
  std::copy(cel.palette.begin(), cel.palette.end(), out.begin() + 32);
  // Too few pixels leave the rest at colour 0; extra ones are dropped, so the size stays fixed.
  std::copy_n(cel.pixels.begin(), std::min(cel.pixels.size(), kCelPixels), out.begin() + kCelHeaderBytes);
  return out;
}

}  // namespace Convert
