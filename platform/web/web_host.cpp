// SPDX-License-Identifier: MIT
// platform/web/web_host.cpp — pacing the program's loops in the page: they run freely while
// something changes, and give the browser its turn whenever they wait.
#include "platform/web/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <climits>
#include <cstdio>

#include "platform/core/keyboard.h"
#include "platform/core/runtime.h"
#include "platform/screen/screen_image.h"
#include "platform/web/page_calls.h"

namespace WebHost {
namespace {

using Platform::Pacing::kNoLimit;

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
  if (input_.TakeArrived()) polls_.Busy();
  // Whether for the user or for the animation frame a held-back frame waits for, the page
  // gives the browser its turn.
  if (polls_.Poll(canvas_.FrameHeldBack()) != Platform::Pacing::Wait::kNone) Wait(canvas_.NextWait(kNoLimit));
}

void Host::KeyboardEmpty() {
  input_.ClearBreak();
  for (;;) {
    PresentIfChanged();
    if (Platform::Keyboard::Buffered() > 0 || input_.BreakPressed()) return;
    Wait(canvas_.NextWait(kNoLimit));
  }
}

void Host::Delay(std::uint32_t ms) {
  const double deadline = emscripten_get_now() + ms;
  for (;;) {
    PresentIfChanged();
    const double now = emscripten_get_now();
    if (now >= deadline) return;
    Wait(canvas_.NextWait(static_cast<std::uint64_t>(deadline - now + 0.999)));
  }
}

void Host::Tone(std::uint32_t hz) { PageCalls::Tone(static_cast<int>(hz)); }

void Host::ModeSet(std::uint8_t) { canvas_.Invalidate(); }

// The browser does not let a page move the pointer: the driver's new position holds until
// the user next moves it.
void Host::PointerMoved(int, int) {}

void Host::PresentIfChanged() {
  // A frame the program drew gets the busy polls that follow it; a turn of the text blink
  // or cursor is no work of the program's.
  if (canvas_.PresentIfChanged() && !canvas_.ShownOnlyATurn()) polls_.Busy();
}

void Host::Wait(std::uint64_t ms) {
  if (ms == 0) return;
  // Whatever woke the wait is taken on the next poll.
  PageCalls::WaitForInput(ms == kNoLimit ? -1 : static_cast<int>(std::min<std::uint64_t>(ms, INT_MAX)));
  if (endRun_) {
    endRun_ = false;
    endedRun_ = true;
    Platform::Runtime::Halt(255);
  }
}

}  // namespace WebHost
