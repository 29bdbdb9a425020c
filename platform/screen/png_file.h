// SPDX-License-Identifier: MIT
// platform/screen/png_file.h — every PNG the programs write, through libpng: 8-bit RGB, RGBA or
// paletted pixels, into memory or into a file, with every failure reported.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/screen/screen_image.h"

namespace Platform::Png {

enum class Layout { Rgb, Rgba, Paletted };

// The pixels of one PNG, borrowed: `colours` (Rgb, Rgba) holds width x height 0xAARRGGBB
// values row by row, Rgb leaving out the alpha; `indices` (Paletted) one palette index a
// pixel, row by row, into `palette`, red, green, blue an entry (1 to 256 entries).
struct PngImage {
  int width = 0, height = 0;
  Layout layout = Layout::Rgb;
  std::span<const std::uint32_t> colours;
  std::span<const std::uint8_t> indices;
  std::span<const std::uint8_t> palette;
  bool fastest = false;  // zlib's fastest level and one filter, for screen shots; else libpng's defaults
};

PngImage RgbImage(int width, int height, std::span<const std::uint32_t> colours);
PngImage RgbaImage(int width, int height, std::span<const std::uint32_t> colours);
PngImage PalettedImage(int width, int height, std::span<const std::uint8_t> indices,
                       std::span<const std::uint8_t> palette);
// A screen as the window shows it: RGB, written for speed.
PngImage ScreenPng(const ScreenImage::Image& image);

// The bytes of `image` as a PNG file; false, with the reason in `error`, when its pixels do
// not match its size and layout, or libpng fails.
bool EncodePng(const PngImage& image, std::vector<std::uint8_t>& bytes, std::string& error);

// Writes `image` into the file at `path`, made or emptied first: meant for a temporary file
// of the caller's, which takes the PNG's name once this succeeded. The bytes go to the file
// as libpng makes them, nothing held back to flush, and every write and the close are
// checked; false, with `error` saying why ("No space left on device"), on any failure,
// when what the file holds is no PNG.
bool WritePngFile(const PngImage& image, const std::string& path, std::string& error);

}  // namespace Platform::Png
