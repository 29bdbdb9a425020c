// SPDX-License-Identifier: MIT
// platform/screen/screen_changes.h — what a window shows of the screen, and which parts of
// the screen differ from it now: rectangles of screen pixels to draw again, so that a frame
// costs what changed (the box's old and new outline, one text cell for the cursor).
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "platform/core/display.h"
#include "platform/screen/scaler.h"

namespace Platform::ScreenChanges {

class Shown {
 public:
  // The next Take reports the whole screen (a new window size, an exposed window).
  void Forget() { known_ = false; }
  // Compares the screen, in the blink phases given, with what was shown last and records
  // it as shown. True when anything differs: then `whole` says the whole screen is to be
  // drawn (first frame, another mode or text memory, another colour table), else `parts`
  // holds the rectangles of screen pixels that changed.
  bool Take(bool blinkOn, bool cursorOn, std::vector<Scaler::Rect>& parts, bool& whole);
  // What was shown last: a character with the blink attribute, the text cursor.
  bool Blinking() const { return blinking_; }
  bool CursorShown() const { return cursor_; }
  // Whether what the last Take found was only a turn of the blink or the cursor: the
  // program changed nothing.
  bool OnlyATurn() const { return onlyATurn_; }

 private:
  bool known_ = false;
  std::uint8_t mode_ = 0xFF;
  std::uint16_t segment_ = 0;
  std::array<std::uint8_t, Display::kGraphicsBytes> graphics_{};
  std::array<std::uint8_t, 768> colours_{};
  std::array<std::uint8_t, Display::kTextBytes> text_{};
  bool cursor_ = false;
  int cursorColumn_ = -1, cursorRow_ = -1;
  bool blinkOn_ = true, cursorOn_ = true;
  bool blinking_ = false;
  bool onlyATurn_ = false;
  // Take's working grid of changed tiles or cells, and which of its rows hold any, kept
  // from one call to the next so that a frame allocates nothing.
  std::vector<std::uint8_t> changed_, changedRows_;
};

}  // namespace Platform::ScreenChanges
