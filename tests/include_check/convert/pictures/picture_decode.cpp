// SPDX-License-Identifier: MIT
// Pictures in reaching sideways into fonts out: a subfolder is a layer of its own.
#include "picture_decode.h"
#include "../fonts/font_file.h"
