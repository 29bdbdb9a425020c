// SPDX-License-Identifier: MIT
// platform/web/web_host.h — the host of the web page: the page's canvas shows the display,
// the page's keys and pointer feed the keyboard buffer and the mouse driver, Web Audio
// plays the speaker. The program's loop runs under Asyncify: wherever it waits (a key, a
// pause, an idle poll) the host gives the browser its turn until input or time comes.
#pragma once
#include <cstdint>

#include "platform/core/host.h"
#include "platform/frontend/pacing.h"
#include "platform/web/canvas.h"
#include "platform/web/page_input.h"

namespace WebHost {

class Host final : public Platform::Host {
 public:
  Host() = default;
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // Takes the page's canvas and its events, and reads the text font.
  void Open();
  // Ends the run at the program's next wait (as Ctrl+Break does, but at once, whatever it
  // is doing then), for the page to start it again; the page may ask it while the program
  // is suspended.
  void EndRun();
  // The run was ended by EndRun; clears it.
  bool TakeEndedRun();

  void MousePolled() override;
  void KeyboardEmpty() override;
  void KeyTested() override;
  void Delay(std::uint32_t ms) override;
  void Tone(std::uint32_t hz) override;
  void ModeSet(std::uint8_t mode) override;
  void PointerMoved(int x, int y) override;

 private:
  // One poll of a program loop: shows what the program wrote and, once the program has
  // stopped changing anything, waits for input.
  void Poll();
  void PresentIfChanged();
  // Gives the browser its turn for up to `ms` milliseconds (Platform::Pacing::kNoLimit: until
  // woken), or less when input arrives or the animation frame comes that a held-back frame
  // waits for.
  void Wait(std::uint64_t ms);

  Canvas canvas_;
  PageInput input_{canvas_};
  Platform::Pacing::Polls polls_;
  bool endRun_ = false;
  bool endedRun_ = false;
};

}  // namespace WebHost
