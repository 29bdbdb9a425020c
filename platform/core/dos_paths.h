// SPDX-License-Identifier: MIT
// platform/core/dos_paths.h — how the DOS file layer finds host entries: DOS paths parsed and
// walked over the host's folders, components matched without case or by their 8.3 names.
// Shared by the files (dos_files) and the directory search (dos_search).
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace Platform::Dos::Paths {

// Link: a symbolic link that leads nowhere (dangling, or in a loop).
enum class Kind { Missing, Directory, Regular, Other, Link };

struct HostStat {
  Kind kind = Kind::Missing;
  mode_t mode = 0;
  off_t size = 0;
  time_t mtime = 0;
  dev_t dev = 0;
  ino_t ino = 0;
  uid_t uid = 0;
  gid_t gid = 0;
};

// Follows symbolic links: a dangling link or a loop is Missing.
HostStat StatPath(const std::string& path);
// As StatPath, but a symbolic link that leads nowhere is an entry of its own.
HostStat EntryStat(const std::string& path);
bool ReadOnly(const HostStat& st);
bool Listable(const HostStat& st);
std::string Join(const std::string& dir, std::string_view name);

struct HostEntry {
  std::string name;      // host name
  std::string dosName;   // 8.3 name or alias; empty for entries the program cannot see
  HostStat st;
};
// The entries of a host directory in byte order of their names, with their DOS names.
bool ReadDir(const std::string& dir, std::vector<HostEntry>& out);

struct DosPath {
  bool driveOk = true;
  bool fromRoot = false;
  std::vector<std::string_view> components;   // without empty ones
  bool endsInSeparator = false;               // no final name: the path names a directory
};
DosPath ParsePath(std::string_view name);
// Walks the first `count` components of `p` as directories. "." stays, ".." goes up a
// level, but never above the root of the drive.
bool WalkDirectories(const DosPath& p, std::size_t count, std::string& host);

// What a DOS path names.
struct Target {
  int error = 0;             // 3 for a missing directory or drive
  bool namesDirectory = false;
  std::string dir;           // host directory of the final name
  std::string_view finalName;
  bool exists = false;
  HostEntry entry;           // the existing entry, when `exists`
};
Target Locate(std::string_view name);

// Where "C:\" lies on the host.
void SetRoot(std::string_view root);
const std::string& Root();

// Leaves the host entry at `hostPath` out of every listing and lookup, as though it were not
// there; an empty path shows every entry again.
void Hide(std::string_view hostPath);

}  // namespace Platform::Dos::Paths
