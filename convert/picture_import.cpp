// SPDX-License-Identifier: MIT
// convert/picture_import.cpp — reading a picture with SDL2_image and filling the frame.
#include "convert/picture_import.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <filesystem>
#include <memory>
#include <vector>

#include "convert/colour_mapping.h"

namespace Convert {

namespace {

// Turns a picture file into a CEL's pixels and palette. ImportPicture loads the file into an SDL
// surface, has FitToFrame map each frame pixel to a source pixel or to padding, then takes one of
// two ways. Indexed pictures keep their own indices and palette order; others are converted to
// RGB24, gathered into a frame and given to MapColours. Surfaces are owned by smart pointers and
// locked for as long as their pixels are read, so an exception on the way releases both.
struct FreeSurface {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using Surface = std::unique_ptr<SDL_Surface, FreeSurface>;

// TGA files carry no signature: SDL2_image takes them only when told the type.
std::string TypeHint(const std::string& path) {
  // "art/logo.tga" gives ".tga", then "tga", then "TGA"; a name without an extension gives an
  // empty hint.
  std::string type = std::filesystem::path(path).extension().string();
  if (!type.empty()) type.erase(0, 1);
  // toupper is undefined for negative values, which a plain char of a non-ASCII name can have,
  // hence the cast.
  for (char& c : type) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return type;
}

Surface Load(const std::string& path) {
  const std::vector<std::uint8_t> bytes = ReadWholeFile(path);
  if (bytes.empty()) throw Error(path, "an empty file, not a picture");
  // SDL takes the length as an int; a larger size would not survive the cast below.
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) throw Error(path, "too large to be a picture");
  // The stream reads `bytes` in place, without a copy, so the vector must outlive the decoding.
  SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (stream == nullptr) throw Error(path, SDL_GetError());
  // The 1 hands the stream to SDL2_image, which closes it on failure too.
  Surface surface(IMG_LoadTyped_RW(stream, 1, TypeHint(path).c_str()));
  if (!surface) throw Error(path, std::string("not a picture runica-convert can read (") + IMG_GetError() + ")");
  if (surface->w <= 0 || surface->h <= 0) throw Error(path, "a picture without pixels");
  return surface;
}

// Holds a surface's lock for a scope. Declare it after the surface's owner, so that it unlocks
// before the surface is freed, and check ok() before reading pixels.
class Locked {
 public:
  explicit Locked(SDL_Surface* surface) : surface_(surface) {
    // A failed lock clears the pointer, which makes ok() false and keeps the destructor from
    // unlocking what was never locked.
    if (SDL_MUSTLOCK(surface_) && SDL_LockSurface(surface_) != 0) surface_ = nullptr;
  }
  ~Locked() {
    if (surface_ != nullptr && SDL_MUSTLOCK(surface_)) SDL_UnlockSurface(surface_);
  }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
  bool ok() const { return surface_ != nullptr; }

 private:
  SDL_Surface* surface_;
};

// Rows are `pitch` bytes apart, which may be more than the pixels need.
const std::uint8_t* Row(const SDL_Surface* surface, std::int64_t y) {
  return static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch;
}

bool IsIndexed(const SDL_Surface* surface) {
  const int bits = surface->format->BitsPerPixel;
  return surface->format->palette != nullptr && SDL_ISPIXELFORMAT_INDEXED(surface->format->format) &&
         (bits == 1 || bits == 2 || bits == 4 || bits == 8);
}

// The colour index at (x, y) of a surface of 1, 2, 4 or 8 bits a pixel.
std::uint8_t IndexAt(const SDL_Surface* surface, std::int64_t x, std::int64_t y) {
  const int bits = surface->format->BitsPerPixel;
  const std::uint8_t* row = Row(surface, y);
  if (bits == 8) return row[x];
  const int perByte = 8 / bits;
  const int slot = static_cast<int>(x % perByte);
  // With 4 bits and x = 3, the pixel is slot 1 of byte 1: shift 4 where the first pixel sits in
  // the low bits, otherwise 8 - 4 - 4 = 0.
  const int shift =
      SDL_PIXELORDER(surface->format->format) == SDL_BITMAPORDER_4321 ? slot * bits : 8 - bits - slot * bits;
  return static_cast<std::uint8_t>((row[x / perByte] >> shift) & ((1 << bits) - 1));
}

void ImportIndexed(const SDL_Surface* surface, const FrameMap& map, ImportedPicture& picture) {
  const SDL_Palette* palette = surface->format->palette;
  // A CEL palette has room for 256 entries, so a longer one is cut.
  picture.colours = static_cast<std::size_t>(std::clamp(palette->ncolors, 0, 256));
  for (std::size_t i = 0; i < picture.colours; ++i) {
    picture.cel.palette[3 * i] = EightToDac(palette->colors[i].r);
    picture.cel.palette[3 * i + 1] = EightToDac(palette->colors[i].g);
    picture.cel.palette[3 * i + 2] = EightToDac(palette->colors[i].b);
  }
  picture.entries = picture.colours;
  for (std::size_t p = 0; p < kCelPixels; ++p) {
    const std::int64_t from = map.source[p];
    // With a source 640 wide, 1285 is x = 5, y = 2. Padding gets index 0, whatever colour the
    // picture's entry 0 has.
    picture.cel.pixels[p] = from == FrameMap::kPadding ? 0 : IndexAt(surface, from % surface->w, from / surface->w);
  }
}

void ImportTrueColour(const std::string& path, SDL_Surface* loaded, const FrameMap& map, bool dither,
                      ImportedPicture& picture) {
  // RGB24 is red, green, blue in byte order on any machine. The copy has the same size as
  // `loaded`, so the map's positions hold for it; `loaded` stays the caller's.
  Surface surface(SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0));
  if (!surface) throw Error(path, SDL_GetError());
  Locked lock(surface.get());
  if (!lock.ok()) throw Error(path, SDL_GetError());
  // Starts black, so padding pixels can simply be skipped below.
  std::vector<std::uint8_t> rgb(3 * kCelPixels, 0);
  for (std::size_t p = 0; p < kCelPixels; ++p) {
    const std::int64_t from = map.source[p];
    if (from == FrameMap::kPadding) continue;
    const std::uint8_t* pixel = Row(surface.get(), from / surface->w) + 3 * (from % surface->w);
    std::copy_n(pixel, 3, rgb.begin() + static_cast<std::ptrdiff_t>(3 * p));
  }
  MappedColours mapped = MapColours(rgb, map, dither, path);
  picture.cel = std::move(mapped.cel);
  picture.colours = mapped.colours;
  picture.entries = mapped.entries;
  picture.quantized = mapped.quantized;
}

}  // namespace

// `dither` matters only for pictures without a palette; indexed ones are never recoloured beyond
// the DAC's rounding.
ImportedPicture ImportPicture(const std::string& path, Fit fit, bool dither) {
  Surface surface = Load(path);
  ImportedPicture picture;
  picture.width = surface->w;
  picture.height = surface->h;
  const FrameMap map = FitToFrame(surface->w, surface->h, fit);
  picture.shownWidth = map.shownWidth;
  picture.shownHeight = map.shownHeight;
  if (IsIndexed(surface.get())) {
    picture.indexed = true;
    Locked lock(surface.get());
    if (!lock.ok()) throw Error(path, SDL_GetError());
    ImportIndexed(surface.get(), map, picture);
  } else {
    ImportTrueColour(path, surface.get(), map, dither, picture);
  }
  return picture;
}

}  // namespace Convert
