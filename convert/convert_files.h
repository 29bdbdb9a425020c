// SPDX-License-Identifier: MIT
// convert/convert_files.h — what every runica-convert subcommand shares: one kind of error
// (a file and the reason), whole-file reads, palette files, and output files that are either
// complete or not there at all.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Convert {

// Every failure of a subcommand: main prints "runica-convert: FILE: REASON" and exits 2.
class Error : public std::runtime_error {
 public:
  Error(const std::string& file, const std::string& reason) : std::runtime_error(file + ": " + reason) {}
};

// 256 entries of red, green, blue, each a DAC value 0..63, as in a palette file.
using Palette = std::array<std::uint8_t, 768>;
constexpr std::size_t kPaletteBytes = 768;

std::vector<std::uint8_t> ReadWholeFile(const std::string& path);

// A palette file: exactly 768 bytes. Values above 63 keep their low 6 bits, as the DAC does.
Palette ReadPaletteFile(const std::string& path);

// A DAC value as an 8-bit component (0..63 to 0..255) and back (rounded to nearest).
std::uint8_t DacTo8(std::uint8_t dac);
std::uint8_t EightToDac(std::uint8_t component);

// Writes `path` through a temporary file beside it, renamed over `path` only once `write`
// has filled it without throwing: a failed conversion leaves nothing behind and an older
// file at `path` as it was. `write` gets the temporary file's path.
void WriteAtomically(const std::string& path, const std::function<void(const std::string& tempPath)>& write);
void WriteFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes);

// Several outputs of one command, all or none: each is written to its own temporary file,
// and they are renamed into place together once every one is complete.
struct OutputFile {
  std::string path;
  std::vector<std::uint8_t> bytes;
};
void WriteFilesAtomically(const std::vector<OutputFile>& files);

}  // namespace Convert
