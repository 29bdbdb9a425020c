// SPDX-License-Identifier: MIT
// platform/core/machine.h — the whole PC model: how it is configured, reset to power-on,
// and how one run of the program is carried out on a host and turned into an exit code.
#pragma once
#include <cstddef>
#include <functional>
#include <string>

#include "platform/core/host.h"

namespace Platform {

struct Config {
  bool mono = false;                 // start in BIOS video mode 7 (monochrome adapter)
  bool mouse = true;                 // a mouse driver is installed
  std::size_t heapBytes = 400000;    // free heap for the program's blocks
};

// Puts every device back to its power-on state with the given configuration.
void ResetMachine(const Config& config);

// The host in charge of the current run; never null while a run is going on.
Host& CurrentHost();

// How a run ended.
struct RunResult {
  int exitCode = 0;
  bool runtimeError = false;   // ended through the run-time error path
  std::string errorMessage;    // "Runtime error N at SSSS:OOOO." when it did
  std::string lastFileName;    // the DOS name of the file last opened or read (Dos::LastFileName)
};

// Resets the machine, runs `program` on `host` until it ends (Halt, RunError, or return,
// which counts as exit code 0) and returns how it ended. The exit steps have run.
RunResult RunProgram(Host& host, const Config& config, const std::function<void()>& program);

}  // namespace Platform
