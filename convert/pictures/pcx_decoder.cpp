// SPDX-License-Identifier: MIT
// convert/pictures/pcx_decoder.cpp — ZSoft PCX: 8 bits a pixel with the 256-colour palette at the
// file's end, 1 to 4 bits in up to four planes with the header's 16 colours (indices kept;
// a one-bit picture whose header gives no colours is black and white), and 24 or 32 bits
// in three or four planes as red, green, blue. Run-length or raw, decoded a scan line at a
// time; every line must be in the file, and the 256-colour palette after them.
#include <algorithm>
#include <vector>

#include "convert/pictures/picture_decode.h"

namespace Convert {

namespace {

constexpr const char* kFormat = "PCX";
constexpr std::size_t kHeaderBytes = 128;

struct Header {
  bool runLength = true;
  int bits = 0, planes = 0;
  std::int64_t width = 0, height = 0;
  std::size_t lineBytes = 0;  // a plane's bytes in a scan line
};

// Unpacks the run-length (or raw) stream one scan line at a time.
class Lines {
 public:
  Lines(const ByteReader& in, bool runLength) : in_(in), runLength_(runLength) {}
  void Next(std::vector<std::uint8_t>& line) {
    std::size_t done = 0;
    while (done < line.size()) {
      if (left_ > 0) {
        const std::size_t n = std::min(left_, line.size() - done);
        std::fill_n(line.begin() + static_cast<std::ptrdiff_t>(done), n, value_);
        done += n, left_ -= n;
        continue;
      }
      const std::uint8_t byte = in_.U8(at_++);
      if (runLength_ && byte >= 0xC0) {
        left_ = byte & 0x3Fu;
        value_ = in_.U8(at_++);
      } else {
        line[done++] = byte;
      }
    }
  }
  std::size_t at() const { return at_; }

 private:
  const ByteReader& in_;
  bool runLength_;
  std::size_t at_ = kHeaderBytes;
  std::size_t left_ = 0;  // of a run that goes on into the next line, as some writers make
  std::uint8_t value_ = 0;
};

}  // namespace

DecodedPicture DecodePcx(std::span<const std::uint8_t> bytes) {
  const ByteReader in(bytes, kFormat);
  in.Need(0, kHeaderBytes);
  Header h;
  h.runLength = in.U8(2) == 1;
  h.bits = in.U8(3);
  h.planes = in.U8(65);
  h.width = std::int64_t{in.U16(8)} - in.U16(4) + 1;
  h.height = std::int64_t{in.U16(10)} - in.U16(6) + 1;
  h.lineBytes = in.U16(66);
  CheckPictureSize(kFormat, h.width, h.height);
  const bool paletted = (h.bits == 8 && h.planes == 1) ||
                        ((h.bits == 1 || h.bits == 2 || h.bits == 4) && h.planes >= 1 && h.bits * h.planes <= 4);
  const bool rgb = h.bits == 8 && (h.planes == 3 || h.planes == 4);
  if (!paletted && !rgb) {
    Damaged(kFormat, std::to_string(h.bits) + " bits a pixel in " + std::to_string(h.planes) + " planes");
  }
  // A scan line holds at least the picture's width; writers round it up to an even size.
  const std::size_t least = (static_cast<std::size_t>(h.width) * static_cast<std::size_t>(h.bits) + 7) / 8;
  if (h.lineBytes < least || h.lineBytes > least + 8) {
    Damaged(kFormat, "scan lines of " + std::to_string(h.lineBytes) + " bytes for " + std::to_string(h.width) +
                         " pixels");
  }
  const std::size_t planes = static_cast<std::size_t>(h.planes);
  // A run of two bytes gives at most 63: a file too short for its lines even so is cut.
  const std::size_t stored = bytes.size() - kHeaderBytes, needed = h.lineBytes * planes * static_cast<std::size_t>(h.height);
  if (h.runLength ? stored * 32 < needed : stored < needed) Truncated(kFormat);
  DecodedPicture picture;
  StartPicture(picture, kFormat, h.width, h.height, paletted);
  const std::size_t width = static_cast<std::size_t>(h.width);
  std::vector<std::uint8_t> line(h.lineBytes * planes);
  Lines lines(in, h.runLength);
  for (std::size_t y = 0; y < static_cast<std::size_t>(h.height); ++y) {
    lines.Next(line);
    std::uint8_t* out = picture.pixels.data() + y * width * (paletted ? 1 : 3);
    for (std::size_t x = 0; x < width; ++x) {
      if (rgb) {
        for (std::size_t c = 0; c < 3; ++c) out[3 * x + c] = line[c * h.lineBytes + x];
        continue;
      }
      if (h.bits == 8) {
        out[x] = line[x];
        continue;
      }
      // Plane p gives bits p*bits.. of the index; within a plane the leftmost pixel is the
      // highest bits of a byte.
      unsigned index = 0;
      const std::size_t bit = x * static_cast<std::size_t>(h.bits);
      const int shift = 8 - h.bits - static_cast<int>(bit % 8);
      for (std::size_t p = 0; p < planes; ++p) {
        const unsigned part = (line[p * h.lineBytes + bit / 8] >> shift) & ((1u << h.bits) - 1u);
        index |= part << (p * static_cast<std::size_t>(h.bits));
      }
      out[x] = static_cast<std::uint8_t>(index);
    }
  }
  if (paletted && h.bits == 8) {
    // The palette: a 12 marker, then 768 bytes, at the very end of the file, after the lines.
    if (bytes.size() < lines.at() + 769) Truncated(kFormat);
    const std::size_t at = bytes.size() - 769;
    if (in.U8(at) != 12) Damaged(kFormat, "no 256-colour palette at the end (is the file cut?)");
    const std::uint8_t* table = in.At(at + 1, 768);
    std::copy_n(table, 768, picture.palette.begin());
    picture.colours = 256;
  } else if (paletted) {
    picture.colours = std::size_t{1} << (h.bits * h.planes);
    std::copy_n(in.At(16, 48), 3 * picture.colours, picture.palette.begin());
    // A one-bit picture whose header leaves both colours 0, as writers of black-and-white
    // files do, is black and white.
    if (picture.colours == 2 && std::all_of(picture.palette.begin(), picture.palette.begin() + 6,
                                            [](std::uint8_t c) { return c == 0; })) {
      std::fill_n(picture.palette.begin() + 3, 3, 255);
    }
  }
  return picture;
}

}  // namespace Convert
