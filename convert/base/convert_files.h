// SPDX-License-Identifier: MIT
// convert/base/convert_files.h — what every runica-convert subcommand shares: one kind of error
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

// Inputs are regular files only: a folder, FIFO, device or socket is refused before it is
// read (or, for a device, opened). Every input read is remembered, so that no output of the
// same command can replace it (see WriteAtomically).
// The bytes of a regular file of at most `limit` bytes; a larger one is refused unread.
std::vector<std::uint8_t> ReadWholeFile(const std::string& path, std::uint64_t limit);
// The bytes of a regular file that must hold exactly `size` bytes; one of another size is
// refused unread, with the reason `wrongSize` gives for the size it has.
std::vector<std::uint8_t> ReadFileOfSize(const std::string& path, std::uint64_t size,
                                         const std::function<std::string(std::uint64_t actual)>& wrongSize);
// Checks, without reading it, that `path` is a regular file of at most `limit` bytes, and
// remembers it as an input of the command: for an input another process or library reads.
void CheckInput(const std::string& path, std::uint64_t limit);
// Remembers `path` as an input of the command without reading it, for inputs that another
// library opens itself. A path that names nothing yet is ignored.
void NoteInput(const std::string& path);
// Forgets `path` as an input: for the one output that is also read (grab --only replaces
// glyphs of the font file it read), once it has been read.
void ForgetInput(const std::string& path);

// Begins a command: the inputs of the one before it are no longer inputs, and the notes on
// its outputs are forgotten. A program that runs one command needs none; one that runs several
// in turn (the web page) begins each with it.
void BeginCommand();

// A palette file: exactly 768 bytes. Values above 63 keep their low 6 bits, as the DAC does.
Palette ReadPaletteFile(const std::string& path);

// A DAC value as an 8-bit component (0..63 to 0..255) and back (rounded to nearest).
std::uint8_t DacTo8(std::uint8_t dac);
std::uint8_t EightToDac(std::uint8_t component);

// Writes `path` through a temporary file, which takes its place only once `write` has
// filled it without throwing: a failed conversion leaves nothing behind and an older file at
// `path` as it was. `write` gets a path naming the temporary file, to open and fill. The
// rules of the replace are Platform::SafeFiles' (platform/core/safe_files.h): links are
// followed, the permission bits kept (not the setuid and setgid bits), the owner and group
// where the process may set them; refused, with nothing touched: an input of this command
// (by any name or link), a read-only file, a folder or any other entry that is not a
// regular file. A group that cannot be kept is said by WithOutputNotes.
void WriteAtomically(const std::string& path, const std::function<void(const std::string& tempPath)>& write);
// The same, filled with `bytes`.
void WriteAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes);
void WriteFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes);

// Several outputs of one command, all or none: each is written to its own temporary file,
// and they are renamed into place together once every one is complete. Two outputs that
// are the same file (by name, symbolic link or hard link) are refused. The folders they go
// to are locked while they are put in place, so that runs onto the same files at the same
// time leave the files of one run, never a mixture.
struct OutputFile {
  std::string path;
  std::vector<std::uint8_t> bytes;
};
void WriteFilesAtomically(const std::vector<OutputFile>& files);

// The output lines of a command with what they must add about the files written: for one
// whose group could not be kept, "; its group G could not be kept: now H, whose permissions
// are those of others" after its "wrote PATH..." line.
std::vector<std::string> WithOutputNotes(std::vector<std::string> lines);

}  // namespace Convert
