// SPDX-License-Identifier: MIT
// browser/newgtxt.h — text and framed boxes written straight into text display memory,
// with the mouse cursor hidden around every write.
#pragma once
#include <cstdint>
#include <string>

#include "browser/ntypes.h"

namespace NewGTxt {

extern std::uint16_t Scr_seg;  // B000h in a monochrome start, else B800h

void Init();
void FastText(std::uint8_t X, std::uint8_t Y, const std::string& S, std::uint8_t Attr);
void DirecWrite(std::uint8_t X, std::uint8_t Y, char Ch, std::uint8_t Attr);
void DrawBox(std::uint8_t X, std::uint8_t Y, std::uint8_t X1, std::uint8_t Y1, char Ch, std::uint8_t Attr,
             std::uint8_t BkAttr, std::uint8_t BoxType, const std::string& Title, std::uint8_t TitleC);

}  // namespace NewGTxt
