// SPDX-License-Identifier: MIT
// platform/core/speaker.cpp — the PC speaker and the millisecond clock.
#include "platform/core/speaker.h"

#include "platform/core/machine.h"
#include "platform/core/stop_signals.h"

namespace Platform::Speaker {
namespace {
std::uint32_t tone = 0;
}

void Reset() { tone = 0; }

void Sound(std::uint32_t hz) {
  tone = hz;
  CurrentHost().Tone(hz);
}

void NoSound() {
  tone = 0;
  CurrentHost().Tone(0);
}

void Delay(std::uint32_t ms) {
  CurrentHost().Delay(ms);
  StopSignals::EndRunIfAsked();
}

std::uint32_t CurrentTone() { return tone; }

}  // namespace Platform::Speaker
