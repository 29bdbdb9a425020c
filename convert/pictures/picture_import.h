// SPDX-License-Identifier: MIT
// convert/pictures/picture_import.h — any picture runica-convert reads (the formats of
// picture_formats.h) as a full-screen CEL, or as colour indices at its own size: indexed pictures keep
// their indices and palette, true-colour ones are mapped to a palette of their own colours. The picture is decoded in a child
// process (convert/pictures/decode_sandbox.h) by the decoders of convert/pictures/picture_decode.h; a damaged,
// cut or oversized file is an Error naming it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "convert/base/gimp_palette.h"
#include "convert/pictures/cel_file.h"
#include "convert/pictures/picture_fit.h"

namespace Convert {

struct ImportedPicture {
  Cel cel;  // the palette and the frame's indices: 320x200, or width x height (whole)
  // cel.palette in 8 bits: a true-colour picture's own colours at the entries its pixels
  // use (MappedColours::exact); an indexed one's palette as its file gives it.
  Colours exact{};
  int width = 0, height = 0;            // the picture's own size
  int shownWidth = 0, shownHeight = 0;  // its size in the frame
  bool indexed = false;                 // a palette picture, indices kept
  std::size_t colours = 0;              // palette entries (indexed) or distinct colours
  std::size_t entries = 0;              // palette entries of the CEL that pixels may use
  bool quantized = false;               // more than 256 colours, reduced to 256
};

// The picture in the 320x200 frame of a CEL, fitted as `fit` says.
ImportedPicture ImportPicture(const std::string& path, Fit fit, bool dither);

// The picture at its own size, up to the decoders' limits, every pixel an index: the
// palette of an indexed picture as its file gives it (CompletePalette with WholePicture
// completes it), a true-colour one mapped as ImportPicture maps a frame, without dithering.
ImportedPicture ImportWholePicture(const std::string& path);

// The picture at its own size as 8-bit red, green and blue a pixel, row by row: an indexed
// picture's entries as its file gives them, no palette involved.
struct RgbPicture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
};
RgbPicture ImportRgbPicture(const std::string& path);

}  // namespace Convert
