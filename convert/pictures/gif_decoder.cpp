// SPDX-License-Identifier: MIT
// convert/pictures/gif_decoder.cpp — the first picture of a GIF through giflib, its indices and
// colour table (its own, or the file's) kept. The pictures are read a line at a time into
// storage sized after the checked size, never through DGifSlurp, which would allocate any
// size a file declares. Reading goes on to the next picture or the file's end, so a cut
// file is known as one.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "convert/pictures/picture_decode.h"

namespace Convert {

namespace {

constexpr const char* kFormat = "GIF";

struct Source {
  std::span<const std::uint8_t> bytes;
  std::size_t at = 0;
  bool ranOut = false;
};

int ReadBytes(GifFileType* gif, GifByteType* out, int count) {
  auto* source = static_cast<Source*>(gif->UserData);
  const std::size_t wanted = count < 0 ? 0 : static_cast<std::size_t>(count);
  const std::size_t given = std::min(wanted, source->bytes.size() - source->at);
  std::memcpy(out, source->bytes.data() + source->at, given);
  source->at += given;
  if (given < wanted) source->ranOut = true;
  return static_cast<int>(given);
}

struct Close {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};
using Gif = std::unique_ptr<GifFileType, Close>;

[[noreturn]] void Fail(const Source& source, int error) {
  if (source.ranOut) Truncated(kFormat);
  if (error == D_GIF_ERR_NOT_ENOUGH_MEM) throw std::bad_alloc();
  // giflib also says "read failed" for some broken data, such as a code size above 8.
  if (error == D_GIF_ERR_READ_FAILED) Damaged(kFormat, "broken picture data");
  const char* text = GifErrorString(error);
  Damaged(kFormat, text != nullptr ? text : "unreadable");
}

// Skips an extension's blocks.
void SkipExtension(GifFileType* gif, const Source& source) {
  int code = 0;
  GifByteType* block = nullptr;
  if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) Fail(source, gif->Error);
  while (block != nullptr) {
    if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) Fail(source, gif->Error);
  }
}

void ReadPixels(GifFileType* gif, const Source& source, DecodedPicture& picture) {
  const int width = picture.width, height = picture.height;
  const auto line = [&](int y) {
    GifPixelType* row = picture.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    if (DGifGetLine(gif, row, width) == GIF_ERROR) Fail(source, gif->Error);
  };
  if (gif->Image.Interlace) {
    constexpr int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
      for (int y = kStart[pass]; y < height; y += kStep[pass]) line(y);
    }
  } else {
    for (int y = 0; y < height; ++y) line(y);
  }
}

}  // namespace

DecodedPicture DecodeGif(std::span<const std::uint8_t> bytes) {
  Source source{bytes};
  int error = 0;
  Gif gif(DGifOpen(&source, ReadBytes, &error));
  if (!gif) Fail(source, error);
  DecodedPicture picture;
  bool found = false;
  for (;;) {
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR) Fail(source, gif->Error);
    if (record == TERMINATE_RECORD_TYPE) break;
    if (record == EXTENSION_RECORD_TYPE) {
      SkipExtension(gif.get(), source);
      continue;
    }
    if (record != IMAGE_DESC_RECORD_TYPE) Damaged(kFormat, "an unknown block");
    if (found) break;  // the next picture: the first is complete
    if (DGifGetImageDesc(gif.get()) == GIF_ERROR) Fail(source, gif->Error);
    const GifImageDesc& image = gif->Image;
    const ColorMapObject* colours = image.ColorMap != nullptr ? image.ColorMap : gif->SColorMap;
    if (colours == nullptr || colours->Colors == nullptr) Damaged(kFormat, "no colour table");
    CheckPictureSize(kFormat, image.Width, image.Height);
    picture.colours = static_cast<std::size_t>(std::clamp(colours->ColorCount, 0, 256));
    for (std::size_t i = 0; i < picture.colours; ++i) {
      picture.palette[3 * i] = colours->Colors[i].Red;
      picture.palette[3 * i + 1] = colours->Colors[i].Green;
      picture.palette[3 * i + 2] = colours->Colors[i].Blue;
    }
    StartPicture(picture, kFormat, image.Width, image.Height, true);
    ReadPixels(gif.get(), source, picture);
    found = true;
  }
  if (!found) Damaged(kFormat, "no picture in the file");
  return picture;
}

}  // namespace Convert
