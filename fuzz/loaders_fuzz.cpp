// SPDX-License-Identifier: MIT
// fuzz/loaders_fuzz.cpp — the palette and picture loaders on arbitrary file contents, run
// on the PC model as the program runs them. A palette of fewer than 768 bytes ends the run
// with error 100; otherwise its first 768 bytes, cut to 6 bits, are the colour table. A
// picture shorter than its 800-byte header ends with error 100; otherwise the bytes after
// the header fill the target from its start, as far as the file and the target reach, and
// nothing else of the target changes.
//
// Input: the first byte chooses the loader (even: palette, odd: picture); for a picture the
// next two bytes give the target's size (little-endian); the rest is the file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "fuzz/fuzz_tree.h"
#include "platform/core/colour_table.h"
#include "platform/core/machine.h"
#include "vga/vidro2.h"
#include "fuzz/fuzz_require.h"

namespace {

using FuzzRequire::Require;

constexpr std::uint8_t kUntouched = 0xA5;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzTree::MakeRoot();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool picture = (data[0] & 1) != 0;
  std::size_t skip = 1;
  std::size_t targetSize = 0;
  if (picture) {
    if (size < 3) return 0;
    targetSize = static_cast<std::size_t>(data[1]) | static_cast<std::size_t>(data[2]) << 8;
    skip = 3;
  }
  const std::vector<unsigned char> file(data + skip, data + size);
  FuzzTree::WriteFile(FuzzTree::RootPath() / "F.BIN", file);

  Platform::NullHost host;
  Platform::Config config;
  std::vector<std::uint8_t> target(targetSize, kUntouched);
  const Platform::RunResult result = Platform::RunProgram(host, config, [&] {
    if (picture) {
      Vidro2::LoadCEL("C:\\F.BIN", std::span<std::uint8_t>(target));
    } else {
      Vidro2::LoadPal("C:\\F.BIN");
    }
  });

  const std::size_t needed = picture ? 800 : 768;
  if (file.size() < needed) {
    Require(result.runtimeError && result.exitCode == 100, "a short file is error 100");
    return 0;
  }
  Require(!result.runtimeError && result.exitCode == 0, "a long enough file loads");
  if (picture) {
    const std::size_t pixels = file.size() - 800;
    for (std::size_t i = 0; i < target.size(); ++i) {
      Require(target[i] == (i < pixels ? file[800 + i] : kUntouched), "the pixels land in order");
    }
  } else {
    const auto& dac = Platform::ColourTable::Entries();
    for (std::size_t i = 0; i < dac.size(); ++i) Require(dac[i] == (file[i] & 63), "the colour table is the file's");
  }
  return 0;
}
