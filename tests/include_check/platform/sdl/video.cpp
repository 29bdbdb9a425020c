// SPDX-License-Identifier: MIT
// A file of the SDL host that reaches into the converter; only a program may.
#include "video.h"
#include "convert/pictures/picture_decode.h"
