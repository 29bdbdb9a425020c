// SPDX-License-Identifier: MIT
// app/capture.h — the capture loop: the box follows the mouse, size keys, add-letter prompt.
#pragma once
#include <cstdint>

namespace Runica5 {

void Drawbox(std::int16_t x, std::int16_t y);
[[noreturn]] void Wander_around();

}  // namespace Runica5
