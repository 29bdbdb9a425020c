// SPDX-License-Identifier: MIT
// platform/core/stop_signals.cpp — the signals that ask the program to end, noted by the
// handler and acted on by the core.
#include "platform/core/stop_signals.h"

#include <csignal>

#include "platform/core/runtime.h"

namespace Platform::StopSignals {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};

volatile std::sig_atomic_t pending = 0;

void Noted(int signal) {
  if (pending != 0) {
    // The run has not come to a poll since the first: give the signal its usual effect.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    return;
  }
  pending = signal;
}

}  // namespace

void Install() {
  for (const int signal : kSignals) {
    struct sigaction action {};
    action.sa_handler = Noted;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, nullptr);
  }
}

bool Pending() { return pending != 0; }

void EndRunIfAsked() {
  if (pending == 0) return;
  pending = 0;
  Runtime::Halt(255);
}

}  // namespace Platform::StopSignals
