// SPDX-License-Identifier: MIT
// convert/pictures/picture_decode.cpp — which decoder a picture's bytes go to (by the signatures
// of the table of formats), and the size checks every decoder makes before it stores a pixel.
#include "convert/pictures/picture_decode.h"

#include <algorithm>

#include "convert/pictures/picture_formats.h"

namespace Convert {

namespace {

std::string Size(std::int64_t width, std::int64_t height) { return std::to_string(width) + "x" + std::to_string(height); }

// Shared by every decoder in the process, through CheckPictureSize.
std::int64_t gSide = kMaxPictureSide, gPixels = kMaxPicturePixels;

}  // namespace

// Each call is measured against the constants, not the limits in force: a side of 100 and then
// 5000 leaves 5000, while 20000 gives 16384.
void LowerPictureLimits(std::int64_t side, std::int64_t pixels) {
  gSide = std::min(side, kMaxPictureSide);
  gPixels = std::min(pixels, kMaxPicturePixels);
}

void CheckPictureSize(const char* format, std::int64_t width, std::int64_t height) {
  if (width <= 0 || height <= 0) Damaged(format, "a picture of " + Size(width, height) + " pixels");
  // The sides are tested first, so the product is at most 16384 * 16384 and cannot overflow,
  // whatever a header declares. 16384x4096 is exactly 64 << 20 pixels and passes; 16384x4097 does
  // not.
  if (width > gSide || height > gSide || width * height > gPixels) {
    throw PictureError("too large: a " + std::string(format) + " of " + Size(width, height) +
                       " pixels; runica-convert reads pictures of at most 16384 pixels a side and 64 megapixels");
  }
}

void StartPicture(DecodedPicture& picture, const char* format, std::int64_t width, std::int64_t height, bool indexed) {
  // Has to precede the casts to int and the multiplication below, which rely on the bounded size.
  CheckPictureSize(format, width, height);
  picture.width = static_cast<int>(width);
  picture.height = static_cast<int>(height);
  picture.indexed = indexed;
  // A 320x200 picture takes 64000 bytes indexed, 192000 otherwise. They start as 0.
  picture.pixels.assign(static_cast<std::size_t>(width * height) * (indexed ? 1 : 3), 0);
}

void Truncated(const char* format) { throw PictureError(std::string("truncated: the ") + format + " file ends early"); }

void Damaged(const char* format, const std::string& what) {
  throw PictureError(std::string("damaged ") + format + ": " + what);
}

DecodedPicture DecodePicture(std::span<const std::uint8_t> bytes, bool maybeTga) {
  if (bytes.empty()) throw PictureError("an empty file, not a picture");
  for (const PictureFormat& format : PictureFormats()) {
    // The first match in table order decides; if its decoder throws, no other format is tried.
    if (format.hasSignature != nullptr && format.hasSignature(bytes)) return format.decode(bytes);
  }
  // Reached only when no signature matched, so a PNG named as a TGA still decodes as PNG.
  if (maybeTga) {
    for (const PictureFormat& format : PictureFormats()) {
      if (format.hasSignature == nullptr) return format.decode(bytes);
    }
  }
  throw PictureError("not a picture runica-convert can read (" + PictureFormatList() + ")");
}

}  // namespace Convert
