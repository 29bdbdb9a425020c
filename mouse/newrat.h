// SPDX-License-Identifier: MIT
// mouse/newrat.h — the text screen's mouse: its own presence flag, and the hide and show
// around every direct write into text memory.
#pragma once

namespace NewRat {

extern bool RatIn;

void Init();  // RatIn from a driver reset; shows the cursor when there is a driver
bool RatPresent();
void VisibleRat();
void InvisibleRat();

}  // namespace NewRat
