// SPDX-License-Identifier: MIT
// platform/core/speaker.cpp — the PC speaker and the millisecond clock.
#include "platform/core/speaker.h"

#include "platform/core/machine.h"
#include "platform/core/stop_signals.h"

namespace Platform::Speaker {

void Sound(std::uint32_t hz) { CurrentHost().Tone(hz); }

void NoSound() { CurrentHost().Tone(0); }

void Delay(std::uint32_t ms) {
  CurrentHost().Delay(ms);
  StopSignals::EndRunIfAsked();
}

}  // namespace Platform::Speaker
