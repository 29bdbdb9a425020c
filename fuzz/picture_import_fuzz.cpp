// SPDX-License-Identifier: MIT
// fuzz/picture_import_fuzz.cpp — runica-convert's picture decoders on arbitrary bytes, in
// this process (runica-convert itself decodes in a child with limits): every input either
// decodes to a picture within the limits whose pixels fill exactly its size, or fails with
// a PictureError (or a lack of memory). Bytes without another format's signature go to the
// TGA decoder, as a file named *.tga does. The limits are lowered to a megapixel, so that
// runs stay small and fast; the paths are the same.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <span>

#include "convert/pictures/picture_decode.h"
#include "fuzz/fuzz_require.h"

namespace {

using FuzzRequire::Require;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Convert::LowerPictureLimits(4096, 1 << 20);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    const Convert::DecodedPicture picture = Convert::DecodePicture(std::span<const std::uint8_t>(data, size), true);
    Require(picture.width > 0 && picture.height > 0, "a picture without pixels");
    Require(picture.width <= 4096 && picture.height <= 4096, "a side too long");
    const auto pixels = static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
    Require(pixels <= std::size_t{1} << 20, "too many pixels");
    Require(picture.pixels.size() == pixels * (picture.indexed ? 1 : 3), "pixels not matching the size");
    Require(picture.colours <= 256, "more than 256 palette entries");
    Require(picture.indexed || picture.colours == 0, "a palette for a true-colour picture");
  } catch (const Convert::PictureError&) {
  } catch (const std::bad_alloc&) {
  }
  return 0;
}
