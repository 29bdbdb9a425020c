// SPDX-License-Identifier: MIT
// convert/pictures/picture_import.cpp — reading a picture file and filling the frame. The file is
// read and decoded in a child process, which hands back only what the frame shows: the
// picture's size, its palette and one index or colour a frame pixel (the 320x200 of a CEL,
// or every pixel of the picture).
#include "convert/pictures/picture_import.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include "convert/pictures/colour_mapping.h"
#include "convert/pictures/decode_sandbox.h"
#include "convert/pictures/picture_decode.h"
#include "convert/pictures/picture_formats.h"

namespace Convert {

namespace {

// The whole file, read with its size bounded; only a regular file (a FIFO would block, a
// device never end).
std::vector<std::uint8_t> ReadPictureFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) throw PictureError(std::strerror(errno));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat info {};
  if (::fstat(fd, &info) != 0) throw PictureError(std::strerror(errno));
  if (S_ISDIR(info.st_mode)) throw PictureError(std::strerror(EISDIR));
  if (!S_ISREG(info.st_mode)) throw PictureError("not a regular file, not a picture");
  const auto size = static_cast<std::uint64_t>(info.st_size);
  if (size > kMaxPictureFileBytes) {
    throw PictureError("too large: a file of " + std::to_string(size >> 20) + " MiB; runica-convert reads picture " +
                       "files of at most " + std::to_string(kMaxPictureFileBytes >> 20) + " MiB");
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw PictureError(std::strerror(errno));
    if (got == 0) break;  // it shrank meanwhile
    done += static_cast<std::size_t>(got);
  }
  bytes.resize(done);
  return bytes;
}

// What the child hands back: a header, the palette, then the frame's pixels (an index, or
// red, green, blue a pixel, padding 0).
constexpr std::size_t kHeaderBytes = 13;

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
std::uint32_t GetU32(const std::vector<std::uint8_t>& in, std::size_t at) {
  return static_cast<std::uint32_t>(in[at]) | static_cast<std::uint32_t>(in[at + 1]) << 8 |
         static_cast<std::uint32_t>(in[at + 2]) << 16 | static_cast<std::uint32_t>(in[at + 3]) << 24;
}

// The frame a picture of `width` x `height` fills: the CEL's, fitted as `fit` says, or
// without one the picture itself.
FrameMap FrameFor(int width, int height, std::optional<Fit> fit) {
  return fit ? FitToFrame(width, height, *fit) : WholePicture(width, height);
}

std::vector<std::uint8_t> DecodeFrame(const std::string& path, std::optional<Fit> fit) {
  const DecodedPicture picture = DecodePicture(ReadPictureFile(path), NamedForFormatWithoutSignature(path));
  const std::size_t size = picture.indexed ? 1 : 3;
  std::vector<std::uint8_t> out;
  const FrameMap map = FrameFor(picture.width, picture.height, fit);
  out.reserve(kHeaderBytes + 768 + size * map.Pixels());
  PutU32(out, static_cast<std::uint32_t>(picture.width));
  PutU32(out, static_cast<std::uint32_t>(picture.height));
  PutU32(out, static_cast<std::uint32_t>(picture.colours));
  out.push_back(picture.indexed ? 1 : 0);
  out.insert(out.end(), picture.palette.begin(), picture.palette.end());
  if (!fit) {
    out.insert(out.end(), picture.pixels.begin(), picture.pixels.end());
    return out;
  }
  out.resize(kHeaderBytes + 768 + size * kCelPixels, 0);
  std::uint8_t* frame = out.data() + kHeaderBytes + 768;
  for (std::size_t p = 0; p < kCelPixels; ++p) {
    const std::int64_t from = map.source[p];
    if (from == FrameMap::kPadding) continue;
    std::copy_n(picture.pixels.begin() + static_cast<std::ptrdiff_t>(size * static_cast<std::size_t>(from)), size,
                frame + size * p);
  }
  return out;
}

void ImportIndexed(const std::vector<std::uint8_t>& frame, ImportedPicture& picture) {
  const std::uint8_t* palette = frame.data() + kHeaderBytes;
  picture.exact = Widened(picture.cel.palette);
  for (std::size_t i = 0; i < picture.colours; ++i) {
    for (std::size_t c = 0; c < 3; ++c) {
      picture.cel.palette[3 * i + c] = EightToDac(palette[3 * i + c]);
      picture.exact[3 * i + c] = palette[3 * i + c];
    }
  }
  picture.entries = picture.colours;
  picture.cel.pixels.assign(frame.begin() + static_cast<std::ptrdiff_t>(kHeaderBytes + 768), frame.end());
}

void ImportTrueColour(const std::string& path, const std::vector<std::uint8_t>& frame, const FrameMap& map,
                      bool dither, ImportedPicture& picture) {
  const auto rgb = std::span<const std::uint8_t>(frame).subspan(kHeaderBytes + 768);
  MappedColours mapped = MapColours(rgb, map, dither, path);
  picture.cel = std::move(mapped.cel);
  picture.exact = mapped.exact;
  picture.colours = mapped.colours;
  picture.entries = mapped.entries;
  picture.quantized = mapped.quantized;
}

ImportedPicture Import(const std::string& path, std::optional<Fit> fit, bool dither) {
  // What is not a regular file, or too large to read, is refused here with the words
  // every input gets; the decoder checks again on the descriptor it reads.
  CheckInput(path, kMaxPictureFileBytes);
  const std::size_t mostPixels = fit ? kCelPixels : static_cast<std::size_t>(kMaxPicturePixels);
  const std::vector<std::uint8_t> frame =
      RunSandboxed(path, kHeaderBytes + 768 + 3 * mostPixels, [&] { return DecodeFrame(path, fit); });
  ImportedPicture picture;
  if (frame.size() < kHeaderBytes + 768) throw Error(path, "damaged: the decoder ended without a result");
  picture.width = static_cast<int>(GetU32(frame, 0));
  picture.height = static_cast<int>(GetU32(frame, 4));
  picture.indexed = frame[12] != 0;
  picture.colours = std::min<std::size_t>(GetU32(frame, 8), 256);
  if (picture.width <= 0 || picture.height <= 0 || picture.width > kMaxPictureSide ||
      picture.height > kMaxPictureSide) {
    throw Error(path, "damaged: the decoder ended without a result");
  }
  const FrameMap map = FrameFor(picture.width, picture.height, fit);
  if (map.Pixels() > mostPixels || frame.size() != kHeaderBytes + 768 + (picture.indexed ? 1 : 3) * map.Pixels()) {
    throw Error(path, "damaged: the decoder ended without a result");
  }
  picture.shownWidth = map.shownWidth;
  picture.shownHeight = map.shownHeight;
  if (picture.indexed) {
    ImportIndexed(frame, picture);
  } else {
    ImportTrueColour(path, frame, map, dither, picture);
  }
  return picture;
}

}  // namespace

ImportedPicture ImportPicture(const std::string& path, Fit fit, bool dither) { return Import(path, fit, dither); }

ImportedPicture ImportWholePicture(const std::string& path) { return Import(path, std::nullopt, false); }

RgbPicture ImportRgbPicture(const std::string& path) {
  CheckInput(path, kMaxPictureFileBytes);
  const auto mostPixels = static_cast<std::size_t>(kMaxPicturePixels);
  const std::vector<std::uint8_t> frame =
      RunSandboxed(path, kHeaderBytes + 768 + 3 * mostPixels, [&] { return DecodeFrame(path, std::nullopt); });
  if (frame.size() < kHeaderBytes + 768) throw Error(path, "damaged: the decoder ended without a result");
  RgbPicture picture;
  picture.width = static_cast<int>(GetU32(frame, 0));
  picture.height = static_cast<int>(GetU32(frame, 4));
  const bool indexed = frame[12] != 0;
  const std::size_t pixels = static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
  if (picture.width <= 0 || picture.height <= 0 || picture.width > kMaxPictureSide ||
      picture.height > kMaxPictureSide || pixels > mostPixels ||
      frame.size() != kHeaderBytes + 768 + (indexed ? 1 : 3) * pixels) {
    throw Error(path, "damaged: the decoder ended without a result");
  }
  const std::uint8_t* from = frame.data() + kHeaderBytes + 768;
  if (!indexed) {
    picture.rgb.assign(from, from + 3 * pixels);
    return picture;
  }
  const std::uint8_t* palette = frame.data() + kHeaderBytes;
  picture.rgb.resize(3 * pixels);
  for (std::size_t p = 0; p < pixels; ++p) std::copy_n(palette + 3 * std::size_t{from[p]}, 3, &picture.rgb[3 * p]);
  return picture;
}

}  // namespace Convert
