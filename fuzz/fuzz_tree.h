// SPDX-License-Identifier: MIT
// fuzz/fuzz_tree.h — what the fuzz targets share: a small folder tree of their own under
// the system temp folder, removed at exit, with "C:\" mapped to its root, and the test of
// whether a DOS path stays inside it.
#pragma once
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/dos_files.h"

namespace FuzzTree {

namespace fs = std::filesystem;

inline fs::path& RootPath() {
  static fs::path root;
  return root;
}

inline void RemoveTree() {
  std::error_code ec;
  if (!RootPath().empty()) fs::remove_all(RootPath(), ec);
}

inline void WriteFile(const fs::path& path, const std::vector<unsigned char>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Makes a fresh empty folder, maps "C:\" to it and removes it at exit. Aborts when it
// cannot: a fuzz target must never run against the real root.
inline const fs::path& MakeRoot() {
  if (!RootPath().empty()) return RootPath();
  std::string pattern = (fs::temp_directory_path() / "runica-fuzz-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    std::abort();
  }
  RootPath() = fs::canonical(pattern);
  std::atexit(RemoveTree);
  Platform::Dos::SetHostRoot(RootPath().string());
  return RootPath();
}

// Enters `folder` (a path below the root) as the current directory.
inline void Enter(const fs::path& folder) {
  fs::create_directories(folder);
  fs::current_path(folder);
}

// True when no component of the DOS path `name`, walked from the current directory or from
// the root of the drive, climbs more than `depth` levels above the current directory.
// Components are taken as the file layer takes them: "\" and "/" separate, "." stays, ".."
// goes up but never above the root; a name followed by ".." cancels out.
inline bool StaysWithin(std::string_view name, int depth) {
  std::string_view rest = name;
  if (rest.size() >= 2 && rest[1] == ':') rest.remove_prefix(2);
  if (!rest.empty() && (rest.front() == '\\' || rest.front() == '/')) return true;
  int climbed = 0;
  int names = 0;
  std::size_t i = 0;
  while (i < rest.size()) {
    while (i < rest.size() && (rest[i] == '\\' || rest[i] == '/')) ++i;
    const std::size_t start = i;
    while (i < rest.size() && rest[i] != '\\' && rest[i] != '/') ++i;
    const std::string_view c = rest.substr(start, i - start);
    if (c.empty() || c == ".") continue;
    if (c == "..") {
      if (names > 0) {
        --names;
      } else if (++climbed > depth) {
        return false;
      }
    } else {
      ++names;
    }
  }
  return true;
}

// True when the host path `host` lies in the tree.
inline bool Inside(const std::string& host) {
  std::error_code ec;
  const fs::path real = fs::weakly_canonical(fs::absolute(host, ec), ec);
  if (ec) return false;
  const std::string r = real.string();
  const std::string root = RootPath().string();
  return r == root || r.rfind(root + "/", 0) == 0;
}

}  // namespace FuzzTree
