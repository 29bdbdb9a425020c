// SPDX-License-Identifier: MIT
// A graphics-library file that reaches up into the program with angle brackets.
#include <app/runica5.h>
