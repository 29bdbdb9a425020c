// SPDX-License-Identifier: MIT
// platform/screen/psf_file.cpp — unpacking a gzipped font, and reading a PSF1 or PSF2 header,
// its glyphs and its Unicode table, every size checked against the bytes there are.
#include "platform/screen/psf_file.h"

#include <zlib.h>

#include <algorithm>

#include "platform/screen/cp437.h"

namespace Platform::PsfFile {

namespace {

constexpr std::uint8_t kGzipMagic[2] = {0x1F, 0x8B};

// Low byte first: 72 B5 4A 86 reads as 864AB572h. There is no bounds check here, so the caller
// must know that b[at + 3] exists. Each byte is widened before its shift because a plain int could
// overflow at 24 bits.
std::uint32_t Word(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
         static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// Exact multiples of 2^20 are shown in MiB, anything else in bytes: 1048576 gives "1 MiB", 1048577
// gives "1048577 bytes".
std::string Amount(std::uint64_t bytes) {
  if (bytes % (1ull << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  return std::to_string(bytes) + " bytes";
}

// A PSF1 table: 16-bit codes up to kPsf1EndOfPosition for each position, those after a
// kPsf1StartOfSequence left out.
void ReadPsf1Table(std::span<const std::uint8_t> b, std::size_t at, Font& font) {
  // Indexes font.characters by position, so Read sizes it to header.count first. Positions the
  // table never reaches keep empty lists.
  for (std::size_t position = 0; position < font.header.count && at < b.size(); ++position) {
    bool sequences = false;
    for (; at + 1 < b.size(); at += 2) {
      const auto code = static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
      if (code == kPsf1EndOfPosition) break;
      // Stays set until the position ends, so the marker and every code after it are skipped.
      if (code == kPsf1StartOfSequence) sequences = true;
      if (!sequences) font.characters[position].push_back(code);
    }
    // Steps over the end mark. In a table cut short this moves past the last byte, which ends the
    // outer loop.
    at += 2;
  }
}

// A PSF2 table: UTF-8 up to kPsf2EndOfPosition for each position, what follows a
// kPsf2StartOfSequence left out.
void ReadPsf2Table(std::span<const std::uint8_t> b, std::size_t at, Font& font) {
  for (std::size_t position = 0; position < font.header.count && at < b.size(); ++position) {
    const auto from = b.begin() + static_cast<std::ptrdiff_t>(at);
    // FEh and FFh never occur in UTF-8, so a search by bytes cannot stop inside a character. For
    // 41 FE 41 CC 81 FF only the first 41 is decoded, and the next position begins 6 bytes on.
    const auto end = std::find(from, b.end(), kPsf2EndOfPosition);
    const auto start = std::find(from, end, kPsf2StartOfSequence);
    font.characters[position] = Cp437::DecodeUtf8(
        std::string_view(reinterpret_cast<const char*>(b.data()) + at, static_cast<std::size_t>(start - from)));
    at += static_cast<std::size_t>(end - from) + 1;
  }
}

}  // namespace

bool IsGzip(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= 2 && bytes[0] == kGzipMagic[0] && bytes[1] == kGzipMagic[1];
}

bool Gunzip(std::vector<std::uint8_t>& bytes, std::uint64_t limit, std::string& reason) {
  if (!IsGzip(bytes)) return true;
  z_stream stream{};
  // Adding 16 to the window bits makes zlib expect a gzip header and trailer instead of its own.
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) {
    reason = "cannot unpack: out of memory";
    return false;
  }
  std::vector<std::uint8_t> unpacked;
  std::vector<std::uint8_t> chunk(65536);
  // Set only once: inflate moves it forward through the input, so a refill only has to raise
  // avail_in.
  stream.next_in = bytes.data();
  int status = Z_OK;
  // zlib counts its input in 32-bit lengths: a larger file is handed over in parts.
  std::size_t left = bytes.size();
  while (status == Z_OK) {
    if (stream.avail_in == 0 && left > 0) {
      stream.avail_in = static_cast<uInt>(std::min<std::size_t>(left, 1u << 30));
      left -= stream.avail_in;
    }
    stream.next_out = chunk.data();
    stream.avail_out = static_cast<uInt>(chunk.size());
    status = inflate(&stream, Z_NO_FLUSH);
    unpacked.insert(unpacked.end(), chunk.data(), chunk.data() + (chunk.size() - stream.avail_out));
    // Tested after every chunk, so a small file that unpacks to a huge one is stopped at most
    // 65536 bytes past the limit. It overrules even a stream that has just ended.
    if (unpacked.size() > limit) status = Z_BUF_ERROR;
    // No input left and room to spare, yet no end: the stream is cut short.
    if (status == Z_OK && stream.avail_in == 0 && left == 0 && stream.avail_out != 0) status = Z_BUF_ERROR;
  }
  inflateEnd(&stream);
  if (status != Z_STREAM_END) {
    reason = "not a whole gzip file, or one that unpacks past " + Amount(limit);
    return false;
  }
  // Replaced only on success; after a failure the caller still has the packed bytes.
  bytes = std::move(unpacked);
  return true;
}

bool ReadHeader(std::span<const std::uint8_t> b, Header& header, std::string& reason) {
  header = Header{};
  if (b.size() >= 4 && b[0] == kPsf1Magic[0] && b[1] == kPsf1Magic[1]) {
    header.version = 1;
    header.width = 8;
    header.height = b[3];
    // A row of 8 pixels is one byte, so the height is also the glyph's size.
    header.glyphBytes = b[3];
    header.count = (b[2] & kPsf1Has512) != 0 ? 512 : 256;
    header.offset = 4;
    header.hasTable = (b[2] & (kPsf1HasTable | kPsf1HasSequences)) != 0;
    return true;
  }
  if (b.size() >= 4 && Word(b, 0) == kPsf2Magic) {
    if (b.size() < kPsf2HeaderSize) {
      reason = "not a PSF font I can read: its header is cut short";
      return false;
    }
    header.version = 2;
    header.offset = Word(b, 8);
    header.hasTable = (Word(b, 12) & kPsf2HasUnicodeTable) != 0;
    header.count = Word(b, 16);
    header.glyphBytes = Word(b, 20);
    header.height = Word(b, 24);
    header.width = Word(b, 28);
    return true;
  }
  reason = "not a PSF font (no PSF1 or PSF2 magic number)";
  return false;
}

// Expects unpacked bytes, so Gunzip comes first. The checks build on one another, and their order
// matters. After a refusal the font holds no glyphs, though its header may be filled in.
bool Read(std::span<const std::uint8_t> b, Font& font, std::string& reason) {
  font = Font{};
  Header& h = font.header;
  if (!ReadHeader(b, h, reason)) return false;
  const auto refuse = [&](const std::string& why) {
    reason = "not a PSF font I can read: " + why;
    return false;
  };
  if (h.width == 0 || h.height == 0) return refuse("its glyphs have no pixels");
  if (h.offset < (h.version == 2 ? kPsf2HeaderSize : 4)) return refuse("its header size is below the header's");
  if (h.count > kMostPositions) return refuse("it claims more than " + std::to_string(kMostPositions) + " glyphs");
  // Computed in 64 bits, since width + 7 could wrap in 32. A 12 x 24 glyph needs 19 / 8 = 2 bytes
  // a row, 48 in all. With width and height nonzero, passing this also means glyphBytes is not 0,
  // which the division below relies on.
  if (h.glyphBytes < (static_cast<std::uint64_t>(h.width) + 7) / 8 * h.height) {
    return refuse("its glyphs are smaller than their rows");
  }
  // The offset is compared first so that the subtraction cannot wrap. Dividing avoids a product
  // that might overflow: 4100 bytes with offset 4 and 16 bytes a glyph have room for exactly 256.
  if (h.offset > b.size() || (b.size() - h.offset) / h.glyphBytes < h.count) {
    return refuse("its glyphs run past the end of the file");
  }
  const std::size_t glyphBytes = static_cast<std::size_t>(h.count) * h.glyphBytes;
  const auto first = b.begin() + static_cast<std::ptrdiff_t>(h.offset);
  font.glyphs.assign(first, first + static_cast<std::ptrdiff_t>(glyphBytes));
  if (h.hasTable) {
    font.characters.resize(h.count);
    if (h.version == 1) {
      ReadPsf1Table(b, h.offset + glyphBytes, font);
    } else {
      ReadPsf2Table(b, h.offset + glyphBytes, font);
    }
  }
  return true;
}

}  // namespace Platform::PsfFile
