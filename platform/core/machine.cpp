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

// Carries out a run by making the given host current, resetting the devices, calling the program
// and turning the ProgramEnd exception into a RunResult. The previous host is put back afterwards,
// so runs can nest as far as the host pointer goes, though the device state is shared.
NullHost nullHost;
Host* current = &nullHost;

}  // namespace

void NullHost::KeyboardEmpty() { Runtime::Halt(255); }

void ResetMachine(const Config& config) {
  Display::Reset(config.mono);
  ColourTable::Reset();
  Keyboard::Reset();
  MouseDriver::Reset(config.mouse);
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
    // A plain return also goes through Halt, so the exit steps run and both endings meet in the
    // ProgramEnd handler.
    Runtime::Halt(0);
  } catch (const Runtime::ProgramEnd& end) {
    result.exitCode = end.code;
  } catch (...) {
    // Other exceptions pass through to the caller, but `current` must not keep pointing at this
    // run's host.
    current = previous;
    throw;
  }
  result.lastFileName = Dos::LastFileName();
  Dos::Reset();  // no file stays open past the end of a run
  result.runtimeError = Runtime::EndedByRunError();
  result.errorMessage = Runtime::ErrorMessage();
  current = previous;
  return result;
}

}  // namespace Platform
