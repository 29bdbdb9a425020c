// SPDX-License-Identifier: MIT
// platform/core/dos_paths.cpp — DOS paths over the host's folders.
#include "platform/core/dos_paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/core/dos_files.h"
#include "platform/core/dos_names.h"

namespace Platform::Dos::Paths {

namespace {

constexpr std::size_t kHostNameMax = 255;
std::string root = "/";
std::vector<std::string> hidden;   // absolute, normalised host paths

std::string Normalised(const std::string& path) {
  std::error_code ec;
  std::string out = std::filesystem::absolute(path, ec).lexically_normal().string();
  if (ec) return {};
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

// Whether the entry `name` of host directory `dir` is one Hide left out; only a name that
// is the last part of a hidden path is looked at further.
bool Hidden(const std::string& dir, std::string_view name);

}  // namespace

void SetRoot(std::string_view where) {
  root = where.empty() ? std::string("/") : std::string(where);
  while (root.size() > 1 && root.back() == '/') root.pop_back();
}

const std::string& Root() { return root; }

void Hide(std::string_view hostPath) {
  if (hostPath.empty()) {
    hidden.clear();
    return;
  }
  std::string path = Normalised(std::string(hostPath));
  if (!path.empty()) hidden.push_back(std::move(path));
}

// ---- host entries ---------------------------------------------------------------------

// Follows symbolic links: a dangling link or a loop is Missing.
HostStat StatPath(const std::string& path) {
  HostStat st;
  struct stat sb {};
  if (::stat(path.c_str(), &sb) != 0) return st;
  st.kind = S_ISDIR(sb.st_mode) ? Kind::Directory : S_ISREG(sb.st_mode) ? Kind::Regular : Kind::Other;
  st.mode = sb.st_mode;
  st.size = S_ISREG(sb.st_mode) ? sb.st_size : 0;
  st.mtime = sb.st_mtime;
  st.dev = sb.st_dev;
  st.ino = sb.st_ino;
  st.uid = sb.st_uid;
  st.gid = sb.st_gid;
  return st;
}

// As StatPath, but a symbolic link that leads nowhere is an entry of its own.
HostStat EntryStat(const std::string& path) {
  HostStat st = StatPath(path);
  struct stat sb {};
  if (st.kind == Kind::Missing && ::lstat(path.c_str(), &sb) == 0 && S_ISLNK(sb.st_mode)) st.kind = Kind::Link;
  return st;
}

bool ReadOnly(const HostStat& st) { return (st.mode & 0222) == 0; }
bool Listable(const HostStat& st) { return st.kind == Kind::Directory || st.kind == Kind::Regular; }

std::string Join(const std::string& dir, std::string_view name) {
  std::string out = dir;
  if (out.empty() || out.back() != '/') out += '/';
  out += name;
  return out;
}

// The entries of a host directory in byte order of their names, with their DOS names.
bool ReadDir(const std::string& dir, std::vector<HostEntry>& out) {
  out.clear();
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return false;
  while (const dirent* e = ::readdir(d)) {
    const std::string_view name = e->d_name;
    if (name == "." || name == ".." || Hidden(dir, name)) continue;
    HostEntry entry;
    entry.name = name;
    entry.st = EntryStat(Join(dir, name));
    out.push_back(std::move(entry));
  }
  ::closedir(d);
  std::sort(out.begin(), out.end(), [](const HostEntry& a, const HostEntry& b) { return a.name < b.name; });

  std::vector<std::string> names;
  std::vector<std::size_t> index;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (!Listable(out[i].st)) continue;
    names.push_back(out[i].name);
    index.push_back(i);
  }
  std::vector<std::string> dosNames = Names::ShortNames(names);
  for (std::size_t k = 0; k < index.size(); ++k) out[index[k]].dosName = std::move(dosNames[k]);
  return true;
}

namespace {

bool Hidden(const std::string& dir, std::string_view name) {
  for (const std::string& path : hidden) {
    const std::size_t slash = path.rfind('/');
    if (std::string_view(path).substr(slash + 1) == name && Normalised(Join(dir, name)) == path) return true;
  }
  return false;
}

}  // namespace

static bool HostNameOk(std::string_view name) {
  return !name.empty() && name.size() <= kHostNameMax && name.find('\0') == std::string_view::npos &&
         name.find('/') == std::string_view::npos;
}

// Finds the entry of `dir` a DOS path component names: the exact host name first, then the
// entry whose DOS name it is, then the first host name equal to it without regard to case.
bool MatchEntry(const std::string& dir, std::string_view component, HostEntry& found) {
  if (HostNameOk(component) && !Hidden(dir, component)) {
    HostStat st = EntryStat(Join(dir, component));
    if (st.kind != Kind::Missing) {
      found = HostEntry{std::string(component), {}, st};
      return true;
    }
  }
  std::vector<HostEntry> entries;
  if (!ReadDir(dir, entries)) return false;
  for (HostEntry& e : entries) {
    if (!e.dosName.empty() && Names::SameName(e.dosName, component)) {
      found = std::move(e);
      return true;
    }
  }
  for (HostEntry& e : entries) {
    if (e.st.kind != Kind::Missing && Names::SameName(e.name, component)) {
      found = std::move(e);
      return true;
    }
  }
  return false;
}

// ---- DOS paths ------------------------------------------------------------------------

static bool Separator(char c) { return c == '\\' || c == '/'; }

DosPath ParsePath(std::string_view name) {
  DosPath p;
  std::string_view rest = name;
  if (rest.size() >= 2 && rest[1] == ':') {
    p.driveOk = rest[0] == 'C' || rest[0] == 'c';
    rest.remove_prefix(2);
  }
  p.fromRoot = !rest.empty() && Separator(rest.front());
  p.endsInSeparator = rest.empty() || Separator(rest.back());
  std::size_t i = 0;
  while (i < rest.size()) {
    while (i < rest.size() && Separator(rest[i])) ++i;
    const std::size_t start = i;
    while (i < rest.size() && !Separator(rest[i])) ++i;
    if (i > start) p.components.push_back(rest.substr(start, i - start));
  }
  return p;
}

// Walks the first `count` components of `p` as directories. "." stays, ".." goes up a
// level, but never above the root of the drive.
bool WalkDirectories(const DosPath& p, std::size_t count, std::string& host) {
  if (!p.driveOk) return false;
  const std::string base = p.fromRoot ? Root() : std::string(".");
  std::vector<std::string> parts;
  auto current = [&] {
    std::string out = base;
    for (const std::string& part : parts) out = Join(out, part);
    return out;
  };
  for (std::size_t i = 0; i < count; ++i) {
    const std::string_view c = p.components[i];
    if (c == ".") continue;
    if (c == "..") {
      if (!parts.empty() && parts.back() != "..") {
        parts.pop_back();
      } else if (!p.fromRoot) {
        parts.emplace_back("..");
      }
      continue;
    }
    HostEntry e;
    if (!MatchEntry(current(), c, e) || e.st.kind != Kind::Directory) return false;
    parts.push_back(e.name);
  }
  host = current();
  return StatPath(host).kind == Kind::Directory;
}

// What a path names for opening, erasing or creating.
Target Locate(std::string_view name) {
  Target t;
  const DosPath p = ParsePath(name);
  if (p.endsInSeparator || p.components.empty()) {
    if (WalkDirectories(p, p.components.size(), t.dir)) {
      t.namesDirectory = true;
    } else {
      t.error = kPathNotFound;
    }
    return t;
  }
  if (!WalkDirectories(p, p.components.size() - 1, t.dir)) {
    t.error = kPathNotFound;
    return t;
  }
  t.finalName = p.components.back();
  if (t.finalName == "." || t.finalName == "..") {
    t.namesDirectory = true;
    return t;
  }
  t.exists = MatchEntry(t.dir, t.finalName, t.entry);
  if (t.exists && t.entry.st.kind == Kind::Directory) t.namesDirectory = true;
  return t;
}
}  // namespace Platform::Dos::Paths
