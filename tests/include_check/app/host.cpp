// SPDX-License-Identifier: MIT
// The program reaching sideways into a host.
#include "platform/sdl/video.h"
