// SPDX-License-Identifier: MIT
// platform/web/page_input.h — the page's keyboard and pointer as the PC's: keys into the
// BIOS keyboard buffer, the pointer over the canvas and its buttons into the mouse driver,
// from the events of emscripten's html5.h.
#pragma once

#include "platform/web/canvas.h"

namespace WebHost {

class PageInput {
 public:
  explicit PageInput(Canvas& canvas) : canvas_(canvas) {}
  PageInput(const PageInput&) = delete;
  PageInput& operator=(const PageInput&) = delete;

  // Listens to the canvas's keys and pointer, and to the window's size.
  void Open();

  // Input arrived since the last call.
  bool TakeArrived();
  // Ctrl-Break was pressed since the last ClearBreak.
  bool BreakPressed() const { return breakPressed_; }
  void ClearBreak() { breakPressed_ = false; }

  // Handlers of the page's events; true when the event was the program's.
  bool Key(const char* key, bool ctrl, bool shift, bool alt, bool meta, bool repeat);
  bool Pointer(long targetX, long targetY, int button, bool down, bool up);
  void Released(int button);
  void Resized();

 private:
  void Arrived();

  Canvas& canvas_;
  bool arrived_ = true;
  bool breakPressed_ = false;
};

}  // namespace WebHost
