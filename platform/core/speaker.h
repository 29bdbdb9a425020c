// SPDX-License-Identifier: MIT
// platform/core/speaker.h — the PC speaker and the millisecond clock.
#pragma once
#include <cstdint>

namespace Platform::Speaker {

void Sound(std::uint32_t hz);
void NoSound();
void Delay(std::uint32_t ms);

}  // namespace Platform::Speaker
