// SPDX-License-Identifier: MIT
// platform/frontend/pacing.cpp — the busy polls, the refresh clock and the length of a wait.
#include "platform/frontend/pacing.h"

#include <algorithm>

namespace Platform::Pacing {
namespace {

// The range a reported refresh rate is trusted in, and the one assumed outside it (Xvfb
// reports none).
constexpr int kLowestRefreshHz = 24;
constexpr int kHighestRefreshHz = 360;
constexpr int kDefaultRefreshHz = 60;

}  // namespace

Wait Polls::Poll(bool frameHeldBack) {
  if (busy_) {
    busy_ = false;
    quietPolls_ = 0;
  } else if (quietPolls_ < kBusyPolls) {
    ++quietPolls_;
  }
  if (frameHeldBack) return Wait::kForFrame;
  return quietPolls_ >= kBusyPolls ? Wait::kForInput : Wait::kNone;
}

void RefreshClock::SetRate(int hz) {
  if (hz < kLowestRefreshHz || hz > kHighestRefreshHz) hz = kDefaultRefreshHz;
  frameUs_ = 1000000 / static_cast<std::uint64_t>(hz);
}

std::uint64_t RefreshClock::UntilDueMs(std::uint64_t nowUs) const {
  return nowUs >= nextAtUs_ ? 0 : (nextAtUs_ - nowUs + 999) / 1000;
}

std::uint64_t NextWait(std::uint64_t longest, std::uint64_t nowMs, Blink::Turning turning, bool frameHeldBack,
                       std::uint64_t untilFrameMs) {
  const std::uint64_t wait = frameHeldBack ? std::min(longest, untilFrameMs) : longest;
  return Blink::UntilTurn(nowMs, turning, wait);
}

}  // namespace Platform::Pacing
