// SPDX-License-Identifier: MIT
// A graphics-library file that reaches up into the program through its own folder.
#include "./app/runica5.h"
