// SPDX-License-Identifier: MIT
// platform/core/machine.cpp — resetting the PC model and carrying out one run.
#include "platform/core/machine.h"

#include "platform/core/colour_table.h"
#include "platform/core/console.h"
#include "platform/core/display.h"
#include "platform/core/dos_files.h"
#include "platform/core/keyboard.h"
#include "platform/core/mouse_driver.h"
#include "platform/core/runtime.h"
#include "platform/core/speaker.h"

namespace Platform {
namespace {

// The host of code that runs outside a run (benchmarks, unit tests of primitives).
class IdleHost final : public Host {
 public:
  void MousePolled() override {}
  void KeyboardEmpty() override { Runtime::Halt(255); }
  void KeyTested() override {}
  void Delay(std::uint32_t) override {}
  void Tone(std::uint32_t) override {}
  void ModeSet(std::uint8_t) override {}
  void PointerMoved(int, int) override {}
};

IdleHost idleHost;
Host* current = &idleHost;

}  // namespace

void ResetMachine(const Config& config) {
  Display::Reset(config.mono);
  ColourTable::Reset();
  Keyboard::Reset();
  MouseDriver::Reset(config.mouse);
  Speaker::Reset();
  Console::Reset();
  Runtime::Reset(config.heapBytes);
  Dos::Reset();
}

Host& CurrentHost() { return *current; }

RunResult RunProgram(Host& host, const Config& config, const std::function<void()>& program) {
  Host* previous = current;
  current = &host;
  ResetMachine(config);
  RunResult result;
  try {
    program();
    Runtime::Halt(0);
  } catch (const Runtime::ProgramEnd& end) {
    result.exitCode = end.code;
  } catch (...) {
    current = previous;
    throw;
  }
  Dos::Reset();  // no file stays open past the end of a run
  result.runtimeError = Runtime::EndedByRunError();
  result.errorMessage = Runtime::ErrorMessage();
  current = previous;
  return result;
}

}  // namespace Platform
