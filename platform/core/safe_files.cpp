// SPDX-License-Identifier: MIT
// platform/core/safe_files.cpp — replacing a file through a temporary beside it, and bounded
// reads of regular files.
#include "platform/core/safe_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <random>

namespace Platform::SafeFiles {

namespace {

constexpr int kLongestLinkChain = 40;
constexpr std::size_t kRandomLetters = 8;
constexpr std::size_t kCheckLetters = 4;
constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kLetterCount = sizeof kLetters - 1;

Abilities abilities;

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string Prefix(const std::string& purpose) { return ".runica-" + purpose + "-"; }

// The four check letters of a temporary's eight random ones (FNV-1a over purpose and
// letters), so that a name is ours only when it carries them.
std::string Check(const std::string& purpose, std::string_view random) {
  std::uint32_t hash = 2166136261u;
  for (const char c : purpose + "/" + std::string(random)) {
    hash ^= static_cast<std::uint8_t>(c);
    hash *= 16777619u;
  }
  std::string check;
  for (std::size_t i = 0; i < kCheckLetters; ++i) {
    check += kLetters[hash % kLetterCount];
    hash /= kLetterCount;
  }
  return check;
}

std::string ProcPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

bool Lasting(int error) { return error == ENOSPC || error == EDQUOT || error == EMFILE || error == ENFILE; }

// Whether the lock we hold on a file keeps a second open of it (`reopen`) from taking one:
// false on a file system whose flock always succeeds.
bool LocksWork(const std::string& reopen) {
  if (!abilities.locks) return false;
  const int other = ::open(reopen.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (other < 0) return false;
  const bool excluded = ::flock(other, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(other);
  return excluded;
}

// An unnamed file in `folder`, locked, reachable through /proc while it is filled; -1 with
// errno where the file system or a missing /proc does not allow one.
int CreateUnnamed(const std::string& folder) {
  if (!abilities.unnamedFiles) {
    errno = EOPNOTSUPP;
    return -1;
  }
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  if (::access(ProcPath(fd).c_str(), W_OK) != 0 || ::flock(fd, LOCK_EX) != 0) {
    ::close(fd);
    errno = EOPNOTSUPP;
    return -1;
  }
  return fd;
}

// A new temporary of `purpose` in `folder` under a name no other file has, locked by this
// process for as long as it is open; `name` gets its path.
int CreateNamed(const std::string& folder, const std::string& purpose, std::string& name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = folder + "/" + TemporaryName(purpose);
    const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      name.clear();
      return -1;
    }
    // Another writer may have taken the unlocked file for a stale one between the create
    // and the lock: it is ours only while the name still leads to it.
    struct stat mine {}, named {};
    if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &mine) == 0 && ::stat(name.c_str(), &named) == 0 &&
        mine.st_dev == named.st_dev && mine.st_ino == named.st_ino) {
      return fd;
    }
    ::close(fd);
  }
  name.clear();
  errno = EEXIST;
  return -1;
}

// Removes the temporaries of `purpose` in `folder` that a writer left when it ended before
// its rename: ours by name, a regular file of this user, and no process holds its lock.
void RemoveStale(const std::string& folder, const std::string& purpose) {
  DIR* d = ::opendir(folder.c_str());
  if (d == nullptr) return;
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (!IsTemporaryName(name, purpose)) continue;
    const std::string path = folder + "/" + name;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) continue;
    struct stat held {}, named {};
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == ::geteuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
        held.st_ino == named.st_ino) {
      ::unlink(path.c_str());
    }
    ::close(fd);
  }
  ::closedir(d);
}

int WriteAll(int fd, const std::uint8_t* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t put = ::write(fd, bytes, size);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return errno;
    if (put == 0) return ENOSPC;
    bytes += put;
    size -= static_cast<std::size_t>(put);
  }
  return 0;
}

// fsync, where the file system has one: some (a browser's storage among them) take no part
// in durability and say EINVAL or ENOSYS, which leaves nothing to wait for.
int Sync(int fd) {
  if (::fsync(fd) == 0 || errno == EINVAL || errno == ENOSYS) return 0;
  return errno;
}

// The umask, which has no call that only reads it.
mode_t Umask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

}  // namespace

std::string TemporaryName(const std::string& purpose) {
  static std::mt19937 random{std::random_device{}()};
  std::string letters;
  for (std::size_t i = 0; i < kRandomLetters; ++i) letters += kLetters[random() % kLetterCount];
  return Prefix(purpose) + letters + Check(purpose, letters);
}

bool IsTemporaryName(const std::string& name, const std::string& purpose) {
  const std::string prefix = Prefix(purpose);
  if (name.size() != prefix.size() + kRandomLetters + kCheckLetters || name.compare(0, prefix.size(), prefix) != 0) {
    return false;
  }
  const std::string_view tail = std::string_view(name).substr(prefix.size());
  return Check(purpose, tail.substr(0, kRandomLetters)) == tail.substr(kRandomLetters);
}

void LimitForTests(const Abilities& limited) { abilities = limited; }

int Resolve(const std::string& path, Target& target) {
  target = Target{};
  std::string current = path;
  for (int hop = 0; hop <= kLongestLinkChain; ++hop) {
    struct stat info {};
    if (::lstat(current.c_str(), &info) != 0) {
      if (errno != ENOENT) return errno;
      target.path = current;   // a missing folder shows when the file is made
      return 0;
    }
    if (!S_ISLNK(info.st_mode)) {
      target.path = current;
      target.exists = true;
      target.info = info;
      return 0;
    }
    std::vector<char> text(static_cast<std::size_t>(std::max<off_t>(info.st_size, PATH_MAX)) + 1);
    const ssize_t length = ::readlink(current.c_str(), text.data(), text.size());
    if (length < 0) return errno;
    if (length == 0) return ENOENT;
    if (static_cast<std::size_t>(length) >= text.size()) return ENAMETOOLONG;
    const std::string next(text.data(), static_cast<std::size_t>(length));
    current = next.front() == '/' ? next : FolderOf(current) + "/" + next;
  }
  return ELOOP;
}

Replacement::~Replacement() { Abandon(); }

int Replacement::Begin(const std::string& path, const std::string& purpose) {
  Abandon();
  if (path.empty()) return ENOENT;
  if (const int error = Resolve(path, target_); error != 0) return error;
  if (target_.exists) {
    if (S_ISDIR(target_.info.st_mode)) return EISDIR;
    if (!S_ISREG(target_.info.st_mode)) return kNotRegular;
    if ((target_.info.st_mode & 0222) == 0) return kReadOnly;
  }
  folder_ = FolderOf(target_.path);
  purpose_ = purpose;
  groupKept_ = true;

  fd_ = CreateUnnamed(folder_);
  if (fd_ >= 0) {
    fillPath_ = ProcPath(fd_);
  } else {
    if (Lasting(errno)) return errno;
    fd_ = CreateNamed(folder_, purpose_, named_);
    if (fd_ < 0) return errno;
    fillPath_ = named_;
  }
  if (LocksWork(fillPath_)) RemoveStale(folder_, purpose_);
  return 0;
}

int Replacement::Write(const void* bytes, std::size_t size) {
  if (fd_ < 0) return EBADF;
  return WriteAll(fd_, static_cast<const std::uint8_t*>(bytes), size);
}

int Replacement::Commit() {
  if (fd_ < 0) return EBADF;
  const auto fail = [this](int error) {
    Abandon();
    return error;
  };
  mode_t mode = 0666 & ~Umask();
  if (target_.exists) {
    mode = target_.info.st_mode & 0777;
    struct stat now {};
    if (::fstat(fd_, &now) != 0) return fail(errno);
    if (now.st_uid != target_.info.st_uid || now.st_gid != target_.info.st_gid) {
      if (::fchown(fd_, target_.info.st_uid, target_.info.st_gid) != 0 &&
          ::fchown(fd_, static_cast<uid_t>(-1), target_.info.st_gid) != 0 && now.st_gid != target_.info.st_gid) {
        // Another group: it gets no more than everybody had.
        groupKept_ = false;
        mode = (mode & ~static_cast<mode_t>(070)) | (mode & ((mode & 07) << 3));
      }
    }
  }
  if (::fchmod(fd_, mode) != 0) return fail(errno);
  if (const int error = Sync(fd_); error != 0) return fail(error);
  if (named_.empty()) {
    // The unnamed file takes a marked name beside the target for the rename, still locked;
    // where links are not to be had, its bytes go to a named temporary.
    int error = EOPNOTSUPP;
    for (int attempt = 0; abilities.links && attempt < 100; ++attempt) {
      const std::string name = folder_ + "/" + TemporaryName(purpose_);
      if (::linkat(AT_FDCWD, fillPath_.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        named_ = name;
        error = 0;
        break;
      }
      error = errno;
      if (error != EEXIST) break;
    }
    if (error != 0) {
      if (Lasting(error) || error == EEXIST) return fail(error);
      std::string name;
      const int copy = CreateNamed(folder_, purpose_, name);
      if (copy < 0) return fail(errno);
      int copied = 0;
      std::vector<std::uint8_t> chunk(65536);
      for (off_t at = 0;;) {
        const ssize_t got = ::pread(fd_, chunk.data(), chunk.size(), at);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) copied = errno;
        if (got <= 0) break;
        if ((copied = WriteAll(copy, chunk.data(), static_cast<std::size_t>(got))) != 0) break;
        at += got;
      }
      if (copied == 0 && ::fchmod(copy, mode) != 0) copied = errno;
      if (copied == 0 && target_.exists) {
        (void)::fchown(copy, target_.info.st_uid, target_.info.st_gid);
        (void)::fchown(copy, static_cast<uid_t>(-1), target_.info.st_gid);
      }
      if (copied == 0) copied = Sync(copy);
      ::close(fd_);
      fd_ = copy;
      named_ = name;
      fillPath_ = name;
      if (copied != 0) return fail(copied);
    }
  }
  // The lock stays with a second descriptor until the rename, so that the close, which
  // some file systems report write errors at, is checked before the file takes its place.
  const int held = ::dup(fd_);
  if (held < 0) return fail(errno);
  const int closed = ::close(fd_);
  fd_ = held;
  if (closed != 0) return fail(errno);
  if (::rename(named_.c_str(), target_.path.c_str()) != 0) return fail(errno);
  named_.clear();
  ::close(fd_);
  fd_ = -1;
  fillPath_.clear();
  // The new name, as lasting as the data it names.
  const int dir = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    (void)::fsync(dir);
    ::close(dir);
  }
  return 0;
}

void Replacement::Abandon() {
  if (!named_.empty()) ::unlink(named_.c_str());
  named_.clear();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  fillPath_.clear();
}

FileIdentity IdentityOf(const struct stat& info) {
  return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

bool Inputs::Add(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return false;
  Add(IdentityOf(info));
  return true;
}

void Inputs::Add(const FileIdentity& file) {
  if (std::find(files_.begin(), files_.end(), file) == files_.end()) files_.push_back(file);
}

void Inputs::Remove(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) std::erase(files_, IdentityOf(info));
}

bool Inputs::Holds(const struct stat& info) const {
  return std::find(files_.begin(), files_.end(), IdentityOf(info)) != files_.end();
}

bool Inputs::NamedBy(const std::string& path) const {
  Target target;
  return !path.empty() && Resolve(path, target) == 0 && target.exists && Holds(target.info);
}

std::string KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

int OpenRegular(const std::string& path, struct stat& info) {
  if (::stat(path.c_str(), &info) != 0) return -1;
  const auto refuse = [](int error) {
    errno = error;
    return -1;
  };
  if (S_ISDIR(info.st_mode)) return refuse(EISDIR);
  if (!S_ISREG(info.st_mode)) return refuse(ENODEV);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return -1;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    const int error = S_ISDIR(info.st_mode) ? EISDIR : ENODEV;
    ::close(fd);
    return refuse(error);
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

int ReadAtMost(int fd, std::uint64_t most, std::uint64_t expected, std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  bytes.reserve(static_cast<std::size_t>(std::min(expected, most)));
  std::uint8_t chunk[65536];
  while (bytes.size() < most) {
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof chunk, most - bytes.size()));
    const ssize_t got = ::read(fd, chunk, want);
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (got == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  return 0;
}

}  // namespace Platform::SafeFiles
