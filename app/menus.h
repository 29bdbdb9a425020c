// SPDX-License-Identifier: MIT
// app/menus.h — the menu bar, its four drop-downs and the cross cursor.
#pragma once

namespace Runica5 {

void Topmenu();
void Screen();
void Pallette();
void Letterstuff();
void Other();
void Movecursor();
void Clearscreen();

}  // namespace Runica5
