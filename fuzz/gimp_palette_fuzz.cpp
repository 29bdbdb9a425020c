// SPDX-License-Identifier: MIT
// fuzz/gimp_palette_fuzz.cpp — the GIMP palette reader on arbitrary text: a palette it takes
// is written again and read back to the same colours; one it refuses says why, naming the
// file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "convert/base/gimp_palette.h"
#include "fuzz/fuzz_require.h"

namespace {

using FuzzRequire::Require;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> bytes(data, data + size);
  Convert::Colours colours{};
  try {
    colours = Convert::ParseGimpPalette(bytes, "x.gpl");
  } catch (const Convert::Error& e) {
    Require(std::string(e.what()).rfind("x.gpl: ", 0) == 0, "a refusal names the file");
    return 0;
  }
  Require(Convert::IsGimpPalette(bytes), "only a GIMP palette is taken");
  const std::vector<std::uint8_t> again = Convert::GimpPaletteBytes(colours, "again");
  Require(Convert::IsGimpPalette(again), "what is written is a GIMP palette");
  Require(Convert::ParseGimpPalette(again, "again.gpl") == colours, "written and read back, the same colours");
  Require(Convert::Rounded(Convert::Widened(Convert::Rounded(colours))) == Convert::Rounded(colours),
          "rounding a widened palette gives it back");
  return 0;
}
