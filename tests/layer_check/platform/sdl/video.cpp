// SPDX-License-Identifier: MIT
// The SDL host calling sideways into the converter, and into a program's own object,
// through declarations of its own, with no include; and, allowed, into the PC model.
namespace Platform {
int Ticks();
}
namespace Convert {
int LowerCase(int c);
}
namespace Programs {
int StartOptions();
}

namespace SdlHost {
int Title();
int Title() { return Convert::LowerCase('R') + Programs::StartOptions() + Platform::Ticks(); }
}  // namespace SdlHost
