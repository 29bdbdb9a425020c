// SPDX-License-Identifier: MIT
// convert/pictures/bmp_decoder.cpp — Windows and OS/2 bitmaps: 1, 2, 4 and 8 bits a pixel with their
// palette (indices kept), run-length RLE8 and RLE4, and 16, 24 and 32 bits (plain or with
// bit masks) as red, green, blue. Every field is read within the file; the size is checked
// before any pixel is stored; a file without all its pixel rows is truncated.
#include <bit>
#include <cstdint>

#include "convert/pictures/picture_decode.h"

namespace Convert {

namespace {

constexpr const char* kFormat = "BMP";

enum Compression : std::uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6 };

// One colour channel of a bit mask: where it sits and how many bits it has.
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0, bits = 0;

  static Channel Of(std::uint32_t mask) {
    Channel c;
    c.mask = mask;
    if (mask == 0) return c;
    c.shift = std::countr_zero(mask);
    c.bits = std::popcount(mask);
    if (c.bits + c.shift > 32 || (mask >> c.shift) != (c.bits == 32 ? ~0u : (1u << c.bits) - 1u)) {
      Damaged(kFormat, "a colour mask of separate bits");
    }
    return c;
  }
  std::uint8_t Eight(std::uint32_t pixel) const {
    if (bits == 0) return 0;
    const std::uint32_t value = (pixel & mask) >> shift;
    if (bits >= 8) return static_cast<std::uint8_t>(value >> (bits - 8));
    return static_cast<std::uint8_t>(value * 255u / ((1u << bits) - 1u));
  }
};

struct Header {
  std::uint32_t dataAt = 0;      // where the pixels start
  std::uint32_t headerSize = 0;  // the information header's
  std::int64_t width = 0, height = 0;
  bool topDown = false;
  int bits = 0;
  std::uint32_t compression = kRgb;
  std::uint32_t coloursUsed = 0;
  Channel red, green, blue;
};

Header ReadHeader(const ByteReader& in) {
  Header h;
  h.dataAt = in.U32(10);
  h.headerSize = in.U32(14);
  if (h.headerSize == 12) {  // OS/2 1.x
    h.width = in.U16(18);
    h.height = in.U16(20);
    h.bits = in.U16(24);
  } else if (h.headerSize == 40 || h.headerSize == 52 || h.headerSize == 56 || h.headerSize == 108 ||
             h.headerSize == 124) {
    h.width = static_cast<std::int32_t>(in.U32(18));
    const std::int32_t height = static_cast<std::int32_t>(in.U32(22));
    h.topDown = height < 0;
    h.height = height < 0 ? -static_cast<std::int64_t>(height) : height;
    h.bits = in.U16(28);
    h.compression = in.U32(30);
    h.coloursUsed = in.U32(46);
  } else {
    throw PictureError("not a BMP runica-convert can read (an information header of " +
                       std::to_string(h.headerSize) + " bytes)");
  }
  CheckPictureSize(kFormat, h.width, h.height);
  const bool rle = h.compression == kRle8 || h.compression == kRle4;
  if (h.compression == kRle8 && h.bits != 8) Damaged(kFormat, "RLE8 with " + std::to_string(h.bits) + " bits a pixel");
  if (h.compression == kRle4 && h.bits != 4) Damaged(kFormat, "RLE4 with " + std::to_string(h.bits) + " bits a pixel");
  if (rle && h.topDown) Damaged(kFormat, "run-length rows from the top");
  const bool masks = h.compression == kBitFields || h.compression == kAlphaBitFields;
  if (masks && h.bits != 16 && h.bits != 32) Damaged(kFormat, "bit masks with " + std::to_string(h.bits) + " bits a pixel");
  if (h.compression != kRgb && !rle && !masks) {
    throw PictureError("not a BMP runica-convert can read (compression " + std::to_string(h.compression) + ")");
  }
  if (h.bits != 1 && h.bits != 2 && h.bits != 4 && h.bits != 8 && h.bits != 16 && h.bits != 24 && h.bits != 32) {
    Damaged(kFormat, std::to_string(h.bits) + " bits a pixel");
  }
  if (masks) {
    // The masks follow a 40-byte header; larger headers hold them.
    h.red = Channel::Of(in.U32(54));
    h.green = Channel::Of(in.U32(58));
    h.blue = Channel::Of(in.U32(62));
  } else if (h.bits == 16) {
    h.red = Channel::Of(0x7C00), h.green = Channel::Of(0x03E0), h.blue = Channel::Of(0x001F);
  } else if (h.bits == 32) {
    h.red = Channel::Of(0xFF0000), h.green = Channel::Of(0xFF00), h.blue = Channel::Of(0xFF);
  }
  return h;
}

void ReadPalette(const ByteReader& in, const Header& h, DecodedPicture& picture) {
  const std::size_t most = std::size_t{1} << h.bits;
  const std::size_t count = h.coloursUsed == 0 ? most : h.coloursUsed;
  if (count > 256) Damaged(kFormat, std::to_string(h.coloursUsed) + " palette entries");
  const std::size_t entry = h.headerSize == 12 ? 3 : 4;
  std::size_t at = 14 + std::size_t{h.headerSize};
  if (h.headerSize == 40 && h.compression == kBitFields) at += 12;
  const std::uint8_t* table = in.At(at, count * entry);
  picture.colours = count;
  for (std::size_t i = 0; i < count; ++i) {
    picture.palette[3 * i] = table[entry * i + 2];
    picture.palette[3 * i + 1] = table[entry * i + 1];
    picture.palette[3 * i + 2] = table[entry * i];
  }
}

// Row y of the file (counted as stored) is row `Row(y)` of the picture.
std::size_t Row(const Header& h, std::int64_t y) {
  return static_cast<std::size_t>(h.topDown ? y : h.height - 1 - y);
}

std::size_t Stride(const Header& h) { return (static_cast<std::size_t>(h.width) * static_cast<std::size_t>(h.bits) + 31) / 32 * 4; }

void ReadPlain(const ByteReader& in, const Header& h, DecodedPicture& picture) {
  const std::size_t width = static_cast<std::size_t>(h.width);
  const std::size_t stride = Stride(h);
  const std::uint8_t* data = in.At(h.dataAt, stride * static_cast<std::size_t>(h.height));
  for (std::int64_t y = 0; y < h.height; ++y) {
    const std::uint8_t* row = data + static_cast<std::size_t>(y) * stride;
    std::uint8_t* out = picture.pixels.data() + Row(h, y) * width * (picture.indexed ? 1 : 3);
    for (std::size_t x = 0; x < width; ++x) {
      if (h.bits <= 8) {
        const std::size_t bit = x * static_cast<std::size_t>(h.bits);
        const int shift = 8 - h.bits - static_cast<int>(bit % 8);
        out[x] = static_cast<std::uint8_t>((row[bit / 8] >> shift) & ((1 << h.bits) - 1));
        continue;
      }
      std::uint8_t* rgb = out + 3 * x;
      if (h.bits == 24) {
        rgb[0] = row[3 * x + 2], rgb[1] = row[3 * x + 1], rgb[2] = row[3 * x];
        continue;
      }
      const std::uint32_t pixel =
          h.bits == 16 ? static_cast<std::uint32_t>(row[2 * x] | row[2 * x + 1] << 8)
                       : static_cast<std::uint32_t>(row[4 * x]) | static_cast<std::uint32_t>(row[4 * x + 1]) << 8 |
                             static_cast<std::uint32_t>(row[4 * x + 2]) << 16 |
                             static_cast<std::uint32_t>(row[4 * x + 3]) << 24;
      rgb[0] = h.red.Eight(pixel), rgb[1] = h.green.Eight(pixel), rgb[2] = h.blue.Eight(pixel);
    }
  }
}

// RLE8 and RLE4, from the bottom row up; pixels no run reaches stay 0, runs past the right
// edge are cut there. The data must reach its end-of-picture mark.
void ReadRunLength(const ByteReader& in, const Header& h, DecodedPicture& picture) {
  const bool four = h.compression == kRle4;
  const std::size_t width = static_cast<std::size_t>(h.width);
  std::size_t at = h.dataAt;
  std::size_t x = 0;
  std::int64_t y = 0;
  const auto put = [&](std::uint8_t index) {
    if (x < width && y < h.height) picture.pixels[Row(h, y) * width + x] = index;
    ++x;
  };
  for (;;) {
    const std::uint8_t count = in.U8(at), value = in.U8(at + 1);
    at += 2;
    if (count > 0) {
      for (unsigned i = 0; i < count && x <= width; ++i) {
        put(four ? static_cast<std::uint8_t>(i % 2 == 0 ? value >> 4 : value & 15) : value);
      }
      continue;
    }
    if (value == 0) {  // end of the row
      x = 0;
      ++y;
      if (y > h.height) Damaged(kFormat, "run-length rows past the picture");
    } else if (value == 1) {  // end of the picture
      return;
    } else if (value == 2) {  // move right and up
      x += in.U8(at);
      y += in.U8(at + 1);
      at += 2;
      if (x > width || y > h.height) Damaged(kFormat, "a run-length move out of the picture");
    } else {  // `value` pixels as they are, padded to 16 bits
      const std::size_t bytes = four ? (value + 1u) / 2u : value;
      const std::uint8_t* run = in.At(at, bytes);
      for (unsigned i = 0; i < value && x <= width; ++i) {
        put(four ? static_cast<std::uint8_t>(i % 2 == 0 ? run[i / 2] >> 4 : run[i / 2] & 15) : run[i]);
      }
      at += (bytes + 1) & ~std::size_t{1};
    }
  }
}

}  // namespace

DecodedPicture DecodeBmp(std::span<const std::uint8_t> bytes) {
  const ByteReader in(bytes, kFormat);
  const Header h = ReadHeader(in);
  DecodedPicture picture;
  const bool indexed = h.bits <= 8;
  if (indexed) ReadPalette(in, h, picture);
  // All the rows (or the start of the runs) must be in the file before room is made for them.
  const bool rle = h.compression == kRle8 || h.compression == kRle4;
  in.Need(h.dataAt, rle ? 2 : Stride(h) * static_cast<std::size_t>(h.height));
  StartPicture(picture, kFormat, h.width, h.height, indexed);
  if (rle) {
    ReadRunLength(in, h, picture);
  } else {
    ReadPlain(in, h, picture);
  }
  return picture;
}

}  // namespace Convert
