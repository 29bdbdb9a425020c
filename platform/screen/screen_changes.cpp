// SPDX-License-Identifier: MIT
// platform/screen/screen_changes.cpp — the screen compared tile by tile (16 x 8 pixels of
// mode 13h, one cell of the text screen) and the changed tiles joined into rectangles.
#include "platform/screen/screen_changes.h"

#include <algorithm>
#include <cstring>

#include "platform/core/colour_table.h"
#include "platform/screen/screen_image.h"

namespace Platform::ScreenChanges {
namespace {

constexpr int kTileWidth = 16, kTileHeight = 8;
constexpr int kTilesAcross = ScreenImage::kGraphicsWidth / kTileWidth;
constexpr int kTilesDown = ScreenImage::kGraphicsHeight / kTileHeight;
constexpr int kCellWidth = ScreenImage::kTextWidth / Display::kTextColumns;
constexpr int kCellHeight = ScreenImage::kTextHeight / Display::kTextRows;

// The changed tiles of a grid as rectangles of screen pixels: the runs of each row of
// tiles, each joined to the run of the same span in the row above.
void Join(const std::vector<bool>& changed, int across, int down, int tileW, int tileH,
          std::vector<Scaler::Rect>& parts) {
  parts.clear();
  std::size_t above = 0;  // parts from here on end at the row above
  for (int row = 0; row < down; ++row) {
    const std::size_t thisRow = parts.size();
    for (int column = 0; column < across;) {
      if (!changed[static_cast<std::size_t>(row * across + column)]) {
        ++column;
        continue;
      }
      const int start = column;
      while (column < across && changed[static_cast<std::size_t>(row * across + column)]) ++column;
      const Scaler::Rect run{start * tileW, row * tileH, (column - start) * tileW, tileH};
      auto joined = std::find_if(parts.begin() + static_cast<std::ptrdiff_t>(above),
                                 parts.begin() + static_cast<std::ptrdiff_t>(thisRow), [&](const Scaler::Rect& r) {
                                   return r.x == run.x && r.w == run.w && r.y + r.h == run.y;
                                 });
      if (joined != parts.begin() + static_cast<std::ptrdiff_t>(thisRow)) {
        joined->h += tileH;
      } else {
        parts.push_back(run);
      }
    }
    // Parts of the row above that this row did not extend are finished; the ones it did
    // extend stay open, so move them behind the finished ones.
    auto open = std::stable_partition(parts.begin() + static_cast<std::ptrdiff_t>(above), parts.end(),
                                      [&](const Scaler::Rect& r) { return r.y + r.h < (row + 1) * tileH; });
    above = static_cast<std::size_t>(open - parts.begin());
  }
}

}  // namespace

bool Shown::Take(bool blinkOn, bool cursorOn, std::vector<Scaler::Rect>& parts, bool& whole) {
  parts.clear();
  const std::uint8_t mode = Display::VideoModeByte();
  const bool graphics = Display::InGraphicsMode();
  whole = !known_ || mode != mode_;
  std::vector<bool> changed;
  if (graphics) {
    const auto& colours = ColourTable::Entries();
    whole = whole || colours != colours_;
    const std::uint8_t* now = Display::Graphics();
    if (!whole) {
      changed.assign(static_cast<std::size_t>(kTilesAcross * kTilesDown), false);
      bool any = false;
      for (int y = 0; y < ScreenImage::kGraphicsHeight; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * ScreenImage::kGraphicsWidth;
        if (std::memcmp(now + row, graphics_.data() + row, ScreenImage::kGraphicsWidth) == 0) continue;
        for (int t = 0; t < kTilesAcross; ++t) {
          const std::size_t at = row + static_cast<std::size_t>(t * kTileWidth);
          if (std::memcmp(now + at, graphics_.data() + at, kTileWidth) != 0) {
            changed[static_cast<std::size_t>((y / kTileHeight) * kTilesAcross + t)] = true;
            any = true;
          }
        }
      }
      if (!any) return false;
      Join(changed, kTilesAcross, kTilesDown, kTileWidth, kTileHeight, parts);
    }
    std::memcpy(graphics_.data(), now, graphics_.size());
    colours_ = colours;
  } else {
    const std::uint16_t segment = Display::ShownTextSegment();
    const std::uint8_t* now = Display::TextMemory(segment);
    if (now == nullptr) return false;
    whole = whole || segment != segment_;
    const bool cursor = Display::CursorVisible();
    const int column = Display::CursorColumn(), row = Display::CursorRow();
    bool blinking = false;
    for (std::size_t i = 1; i < text_.size() && !blinking; i += 2) blinking = (now[i] & 0x80) != 0;
    if (!whole) {
      changed.assign(static_cast<std::size_t>(Display::kTextColumns * Display::kTextRows), false);
      bool any = false;
      auto mark = [&](int c, int r) {
        if (c < 0 || r < 0 || c >= Display::kTextColumns || r >= Display::kTextRows) return;
        changed[static_cast<std::size_t>(r * Display::kTextColumns + c)] = true;
        any = true;
      };
      for (std::size_t cell = 0; cell < text_.size() / 2; ++cell) {
        const bool differs = now[cell * 2] != text_[cell * 2] || now[cell * 2 + 1] != text_[cell * 2 + 1];
        const bool blinks = blinkOn != blinkOn_ && ((now[cell * 2 + 1] | text_[cell * 2 + 1]) & 0x80) != 0;
        if (differs || blinks) mark(static_cast<int>(cell) % Display::kTextColumns, static_cast<int>(cell) / Display::kTextColumns);
      }
      const bool drawnBefore = cursor_ && cursorOn_;
      const bool drawnNow = cursor && cursorOn;
      if (drawnBefore != drawnNow || (drawnNow && (column != cursorColumn_ || row != cursorRow_))) {
        if (drawnBefore) mark(cursorColumn_, cursorRow_);
        if (drawnNow) mark(column, row);
      }
      if (!any) {
        cursor_ = cursor;
        cursorColumn_ = column;
        cursorRow_ = row;
        cursorOn_ = cursorOn;
        blinkOn_ = blinkOn;
        blinking_ = blinking;
        return false;
      }
      Join(changed, Display::kTextColumns, Display::kTextRows, kCellWidth, kCellHeight, parts);
    }
    std::memcpy(text_.data(), now, text_.size());
    segment_ = segment;
    cursor_ = cursor;
    cursorColumn_ = column;
    cursorRow_ = row;
    blinking_ = blinking;
  }
  known_ = true;
  mode_ = mode;
  blinkOn_ = blinkOn;
  cursorOn_ = cursorOn;
  return true;
}

}  // namespace Platform::ScreenChanges
