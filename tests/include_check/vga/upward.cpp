// SPDX-License-Identifier: MIT
// A graphics-library file that reaches up into the program.
#include "app/runica5.h"
