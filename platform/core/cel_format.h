// SPDX-License-Identifier: MIT
// platform/core/cel_format.h — the full-screen CEL file as every writer here fills it: an
// 800-byte header (a 32-byte block, then the 768-byte palette of 6-bit values) and 320x200
// colour indices row by row from the top. The data files' SAMPLE.CEL and runica-convert's
// pictures both come from CelFileBytes.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace Platform::CelFormat {

constexpr int kWidth = 320;
constexpr int kHeight = 200;
constexpr std::size_t kPixels = static_cast<std::size_t>(kWidth) * kHeight;
constexpr std::size_t kPaletteAt = 32;  // the palette follows the 32-byte block
constexpr std::size_t kPaletteBytes = 768;
constexpr std::size_t kHeaderBytes = kPaletteAt + kPaletteBytes;
constexpr std::size_t kFileBytes = kHeaderBytes + kPixels;  // 64800

// The file's bytes: the 32-byte block (signature 9119h, width, height, x and y offset 0, 8
// bits a pixel, not compressed, the image's size, zeros), `palette`, then the first 64000
// of `pixels`; pixels it does not give are 0.
std::vector<std::uint8_t> CelFileBytes(const std::array<std::uint8_t, kPaletteBytes>& palette,
                                       std::span<const std::uint8_t> pixels);

}  // namespace Platform::CelFormat
