// SPDX-License-Identifier: MIT
// platform/frontend/pacing.h — pacing the program's polling loops: they run freely while
// something changes and wait once the program only waits for the user; frames come at most
// once a display refresh, and a look for one that comes too soon holds it back until then.
#pragma once
#include <cstdint>

#include "platform/frontend/blink.h"

namespace Platform::Pacing {

// After input or a new frame the program gets this many polls without a wait, in which it
// finishes what the input started (a key read in one pass is drawn in the next).
constexpr int kBusyPolls = 4;
// A wait with no end but the input or the wake that ends it.
constexpr std::uint64_t kNoLimit = UINT64_MAX;

// What a poll of a program loop waits for before the program goes on.
enum class Wait {
  kNone,      // the program is at work: nothing
  kForFrame,  // a frame is held back: the refresh that shows it
  kForInput,  // the program only waits for the user: input, or the next turn of the blink
};

class Polls {
 public:
  // Input arrived, or a frame the program drew was shown: the program is at work, and the
  // polls that follow take no wait until kBusyPolls of them in a row have found nothing new.
  void Busy() { busy_ = true; }
  // One poll of a program loop, once the host has shown what changed. A frame held back
  // means the program has drawn what the input asked for: the host waits for the refresh
  // instead of polling through it.
  Wait Poll(bool frameHeldBack);

 private:
  bool busy_ = true;
  int quietPolls_ = 0;
};

// The frames of a host that times them itself: one a display refresh.
class RefreshClock {
 public:
  // The display's refresh rate; outside 24 to 360 Hz (or unknown: 0) 60 Hz is taken.
  void SetRate(int hz);
  // Whether a frame may be shown at `nowUs`, on the host's microsecond clock.
  bool Due(std::uint64_t nowUs) const { return nowUs >= nextAtUs_; }
  // A frame was shown at `nowUs`: the next is due a refresh later.
  void Shown(std::uint64_t nowUs) { nextAtUs_ = nowUs + frameUs_; }
  // Milliseconds from `nowUs` until the next frame is due, rounded up; 0 when it is.
  std::uint64_t UntilDueMs(std::uint64_t nowUs) const;

 private:
  std::uint64_t frameUs_ = 1000000 / 60;
  std::uint64_t nextAtUs_ = 0;
};

// How long a wait may last, at most `longest` milliseconds (kNoLimit: no limit): until the
// first millisecond after the next turn of what turns on the screen shown, and, while a
// frame is held back, until it is due (`untilFrameMs`: 0 when it is; kNoLimit for a host
// that is woken when it is).
std::uint64_t NextWait(std::uint64_t longest, std::uint64_t nowMs, Blink::Turning turning, bool frameHeldBack,
                       std::uint64_t untilFrameMs);

}  // namespace Platform::Pacing
