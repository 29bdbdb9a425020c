// SPDX-License-Identifier: MIT
// tests/support/quiet_host.h — a host for running pieces of the program on the PC model
// without a script: no input, no time; a key read ends the run as a spent script does.
#pragma once
#include <cstdint>

#include "platform/core/host.h"
#include "platform/core/runtime.h"

namespace TestSupport {

class QuietHost final : public Platform::Host {
 public:
  void MousePolled() override {}
  void KeyboardEmpty() override { Platform::Runtime::Halt(255); }
  void KeyTested() override {}
  void Delay(std::uint32_t) override {}
  void Tone(std::uint32_t) override {}
  void ModeSet(std::uint8_t) override {}
  void PointerMoved(int, int) override {}
};

}  // namespace TestSupport
