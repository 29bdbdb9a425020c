// SPDX-License-Identifier: MIT
// platform/core/stop_signals.h — SIGTERM, SIGINT, SIGHUP and SIGQUIT end the program as a
// closed window does: the handler only notes the signal, and the core acts on it at its
// next mouse poll, key read, key test or pause, ending the run through the exit steps with
// exit code 255 (Runtime::Halt). A file being written is finished or dropped whole first.
#pragma once

namespace Platform::StopSignals {

// Installs the handlers; a host's main calls it once before the run. A second signal that
// comes before the run could act on the first ends the process at once, as without them.
void Install();
// A signal came and the run has not acted on it yet.
bool Pending();
// Ends the run (Runtime::Halt(255)) when a signal is pending; the core calls it at each
// place where it hands control to the host, and a host may call it in its own waits.
void EndRunIfAsked();

}  // namespace Platform::StopSignals
