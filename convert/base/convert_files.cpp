// SPDX-License-Identifier: MIT
// convert/base/convert_files.cpp — errors, bounded reads of regular files, palette files, and
// atomic output files that never replace an input.
#include "convert/base/convert_files.h"

#include <grp.h>
#include <sys/file.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>

#include "platform/core/safe_files.h"

namespace Convert {

namespace SafeFiles = Platform::SafeFiles;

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

// ---- the inputs of this command -------------------------------------------------------

SafeFiles::Inputs inputs;

// Opens a regular file for reading (see Platform::SafeFiles::OpenRegular) and remembers it.
int OpenInput(const std::string& path, struct stat& info) {
  const int fd = SafeFiles::OpenRegular(path, info);
  if (fd < 0) {
    if (errno == ENODEV) throw Error(path, Platform::SafeFiles::KindOf(info.st_mode) + ", not a regular file");
    throw Error(path, Reason(errno));
  }
  inputs.Add(SafeFiles::IdentityOf(info));
  return fd;
}

// Reads at most `most` bytes: a file that grew since its size was taken stops there.
std::vector<std::uint8_t> ReadAtMost(const std::string& path, int fd, std::uint64_t most, std::uint64_t expected) {
  std::vector<std::uint8_t> bytes;
  if (const int error = SafeFiles::ReadAtMost(fd, most, expected, bytes); error != 0) throw Error(path, Reason(error));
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

void NoteInput(const std::string& path) { inputs.Add(path); }

void ForgetInput(const std::string& path) { inputs.Remove(path); }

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

constexpr const char* kTemporaryPurpose = "convert";   // ".runica-convert-..."

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Where a write to `path` lands, links followed.
SafeFiles::Target TargetOf(const std::string& path) {
  SafeFiles::Target target;
  if (const int error = SafeFiles::Resolve(path, target); error != 0) throw Error(path, Reason(error));
  return target;
}

// What the output lines add about each written file whose group could not be kept.
std::map<std::string, std::string> notes;

std::string GroupName(gid_t gid) {
  const group* g = ::getgrgid(gid);
  return g != nullptr ? g->gr_name : std::to_string(gid);
}

}  // namespace

void WriteAtomically(const std::string& path, const std::function<void(const std::string& tempPath)>& write) {
  if (path.empty()) throw Error(path, Reason(ENOENT));
  if (inputs.NamedBy(path)) throw Error(path, "also an input of this command: not replaced");
  SafeFiles::Replacement replacement;
  switch (const int error = replacement.Begin(path, kTemporaryPurpose)) {
    case 0: break;
    case SafeFiles::kNotRegular:
      throw Error(path, Platform::SafeFiles::KindOf(replacement.target().info.st_mode) + ", not a regular file: not replaced");
    case SafeFiles::kReadOnly: throw Error(path, "a read-only file: not replaced");
    default: throw Error(path, Reason(error));
  }
  // The file the replace lands on, looked up once more as it begins: still no input.
  if (replacement.target().exists && inputs.Holds(replacement.target().info)) {
    throw Error(path, "also an input of this command: not replaced");
  }
  write(replacement.fillPath());
  if (const int error = replacement.Commit(); error != 0) throw Error(path, Reason(error));
  if (!replacement.groupKept()) {
    struct stat now {};
    const std::string group = ::stat(replacement.target().path.c_str(), &now) == 0 ? GroupName(now.st_gid) : "another";
    notes[path] = "its group " + GroupName(replacement.oldGroup()) + " could not be kept: now " + group +
                  ", whose permissions are those of others";
  }
}

namespace {

// Fills the temporary file `temp` of `path` with `bytes`.
void WriteBytes(const std::string& path, const std::string& temp, const std::vector<std::uint8_t>& bytes) {
  const int fd = ::open(temp.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) throw Error(path, Reason(errno));
  std::size_t done = 0;
  int error = 0;
  while (done < bytes.size()) {
    const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      error = put < 0 ? errno : ENOSPC;
      break;
    }
    done += static_cast<std::size_t>(put);
  }
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) throw Error(path, Reason(error));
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

// The folder and name a write to `path` lands on, and the file there, to tell two outputs
// apart.
struct Place {
  dev_t dev = 0;
  ino_t ino = 0;
  std::string name;
  bool known = false;
  std::string folder;
  bool exists = false;
  dev_t fileDev = 0;
  ino_t fileIno = 0;
};

Place PlaceOf(const std::string& path) {
  Place place;
  const SafeFiles::Target target = TargetOf(path);
  place.exists = target.exists;
  place.fileDev = target.info.st_dev;
  place.fileIno = target.info.st_ino;
  struct stat info {};
  if (::stat(FolderOf(target.path).c_str(), &info) != 0) return place;
  place.dev = info.st_dev;
  place.ino = info.st_ino;
  place.name = target.path.substr(target.path.rfind('/') == std::string::npos ? 0 : target.path.rfind('/') + 1);
  place.known = true;
  place.folder = FolderOf(target.path);
  return place;
}

bool SameFile(const Place& a, const Place& b) {
  if (a.known && b.known && a.dev == b.dev && a.ino == b.ino && a.name == b.name) return true;
  return a.exists && b.exists && a.fileDev == b.fileDev && a.fileIno == b.fileIno;   // a hard link
}

// An advisory lock (flock) on each folder the outputs go to, taken in one order (by device
// and inode) so that two runs never wait on each other for ever: a run that puts the same
// files in place waits until this one has put all of them there, then replaces them all.
class FolderLocks {
 public:
  explicit FolderLocks(std::vector<Place> places) {
    std::sort(places.begin(), places.end(),
              [](const Place& a, const Place& b) { return std::pair(a.dev, a.ino) < std::pair(b.dev, b.ino); });
    for (std::size_t k = 0; k < places.size(); ++k) {
      const Place& p = places[k];
      if (!p.known || (k > 0 && places[k - 1].known && places[k - 1].dev == p.dev && places[k - 1].ino == p.ino)) continue;
      const int fd = ::open(p.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (fd < 0) continue;   // the write itself says what is wrong with the folder
      while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
      }
      fds_.push_back(fd);
    }
  }
  ~FolderLocks() {
    for (const int fd : fds_) ::close(fd);
  }
  FolderLocks(const FolderLocks&) = delete;
  FolderLocks& operator=(const FolderLocks&) = delete;

 private:
  std::vector<int> fds_;
};

}  // namespace

void WriteAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  WriteAtomically(path, [&](const std::string& temp) { WriteBytes(path, temp, bytes); });
}

void WriteFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  WriteAtomically(path, bytes);
}

void WriteFilesAtomically(const std::vector<OutputFile>& files) {
  std::vector<Place> places;
  for (const OutputFile& file : files) {
    const Place place = PlaceOf(file.path);
    for (const Place& other : places) {
      if (SameFile(place, other)) throw Error(file.path, "named twice among the outputs of this command");
    }
    places.push_back(place);
  }
  const FolderLocks locks(places);
  WriteFilesFrom(files, 0);
}

void BeginCommand() {
  inputs = SafeFiles::Inputs();
  notes.clear();
}

std::vector<std::string> WithOutputNotes(std::vector<std::string> lines) {
  for (const auto& [path, note] : notes) {
    const std::string wrote = "wrote " + path;
    bool said = false;
    for (std::string& line : lines) {
      if (line.compare(0, wrote.size(), wrote) != 0 || (line.size() > wrote.size() && line[wrote.size()] != ':')) continue;
      line += "; " + note;
      said = true;
      break;
    }
    if (!said) lines.push_back("wrote " + path + ": " + note);
  }
  return lines;
}

}  // namespace Convert
