// SPDX-License-Identifier: MIT
// platform/sdl/picture_area.h — where the 4:3 picture sits in the window, and the window's
// pointer positions in the mouse driver's coordinates and back.
#pragma once

namespace SdlHost {

// The picture's place in a window of the given size: the largest 4:3 rectangle, centred.
struct Area {
  int x = 0, y = 0, w = 1, h = 1;
};
Area PictureArea(int width, int height);
// Window position to driver coordinates (0..639 x 0..199), clamped at the picture's edges.
void ToDriver(const Area& area, int wx, int wy, int& x, int& y);
// The window position at the centre of a driver position, which ToDriver maps back to it
// wherever the picture is at least 640 x 200 window pixels.
void FromDriver(const Area& area, int x, int y, int& wx, int& wy);

}  // namespace SdlHost
