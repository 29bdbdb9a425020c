// SPDX-License-Identifier: MIT
// platform/core/keyboard.cpp — the BIOS keyboard buffer and key reading.
#include "platform/core/keyboard.h"

#include <array>

#include "platform/core/machine.h"
#include "platform/core/runtime.h"
#include "platform/core/stop_signals.h"

namespace Platform::Keyboard {
namespace {

std::array<Key, kBufferKeys> buffer{};
// A ring: the oldest key is at head and the next free slot is (head + count) % 15, so head 13 with
// 4 keys stores into slot 2.
int head = 0, count = 0;
// -1 means none, because 0 is itself a possible scan byte.
int pendingScan = -1;      // second code of a two-code key, not yet read
bool breakPending = false;
bool breakChecking = false;

void CheckBreak() {
  if (!breakPending) return;
  // Cleared even with checking off, so a break noticed then is lost and does not end the program
  // once checking is turned on.
  breakPending = false;
  if (breakChecking) Runtime::Halt(255);
}

// The caller makes sure count is above 0; nothing here guards against an empty buffer.
Key Pop() {
  Key k = buffer[static_cast<std::size_t>(head)];
  head = (head + 1) % kBufferKeys;
  --count;
  return k;
}

}  // namespace

void Reset() {
  head = count = 0;
  pendingScan = -1;
  breakPending = false;
  breakChecking = false;
}

bool Push(Key key) {
  if (count == kBufferKeys) return false;
  buffer[static_cast<std::size_t>((head + count) % kBufferKeys)] = key;
  ++count;
  return true;
}

int Buffered() { return count; }

bool TakeWaiting(Key& key) {
  if (count == 0) return false;
  key = Pop();
  return true;
}

void Break() { breakPending = true; }

void SetBreakChecking(bool on) { breakChecking = on; }

bool KeyPressed() {
  CheckBreak();
  if (pendingScan >= 0 || count > 0) return true;
  CurrentHost().KeyTested();
  StopSignals::EndRunIfAsked();
  // The host call above may have pushed a key or signalled a break, so both are looked at afresh.
  CheckBreak();
  return count > 0;
}

char ReadKey() {
  CheckBreak();
  if (pendingScan >= 0) {
    const char scan = static_cast<char>(pendingScan);
    pendingScan = -1;
    return scan;
  }
  // KeyboardEmpty may return without having pushed a key, hence a loop.
  while (count == 0) {
    CurrentHost().KeyboardEmpty();
    StopSignals::EndRunIfAsked();
    CheckBreak();
  }
  const Key k = Pop();
  if (k.ascii == 0) pendingScan = k.scan;
  return static_cast<char>(k.ascii);
}

}  // namespace Platform::Keyboard
