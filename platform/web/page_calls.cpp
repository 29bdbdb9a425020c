// SPDX-License-Identifier: MIT
// platform/web/page_calls.cpp — the JavaScript side of the host's calls; Module.runica is
// set up by pre.js.
#include "platform/web/page_calls.h"

#include <emscripten.h>

namespace {

// An Asyncify import: the program's stack is unwound here and rewound when the promise
// settles. Nothing it calls may wait in turn.
EM_ASYNC_JS(void, RunicaWait, (int ms), { await Module.runica.waitForInput(ms); });
EM_JS(void, RunicaWake, (), { Module.runica.wake(); });
EM_JS(void, RunicaPutPixels, (const std::uint8_t* rgba, int x, int y, int w, int h), {
  Module.runica.putPixels(HEAPU8.subarray(rgba, rgba + w * h * 4), x, y, w, h);
});
EM_JS(void, RunicaTone, (int hz), { Module.runica.tone(hz); });
EM_JS(void, RunicaEnded, (int code, const char* message), { Module.runica.ended(code, UTF8ToString(message)); });

}  // namespace

namespace WebHost::PageCalls {

void WaitForInput(int ms) { RunicaWait(ms); }
void Wake() { RunicaWake(); }
void PutPixels(const std::uint8_t* rgba, int x, int y, int w, int h) { RunicaPutPixels(rgba, x, y, w, h); }
void Tone(int hz) { RunicaTone(hz); }
void Ended(int exitCode, const std::string& message) { RunicaEnded(exitCode, message.c_str()); }

}  // namespace WebHost::PageCalls
