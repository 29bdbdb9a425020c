// SPDX-License-Identifier: MIT
// The PC model: what every layer may call.
namespace Platform {
int Ticks();
int Ticks() { return 18; }
}  // namespace Platform
