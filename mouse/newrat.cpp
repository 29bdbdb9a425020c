// SPDX-License-Identifier: MIT
// mouse/newrat.cpp — the text screen's mouse, through driver functions 0, 1 and 2.
#include "mouse/newrat.h"

#include "platform/core/mouse_driver.h"

namespace NewRat {

namespace Driver = Platform::MouseDriver;

bool RatIn = false;

void Init() {
  RatIn = RatPresent();
  if (RatIn) Driver::Function1Show();
}

bool RatPresent() { return Driver::Function0Reset() != 0; }

void VisibleRat() {
  if (RatIn) Driver::Function1Show();
}

void InvisibleRat() {
  if (RatIn) Driver::Function2Hide();
}

}  // namespace NewRat
