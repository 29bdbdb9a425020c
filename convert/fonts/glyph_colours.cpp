// SPDX-License-Identifier: MIT
// convert/fonts/glyph_colours.cpp — palettes for the coloured outputs, PNG files made in memory.
#include "convert/fonts/glyph_colours.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <memory>

#include "platform/core/colour_table.h"

namespace Convert {

Palette PaletteOrPowerOn(const std::optional<std::string>& path) {
  if (path) return ReadPaletteFile(*path);
  Palette palette{};
  const auto& powerOn = Platform::ColourTable::PowerOnPalette();
  std::copy(powerOn.begin(), powerOn.end(), palette.begin());
  return palette;
}

namespace {

// An SDL stream that appends whatever is written to it to a vector.
size_t AppendToVector(SDL_RWops* stream, const void* data, size_t size, size_t count) {
  auto* bytes = static_cast<std::vector<std::uint8_t>*>(stream->hidden.unknown.data1);
  const auto* from = static_cast<const std::uint8_t*>(data);
  bytes->insert(bytes->end(), from, from + size * count);
  return count;
}
Sint64 UnknownSize(SDL_RWops*) { return -1; }
Sint64 NoSeek(SDL_RWops* stream, Sint64 offset, int whence) {
  // libpng asks only where it is, to flush; anything else cannot be done on a stream.
  if (offset == 0 && whence == RW_SEEK_CUR) {
    return static_cast<Sint64>(static_cast<std::vector<std::uint8_t>*>(stream->hidden.unknown.data1)->size());
  }
  return SDL_SetError("seek on an in-memory PNG");
}
size_t NoRead(SDL_RWops*, void*, size_t, size_t) { return 0; }
int CloseStream(SDL_RWops* stream) {
  SDL_FreeRW(stream);
  return 0;
}

struct FreeSurface {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};

}  // namespace

std::vector<std::uint8_t> PngBytes(const RgbaImage& image, const std::string& shownPath) {
  // SDL only reads the pixels here; the surface just borrows them.
  std::unique_ptr<SDL_Surface, FreeSurface> surface(
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(image.pixels.data()), image.width, image.height, 32,
                                         image.width * 4, SDL_PIXELFORMAT_ARGB8888));
  if (!surface) throw Error(shownPath, SDL_GetError());
  std::vector<std::uint8_t> bytes;
  SDL_RWops* stream = SDL_AllocRW();
  if (stream == nullptr) throw Error(shownPath, SDL_GetError());
  stream->type = SDL_RWOPS_UNKNOWN;
  stream->size = UnknownSize;
  stream->seek = NoSeek;
  stream->read = NoRead;
  stream->write = AppendToVector;
  stream->close = CloseStream;
  stream->hidden.unknown.data1 = &bytes;
  if (IMG_SavePNG_RW(surface.get(), stream, 1) != 0) throw Error(shownPath, IMG_GetError());
  return bytes;
}

}  // namespace Convert
