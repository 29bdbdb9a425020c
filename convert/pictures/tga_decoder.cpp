// SPDX-License-Identifier: MIT
// convert/pictures/tga_decoder.cpp — Truevision TGA, raw or run-length: colour-mapped pictures of 8
// bits a pixel keep their indices and colour map; true-colour (15, 16, 24, 32 bits) and grey
// ones become red, green, blue. Rows from the bottom or the top, columns from either side,
// as the header says. Every pixel must be in the file.
#include <algorithm>

#include "convert/pictures/picture_decode.h"

namespace Convert {

namespace {

constexpr const char* kFormat = "TGA";
constexpr std::size_t kHeaderBytes = 18;

struct Header {
  int type = 0;  // 1 colour-mapped, 2 true colour, 3 grey; +8 run-length
  bool runLength = false;
  std::size_t mapFirst = 0, mapLength = 0, mapBits = 0;
  std::int64_t width = 0, height = 0;
  std::size_t bits = 0;
  bool fromTop = false, fromRight = false;
};

// A 15- or 16-bit colour (five bits each, red highest), or a colour of 24 or 32 bits
// (blue first), as 8-bit red, green, blue.
void Colour(const std::uint8_t* stored, std::size_t bits, std::uint8_t* rgb) {
  if (bits == 15 || bits == 16) {
    const unsigned v = stored[0] | stored[1] << 8;
    const auto five = [](unsigned c) { return static_cast<std::uint8_t>((c << 3) | (c >> 2)); };
    rgb[0] = five((v >> 10) & 31), rgb[1] = five((v >> 5) & 31), rgb[2] = five(v & 31);
  } else {
    rgb[0] = stored[2], rgb[1] = stored[1], rgb[2] = stored[0];
  }
}

}  // namespace

DecodedPicture DecodeTga(std::span<const std::uint8_t> bytes) {
  const ByteReader in(bytes, kFormat);
  in.Need(0, kHeaderBytes);
  Header h;
  const std::size_t idLength = in.U8(0);
  const int mapType = in.U8(1);
  h.type = in.U8(2) & 7;
  h.runLength = (in.U8(2) & 8) != 0;
  h.mapFirst = in.U16(3), h.mapLength = in.U16(5), h.mapBits = in.U8(7);
  h.width = in.U16(12), h.height = in.U16(14);
  h.bits = in.U8(16);
  h.fromRight = (in.U8(17) & 0x10) != 0;
  h.fromTop = (in.U8(17) & 0x20) != 0;
  if (mapType > 1 || h.type < 1 || h.type > 3 || (in.U8(2) & ~0x0Bu) != 0) {
    throw PictureError("not a picture runica-convert can read (not a TGA of a known kind)");
  }
  const bool indexed = h.type == 1;
  if (indexed && (mapType != 1 || h.bits != 8)) Damaged(kFormat, "a colour-mapped picture without 8-bit indices");
  if (h.type == 2 && h.bits != 15 && h.bits != 16 && h.bits != 24 && h.bits != 32) {
    Damaged(kFormat, std::to_string(h.bits) + " bits a pixel");
  }
  if (h.type == 3 && h.bits != 8) Damaged(kFormat, std::to_string(h.bits) + "-bit grey");
  if (mapType == 1 && h.mapBits != 15 && h.mapBits != 16 && h.mapBits != 24 && h.mapBits != 32) {
    Damaged(kFormat, "colour map entries of " + std::to_string(h.mapBits) + " bits");
  }
  CheckPictureSize(kFormat, h.width, h.height);

  DecodedPicture picture;
  std::size_t at = kHeaderBytes + idLength;
  if (mapType == 1) {
    const std::size_t entry = (h.mapBits + 7) / 8;
    const std::uint8_t* map = in.At(at, h.mapLength * entry);
    at += h.mapLength * entry;
    if (indexed) {
      if (h.mapFirst + h.mapLength > 256) Damaged(kFormat, "a colour map past entry 255");
      picture.colours = h.mapFirst + h.mapLength;
      for (std::size_t i = 0; i < h.mapLength; ++i) {
        Colour(map + i * entry, h.mapBits, picture.palette.data() + 3 * (h.mapFirst + i));
      }
    }
  }

  const std::size_t pixelBytes = (h.bits + 7) / 8;
  const std::size_t count = static_cast<std::size_t>(h.width * h.height);
  // Raw pixels must all be there; a run-length packet of a few bytes gives at most 128.
  const std::size_t stored = bytes.size() - std::min(bytes.size(), at);
  if (h.runLength ? stored / (1 + pixelBytes) * 128 < count : stored / pixelBytes < count) Truncated(kFormat);
  StartPicture(picture, kFormat, h.width, h.height, indexed);

  const std::size_t width = static_cast<std::size_t>(h.width), height = static_cast<std::size_t>(h.height);
  const auto put = [&](std::size_t p, const std::uint8_t* source) {
    std::size_t x = p % width, y = p / width;
    if (h.fromRight) x = width - 1 - x;
    if (!h.fromTop) y = height - 1 - y;
    const std::size_t to = y * width + x;
    if (indexed) {
      picture.pixels[to] = source[0];
    } else if (h.type == 3) {
      std::fill_n(picture.pixels.begin() + static_cast<std::ptrdiff_t>(3 * to), 3, source[0]);
    } else {
      Colour(source, h.bits, picture.pixels.data() + 3 * to);
    }
  };
  std::size_t p = 0;
  while (p < count) {
    if (!h.runLength) {
      put(p++, in.At(at, pixelBytes));
      at += pixelBytes;
      continue;
    }
    const std::uint8_t packet = in.U8(at++);
    const std::size_t n = (packet & 0x7Fu) + 1;
    if (n > count - p) Damaged(kFormat, "a run-length packet past the last pixel");
    if (packet & 0x80) {
      const std::uint8_t* value = in.At(at, pixelBytes);
      at += pixelBytes;
      for (std::size_t i = 0; i < n; ++i) put(p++, value);
    } else {
      const std::uint8_t* values = in.At(at, n * pixelBytes);
      at += n * pixelBytes;
      for (std::size_t i = 0; i < n; ++i) put(p++, values + i * pixelBytes);
    }
  }
  return picture;
}

}  // namespace Convert
