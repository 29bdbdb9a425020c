// SPDX-License-Identifier: MIT
// platform/screen/png_file.h — a screen image as a PNG file, written for speed: the fastest
// zlib level, the pixels exact.
#pragma once
#include <string>

#include "platform/screen/screen_image.h"

namespace Platform::ScreenImage {

// Writes `image` as an 8-bit RGB PNG at `path`; false when the file cannot be written.
bool WritePng(const Image& image, const std::string& path);

}  // namespace Platform::ScreenImage
