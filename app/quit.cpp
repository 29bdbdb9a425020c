// SPDX-License-Identifier: MIT
// app/quit.cpp — QUIT: back to text mode, the two heap blocks given back, the sign-off text,
// exit code 0.
#include "app/quit.h"

#include <string>

#include "app/runica5.h"
#include "platform/core/console.h"
#include "platform/core/runtime.h"
#include "vga/vidro2.h"

namespace Runica5 {

void Quit() {
  Vidro2::SetText();
  Vidro2::ShutDown();
  Platform::Runtime::FreeMem(Sp, sizeof(Woggle));
  Sp = nullptr;
  for (const char* text : {"Runica 5.000 - font grabber", "Thank you for using Runica.", "", ""}) {
    std::string line(text);
    line.resize(76, ' ');
    Platform::Console::WriteLn(line);
  }
  Platform::Runtime::Halt(0);
}

}  // namespace Runica5
