// SPDX-License-Identifier: MIT
// platform/frontend/blink.h — the VGA text blink as a clock shows it: which phase characters
// with the blink attribute and the text cursor are in at a given time, and how long until
// either next turns.
#pragma once
#include <cstdint>

namespace Platform::Blink {

// Characters turn every 16 frames, the cursor every 8 (at 60 Hz).
constexpr std::uint64_t kBlinkTurnMs = 267;
constexpr std::uint64_t kCursorTurnMs = 133;

struct Phase {
  bool blinkOn = true;   // characters with the blink attribute are shown
  bool cursorOn = true;  // the cursor is drawn, where it is visible
};
// The phases at `nowMs` of a clock: each is on for its first turn period, off for the next.
Phase At(std::uint64_t nowMs);

// What on the screen turns with the clock.
struct Turning {
  bool blink = false;   // a character with the blink attribute
  bool cursor = false;  // the visible cursor
};
// Milliseconds from `nowMs` until the first millisecond after the next turn of what turns,
// at most `longest`; `longest` when nothing turns.
std::uint64_t UntilTurn(std::uint64_t nowMs, Turning turning, std::uint64_t longest);

}  // namespace Platform::Blink
