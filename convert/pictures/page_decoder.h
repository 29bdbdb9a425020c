// SPDX-License-Identifier: MIT
// convert/pictures/page_decoder.h — the page's stand-in for runica-convert's decoding child:
// the frame the decoding Worker made of a picture (programs/runica-decode) is handed in before
// the conversion, which then takes it where it would have forked the child.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace Convert::PageDecoder {

// What the Worker answered for the picture at `path`: its kind byte ('K' a frame, 'E' the
// decoder's reason) and the bytes after it.
void Hand(const std::string& path, std::uint8_t kind, std::vector<std::uint8_t> bytes);
void Forget();

}  // namespace Convert::PageDecoder
