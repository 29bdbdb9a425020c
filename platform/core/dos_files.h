// SPDX-License-Identifier: MIT
// platform/core/dos_files.h — DOS files over the host's file system (directory search is
// platform/core/dos_search.h).
// Paths are DOS paths: "\" or "/" separate, "C:" names the host root, components match
// without regard to case, and every entry also answers to its 8.3 name or short alias.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <source_location>
#include <span>
#include <string>
#include <string_view>

namespace Platform::Dos {

// DOS error numbers.
constexpr int kFileNotFound = 2;
constexpr int kPathNotFound = 3;
constexpr int kTooManyOpenFiles = 4;
constexpr int kAccessDenied = 5;
constexpr int kNoMoreFiles = 18;
constexpr int kReadPastEnd = 100;   // an exact read that fell short
constexpr int kWriteFailed = 101;   // a short write (disk full)
constexpr int kFileNotOpen = 103;

// Attribute bits.
constexpr std::uint8_t kReadOnly = 1;
constexpr std::uint8_t kHidden = 2;
constexpr std::uint8_t kSystem = 4;
constexpr std::uint8_t kVolumeLabel = 8;
constexpr std::uint8_t kDirectory = 16;
constexpr std::uint8_t kArchive = 32;

enum class Access : std::uint8_t { Read = 0, Write = 1, ReadWrite = 2 };

// An untyped file variable: named by Assign, opened by Reset or Rewrite with a record size.
struct File {
  std::string name;          // the DOS path as assigned
  int handle = -1;           // the layer's number for the open file, -1 while closed
  std::uint16_t recSize = 128;
  Access access = Access::ReadWrite;
  bool creating = false;     // opened by Rewrite: written to a temporary file beside the target
  bool failed = false;       // an operation on it failed; Close then keeps the target as it was
                             // and reports 101
  std::string hostPath;      // the resolved target
};

void Reset();                              // closes every file, clears the status
void SetHostRoot(std::string_view root);   // where "C:\" lies; "/" unless a test says otherwise
                                           // (kept across Reset)
// Leaves the host entry at `hostPath` (a folder of the host's own records) out of what the
// program lists and opens, as though it were not there; kept across Reset. An empty path
// shows every entry again.
void HideHostEntry(std::string_view hostPath);

// Failures end the program through the run-time error path with the DOS number, unless an
// UncheckedIO is alive: then the first failure is kept as the status, later operations are
// skipped (Close still releases its file) until IOResult takes the status. A status left
// pending when the last UncheckedIO ends fails the next checked operation. The `where`
// of each operation is its caller, so that the error message names the caller's line.
class UncheckedIO {
 public:
  UncheckedIO();
  ~UncheckedIO();
  UncheckedIO(const UncheckedIO&) = delete;
  UncheckedIO& operator=(const UncheckedIO&) = delete;
};
int IOResult();   // the status, cleared by taking it

void Assign(File& f, std::string_view name);
// Opens an existing regular file. Directories, devices and a read-only file asked for
// writing are refused with 5; a missing file gives 2, a missing directory 3.
void Reset(File& f, std::uint16_t recSize, Access access = Access::ReadWrite,
           std::source_location where = std::source_location::current());
// Creates or truncates: the records go to a temporary file beside the target, which Close
// renames over it, so the target is either the complete new file or as it was. A record
// size of 0 counts as 1, here and in Reset. Through a symbolic link the file it leads to
// is written (also one a dangling link names); a link loop gives 5. A full disk or quota,
// of space or of inodes, gives 101. The replace follows platform/core/safe_files.h: the
// file keeps its permission bits and, where the process may, its owner and group; the
// temporary is unnamed where the file system allows it, elsewhere a hidden, marked
// ".runica-save-XXXXXXXXXXXX" locked by its writer, and a Rewrite into the folder removes
// those whose writer has gone.
void Rewrite(File& f, std::uint16_t recSize, std::source_location where = std::source_location::current());
// Reads up to `count` records into `buffer` (never more than it holds). With `result`
// null a short read is error 100; otherwise *result gets the records read.
void BlockRead(File& f, std::span<std::uint8_t> buffer, std::uint16_t count, std::uint16_t* result,
               std::source_location where = std::source_location::current());
// Writes `count` records from `buffer`. With `result` null a short write is error 101.
void BlockWrite(File& f, std::span<const std::uint8_t> buffer, std::uint16_t count, std::uint16_t* result,
                std::source_location where = std::source_location::current());
std::int32_t FileSize(File& f, std::source_location where = std::source_location::current());   // in records
bool Eof(File& f, std::source_location where = std::source_location::current());
void Close(File& f, std::source_location where = std::source_location::current());
// A closed file; directories and read-only files: 5.
void Erase(File& f, std::source_location where = std::source_location::current());
// Whether `name` names an entry that a Rewrite of it would replace: a regular file, whether
// or not this process may read or write it, or a symbolic link that leads nowhere (to a
// missing file, or in a loop). Folders, devices and missing names are not. Never fails and
// leaves the status alone.
bool Exists(std::string_view name);

// The DOS name, as assigned, of the file the last open (Reset) or read was for; empty after
// Reset(). A run-time error that such an operation raised concerns this file.
const std::string& LastFileName();

// What a host learns of the program's files, for its own records: `opened` for each file a
// Reset opened for reading alone (its DOS name as assigned, the host path, its size in
// bytes), `written` for each file a Rewrite made that Close has put in place (the host
// path). Either may be empty; kept across Reset. The program never knows of them.
struct FileWatch {
  std::function<void(const std::string& dosName, const std::string& hostPath, std::int64_t bytes)> opened;
  std::function<void(const std::string& hostPath)> written;
};
void WatchFiles(FileWatch watch);

// Test support: make host writes fail (as a full disk does) once `bytes` more bytes have
// been written; a negative value turns the failure off.
void InjectWriteFailureAfter(long long bytes);

}  // namespace Platform::Dos
