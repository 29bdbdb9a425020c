// SPDX-License-Identifier: MIT
// platform/frontend/blink.cpp — the blink phases and the wait for their next turn.
#include "platform/frontend/blink.h"

#include <algorithm>

namespace Platform::Blink {

Phase At(std::uint64_t nowMs) {
  return {(nowMs / kBlinkTurnMs) % 2 == 0, (nowMs / kCursorTurnMs) % 2 == 0};
}

std::uint64_t UntilTurn(std::uint64_t nowMs, Turning turning, std::uint64_t longest) {
  // Woken a millisecond past the turn, the clock has certainly reached the new phase.
  std::uint64_t wait = longest;
  if (turning.blink) wait = std::min(wait, kBlinkTurnMs - nowMs % kBlinkTurnMs + 1);
  if (turning.cursor) wait = std::min(wait, kCursorTurnMs - nowMs % kCursorTurnMs + 1);
  return wait;
}

}  // namespace Platform::Blink
