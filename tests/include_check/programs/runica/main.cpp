// SPDX-License-Identifier: MIT
// A program's main.cpp joins program, host and converter: none is reported.
#include "app/runica5.h"
#include "convert/pictures/picture_decode.h"
#include "platform/sdl/video.h"
