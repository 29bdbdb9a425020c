// SPDX-License-Identifier: MIT
// convert/pictures/picture_decode.h — the pictures runica-convert reads (the formats of
// picture_formats.h) decoded from their bytes, as made for untrusted input: the declared
// size is checked against the limits below before any pixel is decoded or stored, a file
// that ends early is "truncated", broken pixel data "damaged", and nothing is printed. One
// decoder a file.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace Convert {

// The largest picture runica-convert decodes: what a phone camera takes, with room.
constexpr std::int64_t kMaxPictureSide = 16384;
constexpr std::int64_t kMaxPicturePixels = std::int64_t{64} << 20;  // 64 megapixels
// The largest picture file read at all: a 64-megapixel BMP of 32 bits a pixel, and more.
constexpr std::size_t kMaxPictureFileBytes = std::size_t{320} << 20;

// The limits CheckPictureSize applies: those above, unless lowered (a fuzz target does, to
// keep each of its runs small). A lower limit is never raised past those above.
void LowerPictureLimits(std::int64_t side, std::int64_t pixels);

// Why a picture could not be decoded, as the second half of "FILE: REASON".
class PictureError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct DecodedPicture {
  int width = 0, height = 0;
  bool indexed = false;                // colour indices and their palette
  std::size_t colours = 0;             // palette entries the file gives (indexed)
  std::array<std::uint8_t, 768> palette{};  // 8-bit red, green, blue an entry; the rest 0
  // Row by row from the top: an index a pixel (indexed), or red, green, blue a pixel.
  std::vector<std::uint8_t> pixels;
};

// Decodes `bytes`, known by their signature (the table in picture_formats.h); a TGA, which
// has none, only when `maybeTga` (its file name says so: NamedForFormatWithoutSignature).
// Throws PictureError.
DecodedPicture DecodePicture(std::span<const std::uint8_t> bytes, bool maybeTga);

// The decoders, each of one format, called when the signature matched.
DecodedPicture DecodePng(std::span<const std::uint8_t> bytes);
DecodedPicture DecodeJpeg(std::span<const std::uint8_t> bytes);
DecodedPicture DecodeGif(std::span<const std::uint8_t> bytes);
DecodedPicture DecodeBmp(std::span<const std::uint8_t> bytes);
DecodedPicture DecodePcx(std::span<const std::uint8_t> bytes);
DecodedPicture DecodeTga(std::span<const std::uint8_t> bytes);

// What the decoders share. Throws "too large" beyond the limits, "damaged" for no pixels.
void CheckPictureSize(const char* format, std::int64_t width, std::int64_t height);
// Checks the size, then sets it and makes room for the pixels (1 or 3 bytes each).
void StartPicture(DecodedPicture& picture, const char* format, std::int64_t width, std::int64_t height, bool indexed);
[[noreturn]] void Truncated(const char* format);
[[noreturn]] void Damaged(const char* format, const std::string& what);

// Little-endian fields of a header, read within the file's bytes only.
class ByteReader {
 public:
  ByteReader(std::span<const std::uint8_t> bytes, const char* format) : bytes_(bytes), format_(format) {}
  std::size_t size() const { return bytes_.size(); }
  bool Has(std::size_t at, std::size_t count) const { return at <= bytes_.size() && count <= bytes_.size() - at; }
  // Throws "truncated" when the file ends before at + count.
  void Need(std::size_t at, std::size_t count) const {
    if (!Has(at, count)) Truncated(format_);
  }
  std::uint8_t U8(std::size_t at) const {
    Need(at, 1);
    return bytes_[at];
  }
  std::uint16_t U16(std::size_t at) const {
    Need(at, 2);
    return static_cast<std::uint16_t>(bytes_[at] | bytes_[at + 1] << 8);
  }
  std::uint32_t U32(std::size_t at) const {
    Need(at, 4);
    return static_cast<std::uint32_t>(bytes_[at]) | static_cast<std::uint32_t>(bytes_[at + 1]) << 8 |
           static_cast<std::uint32_t>(bytes_[at + 2]) << 16 | static_cast<std::uint32_t>(bytes_[at + 3]) << 24;
  }
  const std::uint8_t* At(std::size_t at, std::size_t count) const {
    Need(at, count);
    return bytes_.data() + at;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  const char* format_;
};

}  // namespace Convert
