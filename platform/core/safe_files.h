// SPDX-License-Identifier: MIT
// platform/core/safe_files.h — the one way Runica replaces a file (SAVE and runica-convert
// alike): a temporary beside it that takes its place whole or not at all, and bounded reads
// of regular files.
//
// How a file is replaced:
//  - symbolic links are followed to their end, also a dangling one: the file a link leads to
//    is written, the link stays;
//  - only a regular file is replaced; a folder, FIFO, device or socket is refused, and so is
//    a read-only file (one without any write bit). A file of another user that is not
//    read-only is replaced where the folder lets this process replace its entries, as a
//    rename would;
//  - the new file keeps the old one's permission bits and, where the process may set them,
//    its owner and group. A group that cannot be kept is not handed the old group's rights:
//    the group bits keep only what the other bits allow (0664 becomes 0644), and
//    Replacement::groupKept() says so. The setuid, setgid and sticky bits are dropped on
//    purpose: a file rewritten from new bytes is never a program that runs as its owner.
//    A new file gets 0666 less the umask;
//  - the temporary has no name while it is filled (O_TMPFILE) where the file system allows
//    it, and takes a marked hidden name, locked, only for the rename; elsewhere it is a named
//    temporary from the start, locked with flock. Its name is ".runica-PURPOSE-" and twelve
//    letters, the last four a check of the first eight, so that a hidden file a user made
//    is never taken for one of ours;
//  - it is made durable before it replaces the old file (fsync, then rename, then fsync of
//    the folder); every write, the fsync and the close are checked.
//
// Stale temporaries, left by a writer that was killed before its rename, are removed by the
// next replacement in the same folder with the same purpose, but only when the name carries
// our check, the file is a regular file of this user, and its lock can be taken (so a live
// writer's is never removed), and only where the folder's locks are seen to work. Where the
// file system has no unnamed files, no links or no working locks (a browser's storage), a
// named temporary and a rename do the job, and nothing is cleaned.
#pragma once
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Platform::SafeFiles {

// Failures are errno values, and these two refusals.
constexpr int kNotRegular = -1;   // the entry is no regular file (a folder gives EISDIR)
constexpr int kReadOnly = -2;     // the file has no write bit

// Where a write to `path` lands: symbolic links followed (at most 40), also when the last
// leads to nothing. `exists` and `info` describe the entry there (stat).
struct Target {
  std::string path;
  bool exists = false;
  struct stat info {};
};
// 0, or the errno of a loop (ELOOP), of an unreadable link or of the stat.
int Resolve(const std::string& path, Target& target);

// A replacement of one file, from Begin to Commit; one that is not committed leaves
// nothing behind when it ends.
class Replacement {
 public:
  Replacement() = default;
  ~Replacement();
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;

  // Resolves `path`, refuses what may not be replaced, removes this purpose's stale
  // temporaries in the folder and opens the temporary. `purpose` names the temporaries:
  // ".runica-" + purpose + "-...". Returns 0, an errno, kNotRegular or kReadOnly.
  int Begin(const std::string& path, const std::string& purpose);
  int fd() const { return fd_; }
  // A path that opens the temporary for a library that writes only by name.
  const std::string& fillPath() const { return fillPath_; }
  const Target& target() const { return target_; }
  // Writes all of `bytes` at the temporary's current offset; 0 or the errno.
  int Write(const void* bytes, std::size_t size);
  // Puts the temporary in place of the target: the permission bits and owner as described
  // above, fsync, rename, fsync of the folder, close. 0 or the errno; on failure the target
  // is as it was and the temporary gone.
  int Commit();
  // Removes the temporary and leaves the target as it was.
  void Abandon();
  // After Commit: whether the replaced file's group was kept (true for a new file).
  bool groupKept() const { return groupKept_; }
  gid_t oldGroup() const { return target_.info.st_gid; }

 private:
  int fd_ = -1;
  std::string folder_;
  std::string purpose_;
  std::string named_;      // the temporary's name once it has one
  std::string fillPath_;
  Target target_;
  bool groupKept_ = true;
};

// Opens a regular file for reading: its kind is checked before the open, so that no device
// is ever opened, and again on the descriptor; the open does not wait for a FIFO's writer.
// The descriptor, or -1 with errno set (EISDIR for a folder; kNotRegular is reported as
// ENODEV, with `info` holding the entry's kind). `info` is the file's stat.
int OpenRegular(const std::string& path, struct stat& info);
// What an entry that is not a regular file is, for messages: "a directory", "a FIFO", ...
std::string KindOf(mode_t mode);
// Reads at most `most` bytes from `fd`, taking room for `expected` at once; 0 or the errno.
int ReadAtMost(int fd, std::uint64_t most, std::uint64_t expected, std::vector<std::uint8_t>& bytes);

// The files a run reads, which none of its outputs may replace: each known by device and
// inode, so that it is the same input by any name, symbolic link or hard link.
struct FileIdentity {
  std::uint64_t device = 0, inode = 0;
  bool operator==(const FileIdentity&) const = default;
};
FileIdentity IdentityOf(const struct stat& info);

class Inputs {
 public:
  // Adds the file `path` leads to, links followed; false, adding nothing, where it leads to
  // no file yet (a name that is only written later is no input).
  bool Add(const std::string& path);
  void Add(const FileIdentity& file);
  // Forgets the file `path` leads to: for the one output that is read before it is replaced.
  void Remove(const std::string& path);
  // Whether the file `info` describes is one of them.
  bool Holds(const struct stat& info) const;
  // Whether a write to `path` would land on one of them: links followed as Resolve does; a
  // path that leads to no file yet names none.
  bool NamedBy(const std::string& path) const;

 private:
  std::vector<FileIdentity> files_;
};

// Test support: what the module may use of the file system, to reach the fallbacks on a
// file system that has everything. Real runs leave them all on.
struct Abilities {
  bool unnamedFiles = true;   // O_TMPFILE
  bool links = true;          // linkat of an unnamed file
  bool locks = true;          // flock that excludes another open of the file
};
void LimitForTests(const Abilities& abilities);

// A fresh temporary's file name for `purpose`, and whether `name` (no folder) has the form
// of one, check letters and all.
std::string TemporaryName(const std::string& purpose);
bool IsTemporaryName(const std::string& name, const std::string& purpose);

}  // namespace Platform::SafeFiles
