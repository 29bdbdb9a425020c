// SPDX-License-Identifier: MIT
// platform/web/page_calls.h — what the host asks of the page's JavaScript (pre.js): waiting
// under Asyncify, drawing into the canvas, the speaker, and the end of the run.
#pragma once
#include <cstdint>
#include <string>

namespace WebHost::PageCalls {

// Suspends the program and gives the browser its turn: until Wake (input, or the animation
// frame a held-back frame waits for) or until `ms` milliseconds have passed (negative: no
// limit).
void WaitForInput(int ms);
// Ends a WaitForInput early; called from the page's event handlers.
void Wake();
// Puts w x h RGBA pixels at (x, y) of the canvas.
void PutPixels(const std::uint8_t* rgba, int x, int y, int w, int h);
// The speaker: a square wave of hz, 0 for silence (the page stays silent until it has
// had a click or a key, as browsers require).
void Tone(int hz);
// The run ended: the page says so (with the run-time error's message, when there is one).
void Ended(int exitCode, const std::string& message);

}  // namespace WebHost::PageCalls
