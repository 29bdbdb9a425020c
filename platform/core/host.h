// SPDX-License-Identifier: MIT
// platform/core/host.h — what a host does for the PC model: it is told when the program
// polls, waits, pauses, beeps or switches modes, and feeds input back into the core devices.
#pragma once
#include <cstdint>

namespace Platform {

class Host {
 public:
  virtual ~Host() = default;

  // The program read the mouse position through the driver (one poll per pass of a loop).
  virtual void MousePolled() = 0;
  // A key read or a line read found the keyboard buffer empty. The host must put a key
  // into the buffer, or end the program (Runtime::Halt); the caller calls again otherwise.
  virtual void KeyboardEmpty() = 0;
  // The key-waiting test found the buffer empty.
  virtual void KeyTested() = 0;
  // Pause of the given milliseconds; input keeps arriving meanwhile.
  virtual void Delay(std::uint32_t ms) = 0;
  // Speaker: a tone of hz on, or 0 for silence.
  virtual void Tone(std::uint32_t hz) = 0;
  // The BIOS video mode was set (0x13 or 3).
  virtual void ModeSet(std::uint8_t mode) = 0;
  // The program moved the pointer (driver coordinates 0..639 x 0..199).
  virtual void PointerMoved(int x, int y) = 0;
};

// The host that does nothing: no input, no time, no sound; a key read ends the run with
// exit code 255, as a spent script does. It is in charge outside a run, and tests,
// benchmarks and fuzz targets run pieces of the program on it.
class NullHost final : public Host {
 public:
  void MousePolled() override {}
  void KeyboardEmpty() override;
  void KeyTested() override {}
  void Delay(std::uint32_t) override {}
  void Tone(std::uint32_t) override {}
  void ModeSet(std::uint8_t) override {}
  void PointerMoved(int, int) override {}
};

}  // namespace Platform
