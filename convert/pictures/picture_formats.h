// SPDX-License-Identifier: MIT
// convert/pictures/picture_formats.h — the one table of the picture formats runica-convert
// reads: each format's name, file name extensions, MIME type, signature and decoder. What
// picks a decoder, the lists of formats in messages and --help, and (held to it by a test)
// the manual, the desktop entry's MIME types and the web page's file choosers all come from
// it.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "convert/pictures/picture_decode.h"

namespace Convert {

struct PictureFormat {
  std::string_view name;                         // as messages name it: "PNG"
  std::span<const std::string_view> extensions;  // lower case, with the dot
  std::string_view mimeType;                     // the freedesktop.org shared MIME type
  // Whether `bytes` start as the format's files do; null for a format without a signature
  // (TGA), which is known by its file name's extension instead.
  bool (*hasSignature)(std::span<const std::uint8_t> bytes);
  DecodedPicture (*decode)(std::span<const std::uint8_t> bytes);
};

// Every format, in the order lists of them name them.
std::span<const PictureFormat> PictureFormats();

// The formats' names as a list: "PNG, GIF, BMP, PCX, TGA or JPEG".
std::string PictureFormatList();

// Whether `fileName` ends in (in any case) an extension of a format that has no signature,
// so that bytes no signature claims are read as that format.
bool NamedForFormatWithoutSignature(std::string_view fileName);

}  // namespace Convert
