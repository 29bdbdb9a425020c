// SPDX-License-Identifier: MIT
// platform/screen/picture_area.h — where the picture sits in a window (or a page's canvas),
// and the window's pointer positions in the mouse driver's coordinates and back.
#pragma once

#include "platform/screen/scaler.h"

namespace Platform::PictureArea {

// The picture's place in a window of the given size.
struct Area {
  int x = 0, y = 0, w = 1, h = 1;
};
// The screen of screenW x screenH (320x200 or 720x400) in a window of width x height, as
// `scale` shows it: sharp fills the largest centred 4:3 rectangle, integer the largest
// centred block of whole pixels (Platform::Scaler::PictureRect).
Area Find(int width, int height, Platform::Scaler::Scale scale = Platform::Scaler::Scale::kSharp,
                 int screenW = 320, int screenH = 200);
// Window position to driver coordinates (0..639 x 0..199), clamped at the picture's edges.
void ToDriver(const Area& area, int wx, int wy, int& x, int& y);
// The window position at the centre of a driver position, which ToDriver maps back to it
// wherever the picture is at least 640 x 200 window pixels.
void FromDriver(const Area& area, int x, int y, int& wx, int& wy);

}  // namespace Platform::PictureArea
