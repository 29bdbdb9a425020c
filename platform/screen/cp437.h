// SPDX-License-Identifier: MIT
// platform/screen/cp437.h — code page 437, the PC's character set, beside Unicode: typed text
// becomes PC characters, and console text goes out to the terminal as UTF-8.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Platform::Cp437 {

// The PC character of a printable Unicode character; 0 where code page 437 has none.
std::uint8_t FromUnicode(char32_t c);
// The characters of UTF-8 text; broken sequences, overlong forms, surrogates and code
// points past U+10FFFF are skipped.
std::vector<char32_t> DecodeUtf8(std::string_view text);
// PC text as UTF-8. Bytes below 80h pass as they are.
std::string ToUtf8(std::string_view text);
// The Unicode character PC character `pc` shows on the screen: the pictures of 01h..1Fh
// (01h is U+263A) and 7Fh, the upper half as ToUtf8 gives it; U+0000 for 00h.
char32_t ShownCharacter(std::uint8_t pc);
// One character (up to U+10FFFF) appended as UTF-8.
void AppendUtf8(std::string& out, char32_t c);

}  // namespace Platform::Cp437
