// SPDX-License-Identifier: MIT
// tests/pictures/decode_dump.cpp — picture_decode_dump FILE: what runica-convert's decoders make
// of a picture, for tests that compare it with what other libraries read. On standard output
// a line "indexed W H COLOURS" and then W*H indices and the 768-byte palette of 8-bit red,
// green, blue, or a line "rgb W H" and then W*H pixels of red, green, blue; on failure one
// line on standard error and exit code 2.
#include <cstdint>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "convert/pictures/picture_decode.h"
#include "convert/pictures/picture_formats.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: picture_decode_dump FILE\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (!in && !in.eof()) {
    std::fprintf(stderr, "%s: cannot be read\n", argv[1]);
    return 2;
  }
  try {
    const Convert::DecodedPicture picture =
        Convert::DecodePicture(bytes, Convert::NamedForFormatWithoutSignature(argv[1]));
    const std::string head = picture.indexed ? "indexed " + std::to_string(picture.width) + " " +
                                                   std::to_string(picture.height) + " " + std::to_string(picture.colours)
                                             : "rgb " + std::to_string(picture.width) + " " + std::to_string(picture.height);
    std::fwrite(head.data(), 1, head.size(), stdout);
    std::fputc('\n', stdout);
    std::fwrite(picture.pixels.data(), 1, picture.pixels.size(), stdout);
    if (picture.indexed) std::fwrite(picture.palette.data(), 1, picture.palette.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[1], e.what());
    return 2;
  }
}
