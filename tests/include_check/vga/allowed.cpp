// SPDX-License-Identifier: MIT
// Includes the graphics library may make, in every form: none is reported.
#include <vector>
#include <SDL.h>
#include "vidro2.h"
#include "./vidro2.h"
#include "../vga/vidro2.h"
#include <vga/vidro2.h>
#include "../platform/core/display.h"
#include <platform/core/display.h>
#include "platform/core/display.h"
