// SPDX-License-Identifier: MIT
// A program's main.cpp joins the program and its host: none is reported.
#include "app/runica5.h"
#include "platform/sdl/video.h"
