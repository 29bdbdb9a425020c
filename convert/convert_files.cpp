// SPDX-License-Identifier: MIT
// convert/convert_files.cpp — errors, bounded reads of regular files, palette files, and
// atomic output files that never replace an input.
#include "convert/convert_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <random>

namespace Convert {

namespace {

std::string Reason(int error) { return std::strerror(error); }

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

// What an entry that is not a regular file is, for messages.
std::string KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

// ---- the inputs of this command -------------------------------------------------------

struct Identity {
  dev_t dev;
  ino_t ino;
};
std::vector<Identity> inputs;

void Remember(const struct stat& info) {
  for (const Identity& i : inputs) {
    if (i.dev == info.st_dev && i.ino == info.st_ino) return;
  }
  inputs.push_back({info.st_dev, info.st_ino});
}

bool IsInput(const struct stat& info) {
  for (const Identity& i : inputs) {
    if (i.dev == info.st_dev && i.ino == info.st_ino) return true;
  }
  return false;
}

// Opens a regular file for reading. Its kind is checked before the open, so that no
// device is ever opened, and again on the descriptor, in case the name changed hands; the
// open does not wait for a writer, should a FIFO have taken the name meanwhile.
int OpenInput(const std::string& path, struct stat& info) {
  if (::stat(path.c_str(), &info) != 0) throw Error(path, Reason(errno));
  if (S_ISDIR(info.st_mode)) throw Error(path, Reason(EISDIR));
  if (!S_ISREG(info.st_mode)) throw Error(path, KindOf(info.st_mode) + ", not a regular file");
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (fd.get() < 0) throw Error(path, Reason(errno));
  if (::fstat(fd.get(), &info) != 0) throw Error(path, Reason(errno));
  if (!S_ISREG(info.st_mode)) throw Error(path, KindOf(info.st_mode) + ", not a regular file");
  ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
  Remember(info);
  return fd.release();
}

// Reads at most `most` bytes: a file that grew since its size was taken stops there. Room
// for the `expected` bytes is taken at once, so that the buffer never grows to twice a
// large file.
std::vector<std::uint8_t> ReadAtMost(const std::string& path, int fd, std::uint64_t most, std::uint64_t expected) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(static_cast<std::size_t>(std::min(expected, most)));
  std::uint8_t chunk[65536];
  while (bytes.size() < most) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof chunk, most - bytes.size()));
    const ssize_t got = ::read(fd, chunk, want);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw Error(path, Reason(errno));
    }
    if (got == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  return bytes;
}

std::string Amount(std::uint64_t bytes) {
  if (bytes % (1ull << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace

static Error TooLarge(const std::string& path, std::uint64_t size, std::uint64_t limit) {
  return Error(path, "too large (" + std::to_string(size) + " bytes; runica-convert reads at most " + Amount(limit) + ")");
}

void CheckInput(const std::string& path, std::uint64_t limit) {
  struct stat info {};
  Fd fd(OpenInput(path, info));
  if (static_cast<std::uint64_t>(info.st_size) > limit) throw TooLarge(path, static_cast<std::uint64_t>(info.st_size), limit);
}

std::vector<std::uint8_t> ReadWholeFile(const std::string& path, std::uint64_t limit) {
  struct stat info {};
  Fd fd(OpenInput(path, info));
  const auto tooLarge = [&](std::uint64_t size) { return TooLarge(path, size, limit); };
  if (static_cast<std::uint64_t>(info.st_size) > limit) throw tooLarge(static_cast<std::uint64_t>(info.st_size));
  std::vector<std::uint8_t> bytes = ReadAtMost(path, fd.get(), limit + 1, static_cast<std::uint64_t>(info.st_size));
  if (bytes.size() > limit) throw tooLarge(bytes.size());
  return bytes;
}

std::vector<std::uint8_t> ReadFileOfSize(const std::string& path, std::uint64_t size,
                                         const std::function<std::string(std::uint64_t actual)>& wrongSize) {
  struct stat info {};
  Fd fd(OpenInput(path, info));
  const auto actual = static_cast<std::uint64_t>(info.st_size);
  if (actual != size) throw Error(path, wrongSize(actual));
  std::vector<std::uint8_t> bytes = ReadAtMost(path, fd.get(), size + 1, size);
  if (bytes.size() != size) throw Error(path, wrongSize(bytes.size()));
  return bytes;
}

void NoteInput(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) Remember(info);
}

void ForgetInput(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return;
  std::erase_if(inputs, [&](const Identity& i) { return i.dev == info.st_dev && i.ino == info.st_ino; });
}

Palette ReadPaletteFile(const std::string& path) {
  const std::vector<std::uint8_t> bytes = ReadFileOfSize(path, kPaletteBytes, [](std::uint64_t actual) {
    return "not a palette file (" + std::to_string(actual) + " bytes, a palette file has 768)";
  });
  Palette palette{};
  for (std::size_t i = 0; i < kPaletteBytes; ++i) palette[i] = bytes[i] & 0x3F;
  return palette;
}

std::uint8_t DacTo8(std::uint8_t dac) {
  const unsigned v = dac & 0x3Fu;
  return static_cast<std::uint8_t>((v << 2) | (v >> 4));
}

std::uint8_t EightToDac(std::uint8_t component) { return static_cast<std::uint8_t>((component * 63u + 127u) / 255u); }

namespace {

// ---- outputs --------------------------------------------------------------------------

constexpr int kLongestLinkChain = 40;
constexpr const char* kTempPrefix = ".runica-convert-";

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Where a write to `path` lands: symbolic links followed to their end, also when the last
// leads to nothing yet.
std::string FinalTarget(const std::string& path) {
  std::string current = path;
  for (int hop = 0; hop <= kLongestLinkChain; ++hop) {
    struct stat info {};
    if (::lstat(current.c_str(), &info) != 0) {
      if (errno == ENOENT) return current;   // a missing folder shows when the file is made
      throw Error(path, Reason(errno));
    }
    if (!S_ISLNK(info.st_mode)) return current;
    std::vector<char> text(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : PATH_MAX) + 1);
    const ssize_t length = ::readlink(current.c_str(), text.data(), text.size());
    if (length < 0) throw Error(path, Reason(errno));
    if (static_cast<std::size_t>(length) >= text.size()) throw Error(path, Reason(ENAMETOOLONG));
    const std::string next(text.data(), static_cast<std::size_t>(length));
    current = next.front() == '/' ? next : FolderOf(current) + "/" + next;
  }
  throw Error(path, Reason(ELOOP));
}

struct Replaced {
  bool exists = false;
  struct stat info {};
};

// Refuses what must not be replaced; says what is there.
Replaced CheckTarget(const std::string& path, const std::string& target) {
  Replaced old;
  if (::stat(target.c_str(), &old.info) != 0) {
    if (errno == ENOENT) return old;
    throw Error(path, Reason(errno));
  }
  old.exists = true;
  if (S_ISDIR(old.info.st_mode)) throw Error(path, Reason(EISDIR));
  if (!S_ISREG(old.info.st_mode)) throw Error(path, KindOf(old.info.st_mode) + ", not a regular file: not replaced");
  if (IsInput(old.info)) throw Error(path, "also an input of this command: not replaced");
  if ((old.info.st_mode & 0222) == 0 || ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
    throw Error(path, "a read-only file: not replaced");
  }
  return old;
}

std::string RandomTail() {
  static std::mt19937 random{std::random_device{}()};
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string tail;
  for (int i = 0; i < 6; ++i) tail += kLetters[random() % (sizeof kLetters - 1)];
  return tail;
}

// A new hidden file in `folder` under a name no other file has.
int CreateNamed(const std::string& folder, std::string& name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = folder + "/" + kTempPrefix + RandomTail();
    const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// A file without a name in `folder`, reachable through /proc while it is filled; -1 where
// the file system or the missing /proc does not allow one.
int CreateUnnamed(const std::string& folder, std::string& procPath) {
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  procPath = "/proc/self/fd/" + std::to_string(fd);
  if (::access(procPath.c_str(), W_OK) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Gives the unnamed file behind `procPath` a hidden name in `folder`.
void NameUnnamed(const std::string& path, const std::string& procPath, const std::string& folder, std::string& name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = folder + "/" + kTempPrefix + RandomTail();
    if (::linkat(AT_FDCWD, procPath.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return;
    if (errno != EEXIST) break;
  }
  const int error = errno;
  name.clear();
  throw Error(path, Reason(error));
}

// The permission bits a replaced file had, which the new one takes, with its owner where
// the process may give it; a group that cannot be kept loses its permissions rather than
// pass them to another group.
void KeepPermissions(const std::string& path, int fd, const struct stat& old) {
  mode_t mode = old.st_mode & 0777;
  struct stat now {};
  if (::fstat(fd, &now) != 0) throw Error(path, Reason(errno));
  if (now.st_uid != old.st_uid || now.st_gid != old.st_gid) {
    if (::fchown(fd, old.st_uid, old.st_gid) != 0 && ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
      mode &= ~static_cast<mode_t>(070);
    }
  }
  if (::fchmod(fd, mode) != 0) throw Error(path, Reason(errno));
}

}  // namespace

void WriteAtomically(const std::string& path, const std::function<void(const std::string& tempPath)>& write) {
  if (path.empty()) throw Error(path, Reason(ENOENT));
  const std::string target = FinalTarget(path);
  const Replaced old = CheckTarget(path, target);
  const std::string folder = FolderOf(target);

  std::string procPath;
  std::string named;   // the temporary file's name, once it has one
  int raw = CreateUnnamed(folder, procPath);
  const bool unnamed = raw >= 0;
  if (!unnamed) {
    raw = CreateNamed(folder, named);
    if (raw < 0) throw Error(path, Reason(errno));
  }
  Fd fd(raw);
  try {
    write(unnamed ? procPath : named);
    if (old.exists) {
      KeepPermissions(path, fd.get(), old.info);
    } else if (!unnamed) {
      // A new file gets the usual permissions; the named temporary file was made private.
      const mode_t mask = ::umask(0);
      ::umask(mask);
      if (::fchmod(fd.get(), 0666 & ~mask) != 0) throw Error(path, Reason(errno));
    }
    if (::fsync(fd.get()) != 0) throw Error(path, Reason(errno));
    if (unnamed) NameUnnamed(path, procPath, folder, named);
    if (::rename(named.c_str(), target.c_str()) != 0) throw Error(path, Reason(errno));
    named.clear();
  } catch (...) {
    if (!named.empty()) ::unlink(named.c_str());
    throw;
  }
  Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());
}

namespace {

// Fills the temporary file `temp` of `path` with `bytes`.
void WriteBytes(const std::string& path, const std::string& temp, const std::vector<std::uint8_t>& bytes) {
  Fd fd(::open(temp.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
  if (fd.get() < 0) throw Error(path, Reason(errno));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      throw Error(path, Reason(errno));
    }
    done += static_cast<std::size_t>(put);
  }
  if (::close(fd.release()) != 0) throw Error(path, Reason(errno));
}

// Each file is renamed into place only after the ones behind it have been written and
// renamed, the last first: a failed write anywhere leaves none of them behind.
void WriteFilesFrom(const std::vector<OutputFile>& files, std::size_t first) {
  if (first == files.size()) return;
  const OutputFile& file = files[first];
  WriteAtomically(file.path, [&](const std::string& temp) {
    WriteBytes(file.path, temp, file.bytes);
    WriteFilesFrom(files, first + 1);
  });
}

// The folder and name a write to `path` lands on, to tell two outputs apart.
struct Place {
  dev_t dev = 0;
  ino_t ino = 0;
  std::string name;
  bool known = false;
};

Place PlaceOf(const std::string& path) {
  Place place;
  const std::string target = FinalTarget(path);
  struct stat info {};
  if (::stat(FolderOf(target).c_str(), &info) != 0) return place;
  place.dev = info.st_dev;
  place.ino = info.st_ino;
  place.name = target.substr(target.rfind('/') == std::string::npos ? 0 : target.rfind('/') + 1);
  place.known = true;
  return place;
}

}  // namespace

void WriteFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  WriteAtomically(path, [&](const std::string& temp) { WriteBytes(path, temp, bytes); });
}

void WriteFilesAtomically(const std::vector<OutputFile>& files) {
  std::vector<Place> places;
  for (const OutputFile& file : files) {
    const Place place = PlaceOf(file.path);
    for (const Place& other : places) {
      if (place.known && other.known && place.dev == other.dev && place.ino == other.ino && place.name == other.name) {
        throw Error(file.path, "named twice among the outputs of this command");
      }
    }
    places.push_back(place);
  }
  WriteFilesFrom(files, 0);
}

}  // namespace Convert
