// SPDX-License-Identifier: MIT
// The program, which no layer below it may call.
namespace Runica5 {
void Beep();
void Beep() {}
}  // namespace Runica5
