// SPDX-License-Identifier: MIT
// platform/core/console.h — console text on the shown text screen: write at the text
// cursor in TextAttr, line ends with scrolling, clear screen, line input with echo.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace Platform::Console {

extern std::uint8_t TextAttr;  // attribute of every write and clear

void Reset();
void ClrScr();                       // blanks in TextAttr, cursor home
void Write(std::string_view text);   // characters of code page 437; CR, LF, BS, BEL act
void Write(long value);
void WriteLn(std::string_view text = {});
// Reads a line with echo, Backspace editing, at most 255 characters, ended by Enter; the
// cursor goes to the next line. Two-code keys are ignored.
std::string ReadLn();

// The text the console wrote since the screen was last cleared or the mode last set.
const std::string& Transcript();
void ForgetTranscript();

}  // namespace Platform::Console
