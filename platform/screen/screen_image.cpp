// SPDX-License-Identifier: MIT
// platform/screen/screen_image.cpp — the screen as a monitor shows it, drawn from the display
// memories, the colour table and the text cursor.
#include "platform/screen/screen_image.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>

#include "platform/core/colour_table.h"
#include "platform/core/display.h"
#include "platform/core/safe_files.h"
#include "platform/screen/psf_file.h"

#ifndef RUNICA_TEXT_FONT
// Draws the screen into 32-bit pixels. Render sizes and clears an image for the current mode and
// passes its whole area to RenderPart, which clips the rectangle and hands it to the mode 13h or
// the text renderer. Mode 13h looks each byte up in a table made from the colour table; text
// combines glyph bitmaps with the colours of each cell's attribute. The glyphs and the two font
// flags are shared by all calls and set by LoadTextFont. RenderPart draws only into an image that
// already has the current mode's size, so Render has to come first.
#define RUNICA_TEXT_FONT "/usr/share/consolefonts/default8x16.psf.gz"
#endif

namespace Platform::ScreenImage {
namespace {

// The glyphs are 8 dots wide; the ninth column is made up while drawing. 80 cells of 9 dots fill
// the 720 pixels of a text row.
constexpr int kCellWidth = 9;
constexpr int kCellHeight = 16;
constexpr int kGlyphs = 256;
constexpr int kCursorFirstLine = 13;   // lines 6-7 of the BIOS cursor, as VGA shows them in 16
constexpr int kCursorLastLine = 14;
constexpr int kUnderlineLine = 14;     // the underline of monochrome attribute 1
// Counted on the unpacked bytes, since a small gzip file can unpack to far more than its own
// length.
constexpr std::size_t kMaxFontFile = 1 << 20;

using Glyphs = std::array<std::array<std::uint8_t, kCellHeight>, kGlyphs>;
Glyphs glyphs{};
bool fontLoaded = false;
// Set by every LoadTextFont call, found or not, so that after a failed search RenderText does not
// go through the files again at each frame.
bool fontTried = false;

// The 16 colours of the colour text screen.
constexpr std::uint32_t kTextColours[16] = {
    0xFF000000, 0xFF0000AA, 0xFF00AA00, 0xFF00AAAA, 0xFFAA0000, 0xFFAA00AA, 0xFFAA5500, 0xFFAAAAAA,
    0xFF555555, 0xFF5555FF, 0xFF55FF55, 0xFF55FFFF, 0xFFFF5555, 0xFFFF55FF, 0xFFFFFF55, 0xFFFFFFFF};
constexpr std::uint32_t kMonoBlack = 0xFF000000;
constexpr std::uint32_t kMonoNormal = 0xFFAAAAAA;
constexpr std::uint32_t kMonoBright = 0xFFFFFFFF;

// The file's bytes, at most kMaxFontFile of them (a larger file is refused), unpacked where
// it is gzipped; a regular file only, so that a FIFO or device is never waited on.
bool ReadWhole(const std::string& path, std::vector<std::uint8_t>& data) {
  struct stat info {};
  const int fd = SafeFiles::OpenRegular(path, info);
  if (fd < 0) return false;
  const int error = SafeFiles::ReadAtMost(fd, kMaxFontFile + 1, static_cast<std::uint64_t>(info.st_size), data);
  ::close(fd);
  std::string reason;
  return error == 0 && data.size() <= kMaxFontFile && PsfFile::Gunzip(data, kMaxFontFile, reason);
}

// A PSF font of 8x16 glyphs and at least 256 of them; the first 256 are taken, in code page
// 437 order.
bool ParsePsf(const std::vector<std::uint8_t>& data, Glyphs& out) {
  PsfFile::Font font;
  std::string reason;
  if (!PsfFile::Read(data, font, reason)) return false;
  const PsfFile::Header& h = font.header;
  if (h.width != 8 || h.height != kCellHeight || h.glyphBytes != kCellHeight || h.count < kGlyphs) return false;
  for (std::size_t g = 0; g < kGlyphs; ++g) {
    for (std::size_t line = 0; line < kCellHeight; ++line) out[g][line] = font.RowByte(g, line, 0);
  }
  return true;
}

// The pixels of columns [x0, x1) of rows [y0, y1).
void RenderGraphics(Image& image, int x0, int y0, int x1, int y1) {
  const auto& dac = ColourTable::Entries();
  std::array<std::uint32_t, 256> colours;
  // The whole table is converted once, so that each pixel costs a single lookup. A DAC value of 63
  // widens to 255, one of 32 to 130; the alpha is always FFh.
  for (std::size_t i = 0; i < 256; ++i) {
    colours[i] = 0xFF000000u | static_cast<std::uint32_t>(Widen(dac[i * 3])) << 16 |
                 static_cast<std::uint32_t>(Widen(dac[i * 3 + 1])) << 8 | Widen(dac[i * 3 + 2]);
  }
  const std::uint8_t* memory = Display::Graphics();
  for (int y = y0; y < y1; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * kGraphicsWidth;
    for (int x = x0; x < x1; ++x) image.pixels[row + static_cast<std::size_t>(x)] = colours[memory[row + static_cast<std::size_t>(x)]];
  }
}

struct CellLook {
  std::uint32_t fg, bg;
  bool underline;
};

// Attribute bits 0-3 foreground, 4-6 background, 7 blink (the blink attribute is on, so
// bit 7 never brightens the background).
CellLook ColourLook(std::uint8_t attr) {
  // 1Eh gives yellow on blue; 9Eh gives the same look, as its bit 7 is left to RenderText.
  return {kTextColours[attr & 0x0F], kTextColours[(attr >> 4) & 0x07], false};
}

// The monochrome adapter's attributes: 00h invisible, 70h reverse, foreground 1 underlined,
// bit 3 bright.
CellLook MonoLook(std::uint8_t attr) {
  // The mask 77h leaves out the bright and blink bits, so 08h and 80h are invisible too, and 78h
  // is reverse like 70h.
  if ((attr & 0x77) == 0x00) return {kMonoBlack, kMonoBlack, false};
  if ((attr & 0x77) == 0x70) return {kMonoBlack, kMonoNormal, false};
  // Any other background counts as black: 17h looks the same as 07h.
  return {(attr & 0x08) ? kMonoBright : kMonoNormal, kMonoBlack, (attr & 0x07) == 0x01};
}

// The cells of columns [column0, column1) of rows [row0, row1).
void RenderText(Image& image, bool blinkOn, bool cursorOn, int column0, int row0, int column1, int row1) {
  if (!fontTried) LoadTextFont();
  const std::uint16_t segment = Display::ShownTextSegment();
  const std::uint8_t* cells = Display::TextMemory(segment);
  if (cells == nullptr) return;
  const bool mono = segment == Display::kMonoTextSegment;
  const int cursorColumn = Display::CursorColumn();
  const int cursorRow = Display::CursorRow();
  const bool cursorShown = cursorOn && Display::CursorVisible();

  for (int row = row0; row < row1; ++row) {
    for (int column = column0; column < column1; ++column) {
      // Two bytes a cell, the character and then its attribute: row 1, column 2 is at (80 + 2) * 2
      // = 164.
      const std::size_t at = static_cast<std::size_t>(row * Display::kTextColumns + column) * 2;
      const std::uint8_t ch = cells[at];
      const std::uint8_t attr = cells[at + 1];
      const CellLook look = mono ? MonoLook(attr) : ColourLook(attr);
      // When false, the cell loses its glyph and its underline and shows only background: in the
      // off phase of a blinking character, or without a font.
      const bool foreground = fontLoaded && (blinkOn || (attr & 0x80) == 0);
      // Line-drawing characters C0h-DFh continue into the ninth column.
      const bool ninthRepeats = ch >= 0xC0 && ch <= 0xDF;
      const bool cursorHere = cursorShown && column == cursorColumn && row == cursorRow;
      for (int line = 0; line < kCellHeight; ++line) {
        std::uint32_t* out = &image.pixels[static_cast<std::size_t>(row * kCellHeight + line) * kTextWidth +
                                           static_cast<std::size_t>(column) * kCellWidth];
        // The cursor does not depend on `foreground`, so it is still drawn over a character that
        // is blinked out, and when no font was found.
        const bool fullLine = (foreground && look.underline && line == kUnderlineLine) ||
                              (cursorHere && line >= kCursorFirstLine && line <= kCursorLastLine);
        const std::uint8_t bits =
            fullLine ? 0xFF : (foreground ? glyphs[ch][static_cast<std::size_t>(line)] : 0);
        for (int dot = 0; dot < 8; ++dot) out[dot] = (bits & (0x80 >> dot)) ? look.fg : look.bg;
        // Bit 0 is the eighth dot; repeating it joins a horizontal line to the next cell. Other
        // characters get a background gap here.
        out[8] = (fullLine || (ninthRepeats && (bits & 0x01))) ? look.fg : look.bg;
      }
    }
  }
}

}  // namespace

// A path given is the only one tried. Otherwise the environment variable, unless empty, comes
// before the built-in path, and the first file that parses wins. When none does, text is drawn
// without glyphs even if an earlier call had loaded a font.
bool LoadTextFont(const std::string& path) {
  fontTried = true;
  std::vector<std::string> candidates;
  if (!path.empty()) {
    candidates.push_back(path);
  } else {
    if (const char* named = std::getenv("RUNICA_TEXT_FONT"); named != nullptr && *named != '\0') {
      candidates.emplace_back(named);
    }
    candidates.emplace_back(RUNICA_TEXT_FONT);
  }
  std::vector<std::uint8_t> data;
  for (const std::string& candidate : candidates) {
    Glyphs loaded{};
    if (ReadWhole(candidate, data) && ParsePsf(data, loaded)) {
      glyphs = loaded;
      fontLoaded = true;
      return true;
    }
  }
  fontLoaded = false;
  return false;
}

void Render(Image& image, bool blinkOn, bool cursorOn) {
  const bool graphics = Display::InGraphicsMode();
  image.width = graphics ? kGraphicsWidth : kTextWidth;
  image.height = graphics ? kGraphicsHeight : kTextHeight;
  // This black is what remains when RenderText finds no text memory and returns without drawing.
  image.pixels.assign(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height), kTextColours[0]);
  RenderPart(image, 0, 0, image.width, image.height, blinkOn, cursorOn);
}

void RenderPart(Image& image, int x, int y, int w, int h, bool blinkOn, bool cursorOn) {
  const bool graphics = Display::InGraphicsMode();
  const int width = graphics ? kGraphicsWidth : kTextWidth;
  const int height = graphics ? kGraphicsHeight : kTextHeight;
  // After a mode change the image still has the old size, and this mode's row length would address
  // the wrong pixels; it is left as it is until Render makes it anew.
  if (image.width != width || image.height != height ||
      image.pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    return;
  }
  const int x0 = std::clamp(x, 0, width), y0 = std::clamp(y, 0, height);
  // The far edges are clamped no lower than x0 and y0, so a negative size or a rectangle off the
  // screen comes out empty. With x = -5 and w = 20, columns 0 to 14 are drawn.
  const int x1 = std::clamp(x + std::max(w, 0), x0, width), y1 = std::clamp(y + std::max(h, 0), y0, height);
  if (x0 == x1 || y0 == y1) return;
  if (graphics) {
    RenderGraphics(image, x0, y0, x1, y1);
  } else {
    // The near edges round down to a cell and the far ones up: x0 = 10 and x1 = 19 give columns 1
    // and 2, the end being 27 / 9 = 3.
    RenderText(image, blinkOn, cursorOn, x0 / kCellWidth, y0 / kCellHeight, (x1 + kCellWidth - 1) / kCellWidth,
               (y1 + kCellHeight - 1) / kCellHeight);
  }
}

}  // namespace Platform::ScreenImage
