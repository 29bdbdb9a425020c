// SPDX-License-Identifier: MIT
// convert/pictures/cel_file.h — full-screen CEL pictures as runica-convert reads and writes them: a
// 32-byte header, the 768-byte palette, then 320x200 colour indices row by row from the top.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "convert/base/convert_files.h"

namespace Convert {

constexpr int kCelWidth = 320;
constexpr int kCelHeight = 200;
constexpr std::size_t kCelPixels = static_cast<std::size_t>(kCelWidth) * kCelHeight;
constexpr std::size_t kCelHeaderBytes = 32 + kPaletteBytes;
constexpr std::size_t kCelBytes = kCelHeaderBytes + kCelPixels;

struct Cel {
  Palette palette{};                                      // the header's, as stored
  std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(kCelPixels, 0);
};

// Exactly 64800 bytes; the 32-byte block before the palette may hold anything.
Cel ReadCelFile(const std::string& path);

// The file's bytes, with the header filled in as CEL writers do.
std::vector<std::uint8_t> CelFileBytes(const Cel& cel);

}  // namespace Convert
