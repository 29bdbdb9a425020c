// SPDX-License-Identifier: MIT
// convert/pictures/picture_formats.cpp — the table of picture formats and the lists made of it.
#include "convert/pictures/picture_formats.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <filesystem>

namespace Convert {

namespace {

// The length test comes first, so input shorter than the signature is no match and memcmp stays
// inside it. A signature literal with a zero byte would be cut there on becoming a string_view.
bool Starts(std::span<const std::uint8_t> bytes, std::string_view signature) {
  return bytes.size() >= signature.size() && std::memcmp(bytes.data(), signature.data(), signature.size()) == 0;
}

// The table's spans point into these arrays, so they need static storage. Entries must be lower
// case, as names are lowered before comparing.
constexpr std::string_view kPng[] = {".png"};
constexpr std::string_view kGif[] = {".gif"};
constexpr std::string_view kBmp[] = {".bmp"};
constexpr std::string_view kPcx[] = {".pcx"};
constexpr std::string_view kTga[] = {".tga", ".icb", ".vda", ".vst"};
constexpr std::string_view kJpeg[] = {".jpg", ".jpeg"};

// Row order is the order PictureFormatList prints. A null hasSignature must be tested for before
// calling it.
const PictureFormat kFormats[] = {
    {"PNG", kPng, "image/png", [](std::span<const std::uint8_t> b) { return Starts(b, "\x89PNG\r\n\x1a\n"); },
     DecodePng},
    {"GIF", kGif, "image/gif", [](std::span<const std::uint8_t> b) { return Starts(b, "GIF87a") || Starts(b, "GIF89a"); },
     DecodeGif},
    {"BMP", kBmp, "image/bmp", [](std::span<const std::uint8_t> b) { return Starts(b, "BM"); }, DecodeBmp},
    // The maker's byte 0Ah, a version of 0..5, then run-length (1) or raw (0).
    {"PCX", kPcx, "image/vnd.zbrush.pcx",
     [](std::span<const std::uint8_t> b) { return b.size() >= 3 && b[0] == 0x0A && b[1] <= 5 && b[2] <= 1; },
     DecodePcx},
    {"TGA", kTga, "image/x-tga", nullptr, DecodeTga},
    {"JPEG", kJpeg, "image/jpeg", [](std::span<const std::uint8_t> b) { return Starts(b, "\xff\xd8\xff"); },
     DecodeJpeg},
};

}  // namespace

std::span<const PictureFormat> PictureFormats() { return kFormats; }

std::string PictureFormatList() {
  std::string list;
  const std::size_t count = std::size(kFormats);
  for (std::size_t i = 0; i < count; ++i) {
    // With six rows, i = 1 to 4 put ", " first and i = 5 puts " or "; a single row would get no
    // separator.
    if (i > 0) list += i + 1 == count ? " or " : ", ";
    list += kFormats[i].name;
  }
  return list;
}

bool NamedForFormatWithoutSignature(std::string_view fileName) {
  // Only the last suffix counts: "a.png.TGA" gives ".TGA", and a name without a dot gives an empty
  // string, which matches no row.
  std::string type = std::filesystem::path(fileName).extension().string();
  // tolower is undefined for negative values other than EOF, hence the unsigned char cast for
  // non-ASCII bytes.
  for (char& c : type) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return std::any_of(std::begin(kFormats), std::end(kFormats), [&](const PictureFormat& format) {
    return format.hasSignature == nullptr &&
           std::find(format.extensions.begin(), format.extensions.end(), type) != format.extensions.end();
  });
}

}  // namespace Convert
