// SPDX-License-Identifier: MIT
// app/saved_font.cpp — checking and reading a saved font file, and the program started with
// it in the glyph store.
#include "app/saved_font.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>

#include <sys/stat.h>

#include "app/capture.h"
#include "app/picture_commands.h"
#include "app/runica5.h"
#include "platform/core/font_sizes.h"
#include "platform/core/state_record.h"

namespace Runica5 {
namespace {

namespace FontSizes = Platform::FontSizes;
// TakeFont walks the cells from kFirstChar to kLastChar, 93 - 32 + 1 = 62 of them, but checks the
// length against FontSizes::FileBytes; if the two counts parted, its running index would miss or
// overrun the bytes.
static_assert(kLastChar - kFirstChar + 1 == FontSizes::kGlyphs, "a font file holds one glyph a cell of the store");

// from_chars must use up the whole text, so "1a" fails although it starts with a digit, while "05"
// passes as 5. `value` may already be written when the range test fails, as with "99".
bool ParseSide(std::string_view text, int& value) {
  if (text.empty() || text.size() > 2) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc{} && end == text.data() + text.size() && FontSizes::IsSide(value);
}

}  // namespace

// Splits at the first "x" only, so in "10x10x5" the height text is "10x5", refused for its length.
// `width` may be set even when the height then fails.
bool ParseBoxSize(std::string_view text, int& width, int& height) {
  const std::size_t by = text.find_first_of("xX");
  if (by == std::string_view::npos) return false;
  return ParseSide(text.substr(0, by), width) && ParseSide(text.substr(by + 1), height);
}

// The checks run from cheapest to dearest: size text, file type, length, contents. `font` is
// assigned only after the last one, so a failure leaves the caller's font as it was; `error` is
// not cleared on success.
bool ReadSavedFont(const std::string& given, std::string_view size, SavedFont& font, std::string& error) {
  int width = 0, height = 0;
  if (!size.empty() && !ParseBoxSize(size, width, height)) {
    error = "--size " + std::string(size) + ": give the box size the font was saved at, as WxH, each from 2 to 31 (e.g. 10x10)";
    return false;
  }
  const std::string path = Platform::StateRecord::MatchingName(given);
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    error = path + ": not a font file (not a regular file)";
    return false;
  }
  // Declared outside the block below because `size` becomes a view into it and is read again
  // afterwards.
  std::string fitting;
  if (size.empty()) {
    fitting = FontSizes::SizesThatFit(static_cast<std::uint64_t>(st.st_size));
    if (fitting.empty()) {
      error = path + ": " + std::to_string(st.st_size) + " bytes, which no box size fits (a font is 62 x W x H bytes)";
      return false;
    }
    // A comma means more than one size fits: 372 bytes are 62 x 6, either 2x3 or 3x2, whereas 248
    // bytes can only be 2x2.
    if (fitting.find(',') != std::string::npos) {
      error = path + ": saved at which box size? Its " + std::to_string(st.st_size) + " bytes fit --size " + fitting;
      return false;
    }
    ParseBoxSize(fitting, width, height);
    size = fitting;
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
  // The length came from stat, before the file was opened. A short read shows it has shrunk since,
  // and a byte left after the read shows it has grown.
  if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())) ||
      in.peek() != std::char_traits<char>::eof()) {
    error = path + ": cannot be read whole";
    return false;
  }
  font = SavedFont{std::move(bytes), width, height, path};
  return true;
}

namespace {

namespace StateRecord = Platform::StateRecord;

// The DOS path of the recorded file at `hostPath` when it is still a regular file of
// `bytes` bytes; empty otherwise.
std::string StillThere(const std::string& hostPath, long long bytes) {
  struct stat st {};
  if (hostPath.empty() || ::stat(hostPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != bytes) return {};
  return StateRecord::DosPathOf(hostPath);
}

// Each file is judged on its own, and one that is gone or has changed length just leaves its path
// empty, which MainWithPicture skips; the font is still resumed.
void TakeRecordedFiles(const StateRecord::Record& record, Resumed& resumed) {
  resumed.picture = StillThere(record.picture, 64800);
  resumed.palette = StillThere(record.palette, 768);
}

// The glyph store filled from `font` (each cell's top left W x H) and the box set to its size.
void TakeFont(const SavedFont& font) {
  const auto w = static_cast<std::size_t>(font.width), h = static_cast<std::size_t>(font.height);
  // The copy below indexes without bounds checks, so sides and length must agree first. A default
  // SavedFont, 0 x 0, stops here and leaves store and box untouched.
  if (!FontSizes::IsSide(font.width) || !FontSizes::IsSide(font.height) ||
      font.bytes.size() != FontSizes::FileBytes(font.width, font.height)) {
    return;
  }
  // Column by column, each W columns of H bytes, as SAVE writes the store.
  std::size_t k = 0;
  for (int c = kFirstChar; c <= kLastChar; ++c) {
    SpType& cell = Cell(static_cast<char>(c));
    for (std::size_t i = 0; i < w; ++i) {
      // At 10x10 each glyph takes 100 bytes, so "!" (33) starts at byte 100 and its cell[2][3]
      // comes from byte 100 + 20 + 3 = 123.
      for (std::size_t j = 0; j < h; ++j) cell[i][j] = font.bytes[k++];
    }
  }
  XSize = static_cast<std::int16_t>(w);
  Ysize = static_cast<std::int16_t>(h);
}

}  // namespace

bool ResumeFont(const std::string& path, std::string_view size, Resumed& resumed, std::string& error) {
  const StateRecord::FoundFont found = StateRecord::FindFont(path);
  const std::string recordedSize = std::to_string(found.record.width) + "x" + std::to_string(found.record.height);
  // A size given by the user wins over the recorded one.
  const bool sizeTaken = size.empty() && found.recorded;
  if (!ReadSavedFont(found.path, sizeTaken ? std::string_view(recordedSize) : size, resumed.font, error)) return false;
  if (found.recorded) TakeRecordedFiles(found.record, resumed);
  resumed.found = StateRecord::FoundNote(path, found, sizeTaken);
  return true;
}

bool ResumeLast(Resumed& resumed, std::string& error) {
  // Cleared first so that a missing record returns with an empty text, not one left from an
  // earlier call.
  error.clear();
  StateRecord::Record record;
  if (!StateRecord::Read(record)) return false;
  if (!ReadSavedFont(record.font, std::to_string(record.width) + "x" + std::to_string(record.height), resumed.font,
                     error)) {
    return false;
  }
  TakeRecordedFiles(record, resumed);
  return true;
}

void MainWithFont(const SavedFont& font) {
  // StartUp resets the program's state, so the font has to go in after it.
  StartUp();
  TakeFont(font);
  GlyphsUnsaved = false;
  Wander_around();
}

void MainWithPicture(const SavedFont* font, const std::string& picture, const std::string& palette) {
  StartUp();
  std::int32_t size = 0;
  // TakePallette names the file in PallFile, and ReloadPalette then sets the colours from it, so a
  // palette that is refused leaves the start-up colours.
  if (!palette.empty() && TakePallette(palette, size)) ReloadPalette(PallFile);
  if (!picture.empty()) TakeCel(picture, size);
  if (font != nullptr) TakeFont(*font);
  GlyphsUnsaved = false;
  Wander_around();
}

}  // namespace Runica5
