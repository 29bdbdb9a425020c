// SPDX-License-Identifier: MIT
// convert/convert_files.h — what every runica-convert subcommand shares: one kind of error
// (a file and the reason), bounded reads of regular files, palette files, and output files
// that are either complete or not there at all and never replace one of the command's inputs.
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

// The largest input read whole when its format does not fix its size (a picture).
constexpr std::uint64_t kLargestInput = 512ull << 20;

// Inputs are regular files only: a folder, FIFO, device or socket is refused before it is
// read (or, for a device, opened). Every input read is remembered, so that no output of the
// same command can replace it (see WriteAtomically).
// The bytes of a regular file of at most `limit` bytes; a larger one is refused unread.
std::vector<std::uint8_t> ReadWholeFile(const std::string& path, std::uint64_t limit = kLargestInput);
// The bytes of a regular file that must hold exactly `size` bytes; one of another size is
// refused unread, with the reason `wrongSize` gives for the size it has.
std::vector<std::uint8_t> ReadFileOfSize(const std::string& path, std::uint64_t size,
                                         const std::function<std::string(std::uint64_t actual)>& wrongSize);
// Checks, without reading it, that `path` is a regular file of at most `limit` bytes (as
// ReadWholeFile would), and remembers it as an input of the command: for an input another
// process or library reads.
void CheckInput(const std::string& path, std::uint64_t limit);
// Remembers `path` as an input of the command without reading it, for inputs that another
// library opens itself. A path that names nothing yet is ignored.
void NoteInput(const std::string& path);
// Forgets `path` as an input: for the one output that is also read (grab --only replaces
// glyphs of the font file it read), once it has been read.
void ForgetInput(const std::string& path);

// A palette file: exactly 768 bytes. Values above 63 keep their low 6 bits, as the DAC does.
Palette ReadPaletteFile(const std::string& path);

// A DAC value as an 8-bit component (0..63 to 0..255) and back (rounded to nearest).
std::uint8_t DacTo8(std::uint8_t dac);
std::uint8_t EightToDac(std::uint8_t component);

// Writes `path` through a temporary file, which takes its place only once `write` has
// filled it without throwing: a failed conversion leaves nothing behind and an older file at
// `path` as it was. `write` gets a path naming the temporary file, to open and fill.
// What is replaced and how:
//  - a symbolic link is followed (also a dangling one): the file it leads to is written, the
//    link stays;
//  - an existing file keeps its permission bits (and its owner where the process may set
//    it); a new one gets 0666 less the umask;
//  - refused, with nothing touched: an input of this command (by any name or link), a
//    read-only file, a folder or any other entry that is not a regular file.
// The temporary file has no name while it is filled where the file system allows it, and
// otherwise a short hidden one (".runica-convert-XXXXXX"), so that any name the file
// system takes for `path` also works here.
void WriteAtomically(const std::string& path, const std::function<void(const std::string& tempPath)>& write);
void WriteFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes);

// Several outputs of one command, all or none: each is written to its own temporary file,
// and they are renamed into place together once every one is complete. Two outputs that
// are the same file are refused.
struct OutputFile {
  std::string path;
  std::vector<std::uint8_t> bytes;
};
void WriteFilesAtomically(const std::vector<OutputFile>& files);

}  // namespace Convert
