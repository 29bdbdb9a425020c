// SPDX-License-Identifier: MIT
// The graphics library calling up into the program through a declaration of its own, with
// no include; and, allowed, into the PC model, the C library and the standard library's
// templates.
#include <cstdio>
#include <string>

namespace Platform {
int Ticks();
}
namespace Runica5 {
void Beep();
}

namespace Vidro2 {
int Init();
int Init() {
  Runica5::Beep();
  std::string ticks = std::to_string(Platform::Ticks());
  return std::puts(ticks.c_str());
}
}  // namespace Vidro2
