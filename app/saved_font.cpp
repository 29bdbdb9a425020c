// SPDX-License-Identifier: MIT
// app/saved_font.cpp — checking and reading a saved font file, and the program started with
// it in the glyph store.
#include "app/saved_font.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <system_error>

#include <sys/stat.h>

#include "app/capture.h"
#include "app/runica5.h"
#include "platform/core/font_sizes.h"

namespace Runica5 {
namespace {

namespace FontSizes = Platform::FontSizes;
static_assert(kLastChar - kFirstChar + 1 == FontSizes::kGlyphs, "a font file holds one glyph a cell of the store");

bool ParseSide(std::string_view text, int& value) {
  if (text.empty() || text.size() > 2) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc{} && end == text.data() + text.size() && FontSizes::IsSide(value);
}

}  // namespace

bool ParseBoxSize(std::string_view text, int& width, int& height) {
  const std::size_t by = text.find_first_of("xX");
  if (by == std::string_view::npos) return false;
  return ParseSide(text.substr(0, by), width) && ParseSide(text.substr(by + 1), height);
}

bool ReadSavedFont(const std::string& path, std::string_view size, SavedFont& font, std::string& error) {
  int width = 0, height = 0;
  if (!ParseBoxSize(size, width, height)) {
    error = "--size " + std::string(size) + ": give the box size the font was saved at, as WxH, each from 2 to 31 (e.g. 10x10)";
    return false;
  }
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    error = path + ": not a font file (not a regular file)";
    return false;
  }
  const auto want = static_cast<long long>(FontSizes::FileBytes(width, height));
  if (st.st_size != want) {
    const std::string fits = FontSizes::SizesThatFit(static_cast<std::uint64_t>(st.st_size));
    error = path + ": " + std::to_string(st.st_size) + " bytes, but a font saved at " + std::string(size) + " is " +
            std::to_string(want) + " bytes (62 x " + std::to_string(width) + " x " + std::to_string(height) + ")" +
            (fits.empty() ? std::string("; no box size fits it") : "; it fits --size " + fits);
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(want));
  if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())) ||
      in.peek() != std::char_traits<char>::eof()) {
    error = path + ": cannot be read whole";
    return false;
  }
  font = SavedFont{std::move(bytes), width, height};
  return true;
}

void MainWithFont(const SavedFont& font) {
  StartUp();
  const auto w = static_cast<std::size_t>(font.width), h = static_cast<std::size_t>(font.height);
  if (FontSizes::IsSide(font.width) && FontSizes::IsSide(font.height) &&
      font.bytes.size() == FontSizes::FileBytes(font.width, font.height)) {
    // Column by column, each W columns of H bytes, as SAVE writes the store.
    std::size_t k = 0;
    for (int c = kFirstChar; c <= kLastChar; ++c) {
      SpType& cell = Cell(static_cast<char>(c));
      for (std::size_t i = 0; i < w; ++i) {
        for (std::size_t j = 0; j < h; ++j) cell[i][j] = font.bytes[k++];
      }
    }
    XSize = static_cast<std::int16_t>(w);
    Ysize = static_cast<std::int16_t>(h);
  }
  GlyphsUnsaved = false;
  Wander_around();
}

}  // namespace Runica5
