// SPDX-License-Identifier: MIT
// browser/ntypes.h — the small types of the text screen writer.
#pragma once
#include <array>
#include <string>

namespace NTypes {

constexpr std::size_t kLngStrMax = 80;
using LngStr = std::string;          // at most 80 characters; longer texts are cut
using BType = std::array<unsigned char, 8>;

inline void Init() {}

}  // namespace NTypes
