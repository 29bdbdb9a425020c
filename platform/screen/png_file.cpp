// SPDX-License-Identifier: MIT
// platform/screen/png_file.cpp — libpng's writer behind its own write, flush and error
// callbacks, so that every failure, the disk's included, becomes a result.
#include "platform/screen/png_file.h"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

namespace Platform::Png {
namespace {

// Where the encoded bytes go: a vector, or straight to a file, each write checked (libpng
// hands over whole chunks, so a PNG takes a few dozen writes). It is called from inside
// libpng, so it never throws: it says whether it could.
class Sink {
 public:
  explicit Sink(std::vector<std::uint8_t>& bytes) : bytes_(&bytes) {}
  explicit Sink(int fd) : fd_(fd) {}

  bool Put(const std::uint8_t* data, std::size_t length) {
    if (bytes_ != nullptr) {
      try {
        bytes_->insert(bytes_->end(), data, data + length);
      } catch (const std::bad_alloc&) {
        Fail("out of memory");
        return false;
      }
      return true;
    }
    while (length > 0) {
      const ssize_t put = ::write(fd_, data, length);
      if (put < 0) {
        if (errno == EINTR) continue;
        Fail(std::strerror(errno));
        return false;
      }
      data += put;
      length -= static_cast<std::size_t>(put);
    }
    return true;
  }

  // Keeps the first reason given; what follows a failure is its consequence.
  void Fail(const char* reason) {
    if (reason_[0] == '\0') std::snprintf(reason_, sizeof reason_, "%s", reason);
  }
  const char* reason() const { return reason_[0] != '\0' ? reason_ : "failed"; }

 private:
  std::vector<std::uint8_t>* bytes_ = nullptr;
  int fd_ = -1;
  char reason_[256] = {};
};

Sink& SinkOf(png_structp png) { return *static_cast<Sink*>(png_get_io_ptr(png)); }

void WriteData(png_structp png, png_bytep data, png_size_t length) {
  if (!SinkOf(png).Put(data, length)) png_error(png, "write failed");
}
// Nothing is held back between writes, so a flush has nothing left to write.
void FlushData(png_structp) {}
[[noreturn]] void OnError(png_structp png, png_const_charp message) {
  static_cast<Sink*>(png_get_error_ptr(png))->Fail(message);
  png_longjmp(png, 1);
}
// A warning is not a failure, and goes nowhere: a message is one line of ours.
void OnWarning(png_structp, png_const_charp) {}

std::size_t BytesPerPixel(Layout layout) {
  switch (layout) {
    case Layout::Rgb: return 3;
    case Layout::Rgba: return 4;
    case Layout::Paletted: return 1;
  }
  return 4;
}

// Why `image` cannot be written as it stands; empty when it can.
const char* Mismatch(const PngImage& image) {
  if (image.width <= 0 || image.height <= 0) return "an image without pixels";
  const std::size_t count = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
  if (image.layout != Layout::Paletted) return image.colours.size() == count ? "" : "pixels missing or left over";
  if (image.indices.size() != count) return "pixels missing or left over";
  const std::size_t entries = image.palette.size() / 3;
  if (image.palette.size() % 3 != 0 || entries == 0 || entries > 256) return "a palette of 1 to 256 entries needed";
  for (const std::uint8_t index : image.indices) {
    if (index >= entries) return "a pixel beyond the palette";
  }
  return "";
}

void FillRow(const PngImage& image, int y, std::uint8_t* row) {
  const std::size_t width = static_cast<std::size_t>(image.width);
  const std::size_t first = static_cast<std::size_t>(y) * width;
  if (image.layout == Layout::Paletted) {
    std::memcpy(row, image.indices.data() + first, width);
    return;
  }
  const bool alpha = image.layout == Layout::Rgba;
  for (std::size_t x = 0; x < width; ++x) {
    const std::uint32_t p = image.colours[first + x];
    *row++ = static_cast<std::uint8_t>(p >> 16);
    *row++ = static_cast<std::uint8_t>(p >> 8);
    *row++ = static_cast<std::uint8_t>(p);
    if (alpha) *row++ = static_cast<std::uint8_t>(p >> 24);
  }
}

// libpng reports a failure by a long jump back into this function, so nothing here or in
// the callbacks it passes through holds anything that needs a destructor: `row`, room for
// one row, is the caller's.
bool Encode(const PngImage& image, Sink& sink, std::uint8_t* row) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, OnError, OnWarning);
  if (png == nullptr) {
    sink.Fail("out of memory");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    sink.Fail("out of memory");
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &sink, WriteData, FlushData);
  if (image.fastest) {
    png_set_compression_level(png, Z_BEST_SPEED);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
  }
  const int type = image.layout == Layout::Rgb    ? PNG_COLOR_TYPE_RGB
                   : image.layout == Layout::Rgba ? PNG_COLOR_TYPE_RGB_ALPHA
                                                  : PNG_COLOR_TYPE_PALETTE;
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8, type,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  if (image.layout == Layout::Paletted) {
    png_color entries[256];
    const std::size_t count = image.palette.size() / 3;
    for (std::size_t i = 0; i < count; ++i) {
      entries[i] = {image.palette[3 * i], image.palette[3 * i + 1], image.palette[3 * i + 2]};
    }
    png_set_PLTE(png, info, entries, static_cast<int>(count));
  }
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y) {
    FillRow(image, y, row);
    png_write_row(png, row);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool EncodeInto(const PngImage& image, Sink& sink, std::string& error) {
  if (const char* mismatch = Mismatch(image); mismatch[0] != '\0') {
    error = mismatch;
    return false;
  }
  std::vector<std::uint8_t> row;
  try {
    row.resize(static_cast<std::size_t>(image.width) * BytesPerPixel(image.layout));
  } catch (const std::bad_alloc&) {
    error = "out of memory";
    return false;
  }
  if (!Encode(image, sink, row.data())) {
    error = sink.reason();
    return false;
  }
  return true;
}

}  // namespace

PngImage RgbImage(int width, int height, std::span<const std::uint32_t> colours) {
  PngImage image;
  image.width = width, image.height = height, image.layout = Layout::Rgb, image.colours = colours;
  return image;
}

PngImage RgbaImage(int width, int height, std::span<const std::uint32_t> colours) {
  PngImage image = RgbImage(width, height, colours);
  image.layout = Layout::Rgba;
  return image;
}

PngImage PalettedImage(int width, int height, std::span<const std::uint8_t> indices,
                       std::span<const std::uint8_t> palette) {
  PngImage image;
  image.width = width, image.height = height, image.layout = Layout::Paletted;
  image.indices = indices, image.palette = palette;
  return image;
}

PngImage ScreenPng(const ScreenImage::Image& image) {
  PngImage png = RgbImage(image.width, image.height, image.pixels);
  png.fastest = true;
  return png;
}

bool EncodePng(const PngImage& image, std::vector<std::uint8_t>& bytes, std::string& error) {
  bytes.clear();
  Sink sink(bytes);
  return EncodeInto(image, sink, error);
}

bool WritePngFile(const PngImage& image, const std::string& path, std::string& error) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  bool written = false;
  try {
    Sink sink(fd);
    written = EncodeInto(image, sink, error);
  } catch (const std::bad_alloc&) {
    error = "out of memory";
  }
  if (::close(fd) != 0 && written) {
    error = std::strerror(errno);
    written = false;
  }
  return written;
}

}  // namespace Platform::Png
