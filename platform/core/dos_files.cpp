// SPDX-License-Identifier: MIT
// platform/core/dos_files.cpp — DOS files and directory search over the host's file system.
#include "platform/core/dos_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <random>
#include <vector>

#include "platform/core/dos_names.h"
#include "platform/core/runtime.h"

namespace Platform::Dos {

int DosError = 0;

struct SearchHit {
  std::string name;
  std::uint8_t attr = 0;
  std::int32_t size = 0;
  std::uint32_t time = 0;
};
struct SearchHits {
  std::vector<SearchHit> hits;
};

namespace {

constexpr std::size_t kMaxOpenFiles = 15;
constexpr std::size_t kPatternChars = 79;
constexpr std::size_t kHostNameMax = 255;
constexpr std::uint8_t kSpecialBits = kHidden | kSystem | kVolumeLabel | kDirectory;
constexpr const char* kTempPrefix = ".runica-save-";
constexpr std::size_t kTempTail = 6;   // random characters after the prefix
constexpr int kLongestLinkChain = 40;

std::string hostRoot = "/";
int status = 0;
int uncheckedDepth = 0;
long long writeBudget = -1;   // bytes that may still be written; negative: no limit

// Every descriptor the layer holds, with the temporary file of a Rewrite, so that Reset
// releases them even when the File that owned them is gone.
// A File names its entry by number, never by descriptor, so that a File left over from an
// earlier run can never reach a descriptor that has been given out again.
struct OpenFile {
  int id;
  int fd;
  std::string tempPath;
};
std::vector<OpenFile> openFiles;
int lastId = 0;

std::string lastFileName;   // see LastFileName
FileWatch watch;             // see WatchFiles

// ---- failures -------------------------------------------------------------------------

void Fail(int code, const std::source_location& where) {
  if (uncheckedDepth == 0) Runtime::RunError(code, where);
  if (status == 0) status = code;
}

// True when an earlier failure is still pending and this operation must be skipped. Under
// checking, a pending status left by an ended UncheckedIO is raised here.
bool Blocked(const std::source_location& where) {
  if (status == 0) return false;
  if (uncheckedDepth == 0) {
    const int code = status;
    status = 0;
    Runtime::RunError(code, where);
  }
  return true;
}

int OpenError(int err) {
  switch (err) {
    case ENOENT: case ELOOP: return kFileNotFound;
    case ENOTDIR: case ENAMETOOLONG: return kPathNotFound;
    case EMFILE: case ENFILE: return kTooManyOpenFiles;
    default: return kAccessDenied;
  }
}

// ---- host entries ---------------------------------------------------------------------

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

struct HostEntry {
  std::string name;      // host name
  std::string dosName;   // 8.3 name or alias; empty for entries the program cannot see
  HostStat st;
};

// The entries of a host directory in byte order of their names, with their DOS names.
bool ReadDir(const std::string& dir, std::vector<HostEntry>& out) {
  out.clear();
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return false;
  while (const dirent* e = ::readdir(d)) {
    const std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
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

bool HostNameOk(std::string_view name) {
  return !name.empty() && name.size() <= kHostNameMax && name.find('\0') == std::string_view::npos &&
         name.find('/') == std::string_view::npos;
}

// Finds the entry of `dir` a DOS path component names: the exact host name first, then the
// entry whose DOS name it is, then the first host name equal to it without regard to case.
bool MatchEntry(const std::string& dir, std::string_view component, HostEntry& found) {
  if (HostNameOk(component)) {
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

bool Separator(char c) { return c == '\\' || c == '/'; }

struct DosPath {
  bool driveOk = true;
  bool fromRoot = false;
  std::vector<std::string_view> components;   // without empty ones
  bool endsInSeparator = false;               // no final name: the path names a directory
};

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
  const std::string base = p.fromRoot ? hostRoot : std::string(".");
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
struct Target {
  int error = 0;             // 3 for a missing directory or drive
  bool namesDirectory = false;
  std::string dir;           // host directory of the final name
  std::string_view finalName;
  bool exists = false;
  HostEntry entry;           // the existing entry, when `exists`
};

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

// ---- open files -----------------------------------------------------------------------

int Register(int fd, const std::string& tempPath) {
  lastId = lastId == INT_MAX ? 1 : lastId + 1;
  openFiles.push_back({lastId, fd, tempPath});
  return lastId;
}

void Unregister(int id) {
  openFiles.erase(std::remove_if(openFiles.begin(), openFiles.end(), [id](const OpenFile& o) { return o.id == id; }),
                  openFiles.end());
}

// The descriptor of an open file, or -1 when it is not open.
int Descriptor(const File& f) {
  if (f.handle < 0) return -1;
  for (const OpenFile& o : openFiles) {
    if (o.id == f.handle) return o.fd;
  }
  return -1;
}

std::uint16_t RecordSize(std::uint16_t recSize) { return recSize == 0 ? 1 : recSize; }

std::string RandomTail() {
  static std::mt19937 random{std::random_device{}()};
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string tail;
  for (std::size_t i = 0; i < kTempTail; ++i) tail += kLetters[random() % (sizeof kLetters - 1)];
  return tail;
}

std::string ProcPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// A new file in `dir` for a Rewrite to fill, locked (flock) by this process for as long as
// it is open. Where the file system allows it the file has no name until Close gives it
// one, so that nothing is left behind whatever ends the process; elsewhere it is a hidden
// ".runica-save-XXXXXX", which a later Rewrite into the folder removes once no process
// holds its lock. `path` gets the name, empty for a file without one.
int CreateTemporary(const std::string& dir, std::string& path) {
  path.clear();
  int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  if (fd >= 0) {
    // Close names the file through /proc; without /proc it takes a name now.
    if (::access(ProcPath(fd).c_str(), F_OK) == 0 && ::flock(fd, LOCK_EX) == 0) return fd;
    ::close(fd);
  } else if (errno == ENOSPC || errno == EDQUOT || errno == EMFILE || errno == ENFILE) {
    return -1;
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    path = dir + kTempPrefix + RandomTail();
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return -1;
    }
    // Another Rewrite may have taken the unlocked file for a stale one between the create
    // and the lock: it is ours only while the name still leads to it.
    struct stat mine {}, named {};
    if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &mine) == 0 && ::stat(path.c_str(), &named) == 0 &&
        mine.st_dev == named.st_dev && mine.st_ino == named.st_ino) {
      return fd;
    }
    ::close(fd);
  }
  errno = EEXIST;
  return -1;
}

// Removes the temporary files in `dir` that were left by a process that ended before its
// Close: those whose lock no process holds.
void RemoveStaleTemporaries(const std::string& dir) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return;
  const std::string_view prefix = kTempPrefix;
  while (const dirent* e = ::readdir(d)) {
    const std::string_view name = e->d_name;
    if (name.size() != prefix.size() + kTempTail || name.substr(0, prefix.size()) != prefix) continue;
    const std::string path = dir + std::string(name);
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) continue;
    struct stat held {}, named {};
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
      ::unlink(path.c_str());
    }
    ::close(fd);
  }
  ::closedir(d);
}

// Where a write through `path` lands: symbolic links followed to their end, also when the
// last one leads to nothing. 0, or the DOS error of a loop or an unreadable link.
int FollowLinks(std::string& path) {
  for (int hop = 0; hop <= kLongestLinkChain; ++hop) {
    struct stat sb {};
    if (::lstat(path.c_str(), &sb) != 0) return errno == ENOENT ? 0 : kAccessDenied;
    if (!S_ISLNK(sb.st_mode)) return 0;
    std::vector<char> text(PATH_MAX + 1);
    const ssize_t length = ::readlink(path.c_str(), text.data(), text.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= text.size()) return kAccessDenied;
    const std::string next(text.data(), static_cast<std::size_t>(length));
    path = next.front() == '/' ? next : path.substr(0, path.rfind('/') + 1) + next;
  }
  return kAccessDenied;   // a loop, or a chain longer than the system follows
}

int CreateError(int err) {
  switch (err) {
    case EMFILE: case ENFILE: return kTooManyOpenFiles;
    case ENOENT: case ENOTDIR: case ENAMETOOLONG: return kPathNotFound;
    case ENOSPC: case EDQUOT: return kWriteFailed;
    default: return kAccessDenied;
  }
}

// Releases the descriptor; a Rewrite's temporary file is renamed over the target when
// `commit` holds and every step succeeds, and removed otherwise. Returns 0 or a DOS error.
int Release(File& f, bool commit) {
  int code = 0;
  const int fd = Descriptor(f);
  if (f.creating) {
    if (commit && f.failed) {
      code = kWriteFailed;   // a write fell short earlier: the target stays as it was
      commit = false;
    }
    if (commit && ::fsync(fd) != 0) code = kWriteFailed;
    if (commit && code == 0 && f.tempPath.empty()) {
      // The file without a name takes a hidden one beside the target, still locked.
      const std::string dir = f.hostPath.substr(0, f.hostPath.rfind('/') + 1);
      code = kAccessDenied;
      for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = dir + kTempPrefix + RandomTail();
        if (::linkat(AT_FDCWD, ProcPath(fd).c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
          f.tempPath = name;
          code = 0;
          break;
        }
        if (errno != EEXIST) {
          code = CreateError(errno);
          break;
        }
      }
    }
    if (commit && code == 0 && ::rename(f.tempPath.c_str(), f.hostPath.c_str()) != 0) code = CreateError(errno);
    if (::close(fd) != 0 && code == 0) code = kWriteFailed;
    if (!commit || code != 0) {
      if (!f.tempPath.empty()) ::unlink(f.tempPath.c_str());
    } else {
      // Make the new name as lasting as the data it points to.
      const std::string dir = f.hostPath.substr(0, f.hostPath.rfind('/') + 1);
      const int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
      }
    }
  } else if (::close(fd) != 0 && f.access != Access::Read) {
    code = kWriteFailed;
  }
  Unregister(f.handle);
  f.handle = -1;
  f.creating = false;
  f.tempPath.clear();
  if (code != 0) f.failed = true;
  return code;
}

// Reset and Rewrite of a file that is still open close it first, as Close would.
bool CloseBeforeOpen(File& f, const std::source_location& where) {
  if (Descriptor(f) < 0) return true;
  const int code = Release(f, true);
  if (code == 0) return true;
  Fail(code, where);
  return false;
}

bool OpenSlotFree(const std::source_location& where) {
  if (openFiles.size() < kMaxOpenFiles) return true;
  Fail(kTooManyOpenFiles, where);
  return false;
}

bool ValidCreateName(std::string_view name) {
  return name.size() <= kHostNameMax && name.find_first_of(std::string_view("*?<>|\"\0", 7)) == std::string_view::npos;
}

// ---- directory search -----------------------------------------------------------------

// DOS packed date and time: date in the high word (years from 1980, month, day), time in
// the low word (hours, minutes, seconds / 2). Times outside 1980..2107 are pinned to an end.
std::uint32_t PackTime(time_t t) {
  constexpr std::uint32_t kFirst = (1u << 21) | (1u << 16);   // 1980-01-01 00:00:00
  constexpr std::uint32_t kLast = (127u << 25) | (12u << 21) | (31u << 16) | (23u << 11) | (59u << 5) | 29u;
  std::tm tm {};
  if (::localtime_r(&t, &tm) == nullptr || tm.tm_year < 80) return kFirst;
  if (tm.tm_year > 207) return kLast;
  const auto date = static_cast<std::uint32_t>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
  const auto time = static_cast<std::uint32_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
  return (date << 16) | time;
}

std::uint8_t Attributes(const HostStat& st, std::string_view hostName) {
  std::uint8_t attr = st.kind == Kind::Directory ? kDirectory : kArchive;
  if (ReadOnly(st)) attr |= kReadOnly;
  if (!hostName.empty() && hostName.front() == '.' && hostName != "." && hostName != "..") attr |= kHidden;
  return attr;
}

SearchHit Hit(std::string name, const HostStat& st, std::uint8_t attr) {
  SearchHit h;
  h.name = std::move(name);
  h.attr = attr;
  h.size = static_cast<std::int32_t>(std::min<off_t>(st.size, INT32_MAX));
  h.time = PackTime(st.mtime);
  return h;
}

// Normal files are found whatever the mask; hidden, system, volume-label and directory
// entries only when the mask asks for each such bit they carry.
bool Wanted(std::uint8_t attr, std::uint8_t mask) { return (attr & kSpecialBits & ~mask) == 0; }

}  // namespace

// ---- module ---------------------------------------------------------------------------

void Reset() {
  for (const OpenFile& o : openFiles) {
    ::close(o.fd);
    if (!o.tempPath.empty()) ::unlink(o.tempPath.c_str());
  }
  openFiles.clear();
  status = 0;
  writeBudget = -1;
  DosError = 0;
  lastFileName.clear();
}

void SetHostRoot(std::string_view root) {
  hostRoot = root.empty() ? std::string("/") : std::string(root);
  while (hostRoot.size() > 1 && hostRoot.back() == '/') hostRoot.pop_back();
}

UncheckedIO::UncheckedIO() { ++uncheckedDepth; }
UncheckedIO::~UncheckedIO() {
  if (uncheckedDepth > 0) --uncheckedDepth;
}

int IOResult() {
  const int code = status;
  status = 0;
  return code;
}

const std::string& LastFileName() { return lastFileName; }

void InjectWriteFailureAfter(long long bytes) { writeBudget = bytes < 0 ? -1 : bytes; }

// ---- files ----------------------------------------------------------------------------

void Assign(File& f, std::string_view name) { f.name = std::string(name); }

void Reset(File& f, std::uint16_t recSize, Access access, std::source_location where) {
  lastFileName = f.name;
  if (Blocked(where) || !CloseBeforeOpen(f, where)) return;
  const Target t = Locate(f.name);
  if (t.error != 0) return Fail(t.error, where);
  if (t.namesDirectory) return Fail(kAccessDenied, where);
  if (!t.exists || t.entry.st.kind == Kind::Link) return Fail(kFileNotFound, where);
  if (t.entry.st.kind != Kind::Regular) return Fail(kAccessDenied, where);
  if (access != Access::Read && ReadOnly(t.entry.st)) return Fail(kAccessDenied, where);
  if (!OpenSlotFree(where)) return;

  const std::string path = Join(t.dir, t.entry.name);
  const int mode = access == Access::Read ? O_RDONLY : access == Access::Write ? O_WRONLY : O_RDWR;
  // Non-blocking, so that a pipe put in the file's place meanwhile cannot hang the open.
  const int fd = ::open(path.c_str(), mode | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return Fail(OpenError(errno), where);
  struct stat sb {};
  if (::fstat(fd, &sb) != 0 || !S_ISREG(sb.st_mode)) {
    ::close(fd);
    return Fail(kAccessDenied, where);
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  f.handle = Register(fd, {});
  f.recSize = RecordSize(recSize);
  f.access = access;
  f.creating = false;
  f.failed = false;
  f.hostPath = path;
  f.tempPath.clear();
  if (access == Access::Read && watch.opened) watch.opened(f.name, path, static_cast<std::int64_t>(sb.st_size));
}

void Rewrite(File& f, std::uint16_t recSize, std::source_location where) {
  if (Blocked(where) || !CloseBeforeOpen(f, where)) return;
  const Target t = Locate(f.name);
  if (t.error != 0) return Fail(t.error, where);
  if (t.namesDirectory) return Fail(kAccessDenied, where);
  if (!ValidCreateName(t.finalName)) return Fail(kPathNotFound, where);

  std::string target;
  HostStat old;
  const bool replacing = t.exists && t.entry.st.kind == Kind::Regular;
  if (t.exists) {
    // Through a symbolic link the file it leads to is written, and the link kept; a link
    // that leads nowhere yet makes that file.
    if (t.entry.st.kind != Kind::Regular && t.entry.st.kind != Kind::Link) return Fail(kAccessDenied, where);
    if (replacing && ReadOnly(t.entry.st)) return Fail(kAccessDenied, where);
    target = Join(t.dir, t.entry.name);
    old = t.entry.st;
    if (const int code = FollowLinks(target); code != 0) return Fail(code, where);
    if (!replacing && StatPath(target).kind != Kind::Missing) return Fail(kAccessDenied, where);
  } else {
    target = Join(t.dir, t.finalName);
  }
  const std::string dir = target.substr(0, target.rfind('/') + 1);
  const HostStat dirStat = StatPath(dir.empty() ? "." : dir);
  if (dirStat.kind != Kind::Directory) return Fail(kPathNotFound, where);
  if (ReadOnly(dirStat)) return Fail(kAccessDenied, where);
  if (!OpenSlotFree(where)) return;

  RemoveStaleTemporaries(dir);
  std::string temp;
  const int fd = CreateTemporary(dir.empty() ? "./" : dir, temp);
  if (fd < 0) return Fail(CreateError(errno), where);
  // A replaced file keeps its permissions (and, where we may, its owner); a new one gets
  // what the umask leaves of 0666, applied by the create itself.
  if (replacing) {
    ::fchmod(fd, old.mode & 0777);
    if (::geteuid() == 0) (void)::fchown(fd, old.uid, old.gid);
  }
  f.handle = Register(fd, temp);
  f.recSize = RecordSize(recSize);
  f.access = Access::ReadWrite;
  f.creating = true;
  f.failed = false;
  f.hostPath = target;
  f.tempPath = temp;
}

void BlockRead(File& f, std::span<std::uint8_t> buffer, std::uint16_t count, std::uint16_t* result,
               std::source_location where) {
  lastFileName = f.name;
  if (result != nullptr) *result = 0;
  if (Blocked(where)) return;
  const int fd = Descriptor(f);
  if (fd < 0) return Fail(kFileNotOpen, where);
  if (f.access == Access::Write) return Fail(kAccessDenied, where);
  const std::size_t rec = RecordSize(f.recSize);
  const std::size_t want = std::min<std::size_t>(count, buffer.size() / rec) * rec;
  std::size_t got = 0;
  while (got < want) {
    const ssize_t n = ::read(fd, buffer.data() + got, want - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Fail(kReadPastEnd, where);
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  const auto records = static_cast<std::uint16_t>(got / rec);
  if (result != nullptr) {
    *result = records;
  } else if (records < count) {
    Fail(kReadPastEnd, where);
  }
}

void BlockWrite(File& f, std::span<const std::uint8_t> buffer, std::uint16_t count, std::uint16_t* result,
                std::source_location where) {
  if (result != nullptr) *result = 0;
  if (Blocked(where)) return;
  const int fd = Descriptor(f);
  if (fd < 0) return Fail(kFileNotOpen, where);
  if (f.access == Access::Read) return Fail(kAccessDenied, where);
  const std::size_t rec = RecordSize(f.recSize);
  const std::size_t want = std::min<std::size_t>(count, buffer.size() / rec) * rec;
  std::size_t allowed = want;
  if (writeBudget >= 0) allowed = std::min<std::size_t>(want, static_cast<std::size_t>(writeBudget));
  std::size_t done = 0;
  while (done < allowed) {
    const ssize_t n = ::write(fd, buffer.data() + done, allowed - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  if (writeBudget >= 0) writeBudget -= static_cast<long long>(done);
  const auto records = static_cast<std::uint16_t>(done / rec);
  if (done < static_cast<std::size_t>(count) * rec) f.failed = true;
  if (result != nullptr) {
    *result = records;
  } else if (records < count) {
    Fail(kWriteFailed, where);
  }
}

std::int32_t FileSize(File& f, std::source_location where) {
  if (Blocked(where)) return 0;
  const int fd = Descriptor(f);
  if (fd < 0) {
    Fail(kFileNotOpen, where);
    return 0;
  }
  struct stat sb {};
  if (::fstat(fd, &sb) != 0) {
    Fail(kAccessDenied, where);
    return 0;
  }
  return static_cast<std::int32_t>(std::min<off_t>(sb.st_size / RecordSize(f.recSize), INT32_MAX));
}

bool Eof(File& f, std::source_location where) {
  if (Blocked(where)) return true;
  const int fd = Descriptor(f);
  if (fd < 0) {
    Fail(kFileNotOpen, where);
    return true;
  }
  struct stat sb {};
  const off_t pos = ::lseek(fd, 0, SEEK_CUR);
  if (pos < 0 || ::fstat(fd, &sb) != 0) return true;
  return pos >= sb.st_size;
}

void Close(File& f, std::source_location where) {
  if (Descriptor(f) < 0) {
    f.handle = -1;
    if (!Blocked(where)) Fail(kFileNotOpen, where);
    return;
  }
  const bool pending = status != 0;
  const bool creating = f.creating;
  const std::string target = f.hostPath;
  const int code = Release(f, !pending);
  if (creating && !pending && code == 0 && watch.written) watch.written(target);
  if (Blocked(where)) return;
  if (code != 0) Fail(code, where);
}

void WatchFiles(FileWatch w) { watch = std::move(w); }

void Erase(File& f, std::source_location where) {
  if (Blocked(where)) return;
  if (Descriptor(f) >= 0) return Fail(kAccessDenied, where);
  const Target t = Locate(f.name);
  if (t.error != 0) return Fail(t.error, where);
  if (t.namesDirectory) return Fail(kAccessDenied, where);
  if (!t.exists || t.entry.st.kind == Kind::Link) return Fail(kFileNotFound, where);
  if (t.entry.st.kind != Kind::Regular || ReadOnly(t.entry.st)) return Fail(kAccessDenied, where);
  const HostStat dirStat = StatPath(t.dir);
  if (ReadOnly(dirStat)) return Fail(kAccessDenied, where);
  if (::unlink(Join(t.dir, t.entry.name).c_str()) != 0) {
    Fail(errno == ENOENT ? kFileNotFound : errno == ENOTDIR ? kPathNotFound : kAccessDenied, where);
  }
}

bool Exists(std::string_view name) {
  if (name.empty()) return false;
  const Target t = Locate(name);
  if (t.error != 0 || t.namesDirectory || !t.exists) return false;
  return t.entry.st.kind == Kind::Regular || t.entry.st.kind == Kind::Link;
}

// ---- directory search -----------------------------------------------------------------

void FindFirst(std::string_view pattern, std::uint8_t attr, SearchRec& s) {
  s.next = 0;
  s.valid = false;
  s.hits.reset();
  s.mask = attr;
  pattern = pattern.substr(0, kPatternChars);

  std::string_view dirPart;
  std::string_view namePart = pattern;
  const std::size_t sep = pattern.find_last_of("\\/");
  if (sep != std::string_view::npos) {
    dirPart = pattern.substr(0, sep + 1);
    namePart = pattern.substr(sep + 1);
  } else if (pattern.size() >= 2 && pattern[1] == ':') {
    dirPart = pattern.substr(0, 2);
    namePart = pattern.substr(2);
  }
  DosPath p = ParsePath(dirPart);
  std::string dir;
  std::vector<HostEntry> entries;
  if (!WalkDirectories(p, p.components.size(), dir) || !ReadDir(dir, entries)) {
    DosError = kPathNotFound;
    return;
  }
  s.directory = dir;
  s.pattern11 = Names::PatternFcb(namePart);

  auto hits = std::make_shared<SearchHits>();
  auto offer = [&](const std::string& dosName, const HostStat& st, std::uint8_t a) {
    if (Wanted(a, attr) && Names::FcbMatch(s.pattern11, Names::Fcb(dosName))) hits->hits.push_back(Hit(dosName, st, a));
  };
  const HostStat here = StatPath(dir);
  const HostStat root = StatPath(hostRoot);
  if (here.dev != root.dev || here.ino != root.ino) {
    offer(".", here, Attributes(here, "."));
    const HostStat parent = StatPath(Join(dir, ".."));
    offer("..", parent, Attributes(parent, ".."));
  }
  std::vector<const HostEntry*> listed;
  for (const HostEntry& e : entries) {
    if (!e.dosName.empty()) listed.push_back(&e);
  }
  std::sort(listed.begin(), listed.end(), [](const HostEntry* a, const HostEntry* b) { return a->dosName < b->dosName; });
  for (const HostEntry* e : listed) offer(e->dosName, e->st, Attributes(e->st, e->name));

  s.hits = std::move(hits);
  s.valid = true;
  FindNext(s);
}

void FindNext(SearchRec& s) {
  if (!s.valid || !s.hits || s.next >= s.hits->hits.size()) {
    s.valid = false;
    DosError = kNoMoreFiles;
    return;
  }
  const SearchHit& h = s.hits->hits[s.next++];
  s.Name = h.name;
  s.Attr = h.attr;
  s.Size = h.size;
  s.Time = h.time;
  DosError = 0;
}

}  // namespace Platform::Dos
