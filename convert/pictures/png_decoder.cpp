// SPDX-License-Identifier: MIT
// convert/pictures/png_decoder.cpp — PNG through libpng, with its limits set. Paletted pictures keep
// their indices (1, 2 and 4 bits unpacked to a byte each); all others become 8-bit red,
// green, blue without alpha. Ancillary chunks are skipped, damaged or not; warnings are
// dropped. libpng reports errors by longjmp, so each step that may
// fail runs in a function of its own with nothing to destroy, and says how it went.
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "convert/pictures/picture_decode.h"

namespace Convert {

namespace {

constexpr const char* kFormat = "PNG";

struct Source {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at;
  bool ranOut;
  bool tooLarge;  // beyond the limits set with png_set_user_limits
  char message[200];
};

void ReadBytes(png_structp png, png_bytep out, png_size_t count) {
  auto* source = static_cast<Source*>(png_get_io_ptr(png));
  if (count > source->size - source->at) {
    source->ranOut = true;
    png_error(png, "the file ends early");
  }
  std::memcpy(out, source->data + source->at, count);
  source->at += count;
}

void OnError(png_structp png, png_const_charp message) {
  auto* source = static_cast<Source*>(png_get_error_ptr(png));
  std::snprintf(source->message, sizeof source->message, "%s", message);
  png_longjmp(png, 1);
}

// Warnings are not shown; the one that comes before an error about the size is noted.
void OnWarning(png_structp png, png_const_charp message) {
  if (std::strstr(message, "exceeds user limit") != nullptr) static_cast<Source*>(png_get_error_ptr(png))->tooLarge = true;
}

struct Header {
  png_uint_32 width, height;
  int bitDepth, colourType;
};

bool ReadHeader(png_structp png, png_infop info, Header* header) {
  if (setjmp(png_jmpbuf(png))) return false;
  // Only IHDR, PLTE, tRNS, IDAT and IEND are read: every other chunk (text, compressed
  // text, colour profiles) is skipped unread, so none can make libpng allocate what its
  // length claims or inflate a bomb. The limits stand behind that.
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  png_set_user_limits(png, static_cast<png_uint_32>(kMaxPictureSide), static_cast<png_uint_32>(kMaxPictureSide));
  png_set_chunk_cache_max(png, 256);
  png_set_chunk_malloc_max(png, 8u << 20);
  png_read_info(png, info);
  header->width = png_get_image_width(png, info);
  header->height = png_get_image_height(png, info);
  header->bitDepth = png_get_bit_depth(png, info);
  header->colourType = png_get_color_type(png, info);
  return true;
}

bool ReadPalette(png_structp png, png_infop info, png_colorp* colours, int* count) {
  if (setjmp(png_jmpbuf(png))) return false;
  *count = 0;
  if (png_get_PLTE(png, info, colours, count) == 0) *count = 0;
  return true;
}

// Sets the transformations and reads every row into `pixels` (`stride` bytes a row).
bool ReadRows(png_structp png, png_infop info, const Header* header, png_bytep pixels, std::size_t stride,
              png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  if (header->colourType == PNG_COLOR_TYPE_PALETTE) {
    png_set_packing(png);
  } else {
    if (header->bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    if ((header->colourType & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png);
  }
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != stride) png_error(png, "unexpected row size");
  for (png_uint_32 y = 0; y < header->height; ++y) rows[y] = pixels + y * stride;
  png_read_image(png, rows);
  // What follows the pixels up to IEND; its chunks are not kept.
  png_read_end(png, nullptr);
  return true;
}

[[noreturn]] void Fail(const Source& source) {
  if (source.ranOut) Truncated(kFormat);
  if (source.tooLarge) {
    throw PictureError("too large: a PNG of more than 16384 pixels a side; runica-convert reads pictures of at most "
                       "16384 pixels a side and 64 megapixels");
  }
  if (std::strstr(source.message, "out of memory") != nullptr) throw std::bad_alloc();
  Damaged(kFormat, source.message);
}

class PngReader {
 public:
  explicit PngReader(Source* source) {
    png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, source, OnError, OnWarning);
    if (png_ != nullptr) info_ = png_create_info_struct(png_);
  }
  ~PngReader() { png_destroy_read_struct(&png_, info_ != nullptr ? &info_ : nullptr, nullptr); }
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;
  png_structp png() const { return png_; }
  png_infop info() const { return info_; }

 private:
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
};

}  // namespace

DecodedPicture DecodePng(std::span<const std::uint8_t> bytes) {
  Source source{bytes.data(), bytes.size(), 0, false, false, {}};
  PngReader reader(&source);
  if (reader.png() == nullptr || reader.info() == nullptr) throw std::bad_alloc();
  png_set_read_fn(reader.png(), &source, ReadBytes);

  Header header{};
  // libpng itself refuses sizes beyond the limits set in ReadHeader.
  if (!ReadHeader(reader.png(), reader.info(), &header)) Fail(source);
  const bool indexed = header.colourType == PNG_COLOR_TYPE_PALETTE;
  DecodedPicture picture;
  CheckPictureSize(kFormat, header.width, header.height);
  if (indexed) {
    png_colorp colours = nullptr;
    int count = 0;
    if (!ReadPalette(reader.png(), reader.info(), &colours, &count)) Fail(source);
    picture.colours = static_cast<std::size_t>(std::clamp(count, 0, 256));
    for (std::size_t i = 0; i < picture.colours; ++i) {
      picture.palette[3 * i] = colours[i].red;
      picture.palette[3 * i + 1] = colours[i].green;
      picture.palette[3 * i + 2] = colours[i].blue;
    }
  }
  StartPicture(picture, kFormat, header.width, header.height, indexed);
  std::vector<png_bytep> rows(header.height);
  const std::size_t stride = static_cast<std::size_t>(header.width) * (indexed ? 1 : 3);
  if (!ReadRows(reader.png(), reader.info(), &header, picture.pixels.data(), stride, rows.data())) Fail(source);
  return picture;
}

}  // namespace Convert
