// SPDX-License-Identifier: MIT
// platform/screen/screen_changes.cpp — the screen compared tile by tile (16 x 8 pixels of
// mode 13h, one cell of the text screen), the changed tiles joined into rectangles, and in
// mode 13h each rectangle shrunk to the pixels that changed in it.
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
// tiles, each joined to the run of the same span in the row above. `rows` says which rows
// hold a changed tile at all: most hold none, and are passed over.
void Join(const std::vector<std::uint8_t>& changed, const std::vector<std::uint8_t>& rows, int across, int down,
          int tileW, int tileH, std::vector<Scaler::Rect>& parts) {
  parts.clear();
  std::size_t above = 0;  // parts from here on end at the row above
  for (int row = 0; row < down; ++row) {
    if (rows[static_cast<std::size_t>(row)] == 0) {
      above = parts.size();  // nothing here extends the parts above
      continue;
    }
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

// The smallest rectangle within `part` holding every pixel that differs between two
// mode 13h screens; `part` itself holds at least one.
Scaler::Rect ChangedWithin(const Scaler::Rect& part, const std::uint8_t* now, const std::uint8_t* shown) {
  int left = part.x + part.w, right = part.x - 1, top = -1, bottom = -1;
  for (int y = part.y; y < part.y + part.h; ++y) {
    const std::uint8_t* a = now + y * ScreenImage::kGraphicsWidth;
    const std::uint8_t* b = shown + y * ScreenImage::kGraphicsWidth;
    int first = part.x;
    while (first < part.x + part.w && a[first] == b[first]) ++first;
    if (first == part.x + part.w) continue;
    int last = part.x + part.w - 1;
    while (a[last] == b[last]) --last;
    left = std::min(left, first);
    right = std::max(right, last);
    if (top < 0) top = y;
    bottom = y;
  }
  if (top < 0) return part;
  return {left, top, right - left + 1, bottom - top + 1};
}

}  // namespace

bool Shown::Take(bool blinkOn, bool cursorOn, std::vector<Scaler::Rect>& parts, bool& whole) {
  parts.clear();
  onlyATurn_ = false;
  const std::uint8_t mode = Display::VideoModeByte();
  const bool graphics = Display::InGraphicsMode();
  whole = !known_ || mode != mode_;
  if (graphics) {
    const auto& colours = ColourTable::Entries();
    whole = whole || colours != colours_;
    const std::uint8_t* now = Display::Graphics();
    if (!whole) {
      changed_.assign(static_cast<std::size_t>(kTilesAcross * kTilesDown), 0);
      changedRows_.assign(static_cast<std::size_t>(kTilesDown), 0);
      bool any = false;
      for (int y = 0; y < ScreenImage::kGraphicsHeight; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * ScreenImage::kGraphicsWidth;
        if (std::memcmp(now + row, graphics_.data() + row, ScreenImage::kGraphicsWidth) == 0) continue;
        for (int t = 0; t < kTilesAcross; ++t) {
          const std::size_t at = row + static_cast<std::size_t>(t * kTileWidth);
          if (std::memcmp(now + at, graphics_.data() + at, kTileWidth) != 0) {
            changed_[static_cast<std::size_t>((y / kTileHeight) * kTilesAcross + t)] = 1;
            changedRows_[static_cast<std::size_t>(y / kTileHeight)] = 1;
            any = true;
          }
        }
      }
      if (!any) return false;
      Join(changed_, changedRows_, kTilesAcross, kTilesDown, kTileWidth, kTileHeight, parts);
      // Each part shrunk to the pixels in it that changed: a moved box is its outline, not
      // the tiles around it, which costs several times less to scale and hand over. What
      // was shown is brought up to date over the same parts: nothing outside them changed.
      for (Scaler::Rect& part : parts) {
        part = ChangedWithin(part, now, graphics_.data());
        for (int y = part.y; y < part.y + part.h; ++y) {
          const std::size_t at = static_cast<std::size_t>(y * ScreenImage::kGraphicsWidth + part.x);
          std::memcpy(graphics_.data() + at, now + at, static_cast<std::size_t>(part.w));
        }
      }
    } else {
      std::memcpy(graphics_.data(), now, graphics_.size());
    }
    colours_ = colours;
  } else {
    const std::uint16_t segment = Display::ShownTextSegment();
    const std::uint8_t* now = Display::TextMemory(segment);
    if (now == nullptr) return false;
    whole = whole || segment != segment_;
    const bool cursor = Display::CursorVisible();
    const int column = Display::CursorColumn(), row = Display::CursorRow();
    // Whether a character blinks changes only with the text: what was shown last tells,
    // unless the text differs from it.
    const auto blinkingIn = [now] {
      for (std::size_t i = 1; i < Display::kTextBytes; i += 2) {
        if ((now[i] & 0x80) != 0) return true;
      }
      return false;
    };
    bool blinking = whole ? blinkingIn() : blinking_;
    if (!whole) {
      changed_.assign(static_cast<std::size_t>(Display::kTextColumns * Display::kTextRows), 0);
      changedRows_.assign(static_cast<std::size_t>(Display::kTextRows), 0);
      bool any = false, content = false;
      auto mark = [&](int c, int r) {
        if (c < 0 || r < 0 || c >= Display::kTextColumns || r >= Display::kTextRows) return;
        changed_[static_cast<std::size_t>(r * Display::kTextColumns + c)] = 1;
        changedRows_[static_cast<std::size_t>(r)] = 1;
        any = true;
      };
      constexpr std::size_t kRowBytes = Display::kTextColumns * 2;
      const bool blinkTurned = blinkOn != blinkOn_ && blinking_;
      for (int r = 0; r < Display::kTextRows; ++r) {
        const std::size_t first = static_cast<std::size_t>(r) * kRowBytes;
        // A row as it was shown changes only where a blinking character turns.
        if (!blinkTurned && std::memcmp(now + first, text_.data() + first, kRowBytes) == 0) continue;
        for (std::size_t cell = first / 2; cell < (first + kRowBytes) / 2; ++cell) {
          const bool differs = now[cell * 2] != text_[cell * 2] || now[cell * 2 + 1] != text_[cell * 2 + 1];
          const bool blinks = blinkOn != blinkOn_ && ((now[cell * 2 + 1] | text_[cell * 2 + 1]) & 0x80) != 0;
          content = content || differs;
          if (differs || blinks) mark(static_cast<int>(cell) % Display::kTextColumns, r);
        }
      }
      if (content) blinking = blinkingIn();
      const bool drawnBefore = cursor_ && cursorOn_;
      const bool drawnNow = cursor && cursorOn;
      if (drawnBefore != drawnNow || (drawnNow && (column != cursorColumn_ || row != cursorRow_))) {
        content = content || cursor != cursor_ || column != cursorColumn_ || row != cursorRow_;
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
      Join(changed_, changedRows_, Display::kTextColumns, Display::kTextRows, kCellWidth, kCellHeight, parts);
      onlyATurn_ = !content;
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
