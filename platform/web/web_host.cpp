// SPDX-License-Identifier: MIT
// platform/web/web_host.cpp — pacing the program's loops in the page: they run freely while
// something changes, and give the browser its turn whenever they wait.
#include "platform/web/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdio>

#include "platform/core/keyboard.h"
#include "platform/core/runtime.h"
#include "platform/screen/screen_image.h"
#include "platform/web/page_calls.h"

namespace WebHost {
namespace {

// After input or a new frame the program gets this many polls without a wait, in which it
// finishes what the input started (a key read in one pass is drawn in the next).
constexpr int kBusyPolls = 4;

}  // namespace

void Host::Open() {
  canvas_.Open();
  input_.Open();
  if (!Platform::ScreenImage::LoadTextFont()) {
    std::fprintf(stderr, "runica: cannot read the text font %s; text screens show no characters\n", RUNICA_TEXT_FONT);
  }
}

void Host::EndRun() {
  endRun_ = true;
  PageCalls::Wake();
}

bool Host::TakeEndedRun() {
  const bool ended = endedRun_;
  endedRun_ = false;
  return ended;
}

void Host::MousePolled() { Poll(); }

void Host::KeyTested() { Poll(); }

void Host::Poll() {
  PresentIfChanged();
  if (input_.TakeArrived()) {
    quietPolls_ = 0;
  } else if (quietPolls_ < kBusyPolls) {
    ++quietPolls_;
  }
  // A loop left alone polls without end; once it has stopped changing anything it only
  // waits for the user, and so does the page. A frame held back for the next animation
  // frame means the program has drawn what the input asked for: the page waits for it.
  if (quietPolls_ >= kBusyPolls || canvas_.FrameHeldBack()) Wait(canvas_.NextWait());
}

void Host::KeyboardEmpty() {
  input_.ClearBreak();
  for (;;) {
    PresentIfChanged();
    if (Platform::Keyboard::Buffered() > 0 || input_.BreakPressed()) return;
    Wait(canvas_.NextWait());
  }
}

void Host::Delay(std::uint32_t ms) {
  const double deadline = emscripten_get_now() + ms;
  for (;;) {
    PresentIfChanged();
    const double now = emscripten_get_now();
    if (now >= deadline) return;
    const int left = static_cast<int>(deadline - now + 0.999);
    const int next = canvas_.NextWait();
    Wait(next < 0 ? left : std::min(left, next));
  }
}

void Host::Tone(std::uint32_t hz) { PageCalls::Tone(static_cast<int>(hz)); }

void Host::ModeSet(std::uint8_t) { canvas_.Invalidate(); }

// The browser does not let a page move the pointer: the driver's new position holds until
// the user next moves it.
void Host::PointerMoved(int, int) {}

void Host::PresentIfChanged() {
  if (canvas_.PresentIfChanged()) quietPolls_ = 0;
}

void Host::Wait(int ms) {
  if (ms == 0) return;
  // Whatever woke the wait is taken on the next poll.
  PageCalls::WaitForInput(ms);
  if (endRun_) {
    endRun_ = false;
    endedRun_ = true;
    Platform::Runtime::Halt(255);
  }
}

}  // namespace WebHost
