// SPDX-License-Identifier: MIT
// app/lettering.h — texts on the graphics screen in the 5x5 menu font, colour 50.
#pragma once
#include <cstdint>
#include <string>

namespace Runica5 {

void WriteText(std::int16_t X, std::int16_t Y, std::string msg, std::uint16_t where);

}  // namespace Runica5
