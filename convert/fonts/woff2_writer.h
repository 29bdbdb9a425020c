// SPDX-License-Identifier: MIT
// convert/fonts/woff2_writer.h — a TrueType font as WOFF2, the compressed form browsers load
// through @font-face (libwoff2).
#pragma once
#include <cstdint>
#include <vector>

namespace Convert {

// `ttf` compressed whole. Throws Convert::Error("", reason) when libwoff2 cannot.
std::vector<std::uint8_t> Woff2Font(const std::vector<std::uint8_t>& ttf);

}  // namespace Convert
