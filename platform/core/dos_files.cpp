// SPDX-License-Identifier: MIT
// platform/core/dos_files.cpp — DOS files over the host's file system: open, read, write,
// close, erase, and the status of unchecked operations.
#include "platform/core/dos_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <memory>
#include <vector>

#include "platform/core/dos_paths.h"
#include "platform/core/dos_search.h"
#include "platform/core/runtime.h"
#include "platform/core/safe_files.h"

namespace Platform::Dos {

using namespace Paths;

namespace {

constexpr std::size_t kMaxOpenFiles = 15;
constexpr std::size_t kHostNameMax = 255;
constexpr const char* kTemporaryPurpose = "save";   // SAVE's temporaries: ".runica-save-..."

int status = 0;
int uncheckedDepth = 0;
long long writeBudget = -1;   // bytes that may still be written; negative: no limit

// Every descriptor the layer holds, with the replacement a Rewrite fills, so that Reset
// releases them even when the File that owned them is gone.
// A File names its entry by number, never by descriptor, so that a File left over from an
// earlier run can never reach a descriptor that has been given out again.
struct OpenFile {
  int id;
  int fd;
  std::shared_ptr<SafeFiles::Replacement> replacement;   // a Rewrite's; null for a Reset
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

// ---- open files -----------------------------------------------------------------------

int Register(int fd, std::shared_ptr<SafeFiles::Replacement> replacement) {
  lastId = lastId == INT_MAX ? 1 : lastId + 1;
  openFiles.push_back({lastId, fd, std::move(replacement)});
  return lastId;
}

void Unregister(int id) {
  openFiles.erase(std::remove_if(openFiles.begin(), openFiles.end(), [id](const OpenFile& o) { return o.id == id; }),
                  openFiles.end());
}

// The replacement a Rewrite fills, or null.
SafeFiles::Replacement* ReplacementOf(const File& f) {
  for (const OpenFile& o : openFiles) {
    if (o.id == f.handle) return o.replacement.get();
  }
  return nullptr;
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

// The DOS number of a failure to make, fill or put in place a Rewrite's file.
int CreateError(int err) {
  switch (err) {
    case EMFILE: case ENFILE: return kTooManyOpenFiles;
    case ENOENT: case ENOTDIR: case ENAMETOOLONG: return kPathNotFound;
    case ENOSPC: case EDQUOT: case EIO: return kWriteFailed;
    default: return kAccessDenied;   // also what is no regular file, or read-only
  }
}

// Releases the descriptor; a Rewrite's file is put in place of the target when `commit`
// holds and every step succeeds, and removed otherwise. Returns 0 or a DOS error.
int Release(File& f, bool commit) {
  int code = 0;
  if (SafeFiles::Replacement* replacement = ReplacementOf(f); f.creating && replacement != nullptr) {
    if (commit && f.failed) {
      code = kWriteFailed;   // a write fell short earlier: the target stays as it was
      commit = false;
    }
    if (!commit) {
      replacement->Abandon();
    } else if (const int error = replacement->Commit(); error != 0) {
      code = CreateError(error);
    }
  } else if (::close(Descriptor(f)) != 0 && f.access != Access::Read) {
    code = kWriteFailed;
  }
  Unregister(f.handle);
  f.handle = -1;
  f.creating = false;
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

}  // namespace

// ---- module ---------------------------------------------------------------------------

void Reset() {
  for (const OpenFile& o : openFiles) {
    if (o.replacement == nullptr) ::close(o.fd);
  }
  openFiles.clear();   // and with them the replacements, which leave nothing behind
  status = 0;
  writeBudget = -1;
  DosError = 0;
  lastFileName.clear();
}

void SetHostRoot(std::string_view root) { Paths::SetRoot(root); }
void HideHostEntry(std::string_view hostPath) { Paths::Hide(hostPath); }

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
  f.handle = Register(fd, nullptr);
  f.recSize = RecordSize(recSize);
  f.access = access;
  f.creating = false;
  f.failed = false;
  f.hostPath = path;
  if (access == Access::Read && watch.opened) watch.opened(f.name, path, static_cast<std::int64_t>(sb.st_size));
}

void Rewrite(File& f, std::uint16_t recSize, std::source_location where) {
  if (Blocked(where) || !CloseBeforeOpen(f, where)) return;
  const Target t = Locate(f.name);
  if (t.error != 0) return Fail(t.error, where);
  if (t.namesDirectory) return Fail(kAccessDenied, where);
  if (!ValidCreateName(t.finalName)) return Fail(kPathNotFound, where);

  std::string target;
  if (t.exists) {
    // Through a symbolic link the file it leads to is written, and the link kept; a link
    // that leads nowhere yet makes that file.
    const bool replacing = t.entry.st.kind == Kind::Regular;
    if (!replacing && t.entry.st.kind != Kind::Link) return Fail(kAccessDenied, where);
    if (replacing && ReadOnly(t.entry.st)) return Fail(kAccessDenied, where);
    SafeFiles::Target resolved;
    if (SafeFiles::Resolve(Join(t.dir, t.entry.name), resolved) != 0) return Fail(kAccessDenied, where);
    if (!replacing && resolved.exists) return Fail(kAccessDenied, where);
    target = resolved.path;
  } else {
    target = Join(t.dir, t.finalName);
  }
  const std::string dir = target.substr(0, target.rfind('/') + 1);
  const HostStat dirStat = StatPath(dir.empty() ? "." : dir);
  if (dirStat.kind != Kind::Directory) return Fail(kPathNotFound, where);
  if (ReadOnly(dirStat)) return Fail(kAccessDenied, where);
  if (!OpenSlotFree(where)) return;

  auto replacement = std::make_shared<SafeFiles::Replacement>();
  if (const int error = replacement->Begin(target, kTemporaryPurpose); error != 0) {
    return Fail(CreateError(error), where);
  }
  f.handle = Register(replacement->fd(), replacement);
  f.recSize = RecordSize(recSize);
  f.access = Access::ReadWrite;
  f.creating = true;
  f.failed = false;
  f.hostPath = target;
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


}  // namespace Platform::Dos
