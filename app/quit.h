// SPDX-License-Identifier: MIT
// app/quit.h — QUIT: text mode, memory given back, sign-off, exit code 0.
#pragma once

namespace Runica5 {

[[noreturn]] void Quit();

}  // namespace Runica5
