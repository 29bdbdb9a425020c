// SPDX-License-Identifier: MIT
// convert/pictures/cel_file.h — full-screen CEL pictures as runica-convert reads and writes them: a
// 32-byte header, the 768-byte palette, then 320x200 colour indices row by row from the top.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "convert/base/convert_files.h"
#include "platform/core/cel_format.h"

namespace Convert {

constexpr int kCelWidth = Platform::CelFormat::kWidth;
constexpr int kCelHeight = Platform::CelFormat::kHeight;
constexpr std::size_t kCelPixels = Platform::CelFormat::kPixels;
constexpr std::size_t kCelHeaderBytes = Platform::CelFormat::kHeaderBytes;
constexpr std::size_t kCelBytes = Platform::CelFormat::kFileBytes;

struct Cel {
  Palette palette{};                                      // the header's, as stored
  std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(kCelPixels, 0);
};

// Exactly 64800 bytes; the 32-byte block before the palette may hold anything.
Cel ReadCelFile(const std::string& path);

// The file's bytes, as Platform::CelFormat::CelFileBytes writes them.
std::vector<std::uint8_t> CelFileBytes(const Cel& cel);

}  // namespace Convert
