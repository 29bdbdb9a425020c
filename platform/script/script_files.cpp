// SPDX-License-Identifier: MIT
// platform/script/script_files.cpp — the script read from a regular file only, the log and
// the shots written with every write checked, the shots through Platform::SafeFiles.
#include "platform/script/script_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ios>

#include "platform/core/safe_files.h"

namespace ScriptHost {
namespace {

std::string Reason(int number) { return std::strerror(number); }

// Writes all of the bytes or returns false with errno still set by the failed write, so callers
// read errno before any other call. A write may take only part: of 8192 bytes with 5000 accepted,
// the loop goes round again for the other 3192. An interrupted write is tried again from the same
// place.
bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t put = ::write(fd, data, size);
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += put;
    size -= static_cast<std::size_t>(put);
  }
  return true;
}

}  // namespace

// ---- the script -----------------------------------------------------------------------

ScriptFile::Buffer::~Buffer() {
  if (fd >= 0) ::close(fd);
}

// Refills data_ with one read once the stream has used it up; characters still waiting are
// returned without touching the descriptor.
ScriptFile::Buffer::int_type ScriptFile::Buffer::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  ssize_t got;
  do {
    got = ::read(fd, data_, sizeof data_);
  } while (got < 0 && errno == EINTR);
  // The stream turns a read error into its bad state, which the reader checks.
  if (got < 0) throw std::ios_base::failure(Reason(errno));
  if (got == 0) return traits_type::eof();
  setg(data_, data_, data_ + got);
  return traits_type::to_int_type(*gptr());
}

// Moves the descriptor, which makes the buffered bytes stale. The get area is therefore left
// empty, so that the next read goes through underflow and fetches from the new position.
ScriptFile::Buffer::pos_type ScriptFile::Buffer::seekpos(pos_type position, std::ios_base::openmode which) {
  if ((which & std::ios_base::in) == 0 || ::lseek(fd, static_cast<off_t>(position), SEEK_SET) < 0) {
    return pos_type(off_type(-1));
  }
  setg(data_, data_, data_);
  return position;
}

bool ScriptFile::Open(const std::string& path, std::string& error) {
  struct stat info {};
  const int fd = Platform::SafeFiles::OpenRegular(path, info);
  if (fd < 0) {
    // These two errno values stand for a path of the wrong kind, and info then names that kind;
    // any other value is reported as the system's own reason.
    const bool kind = errno == EISDIR || errno == ENODEV;
    error = path + ": " + (kind ? Platform::SafeFiles::KindOf(info.st_mode) + ", not a regular file" : Reason(errno));
    return false;
  }
  // From here the buffer owns the descriptor and closes it in its destructor.
  buffer_.fd = fd;
  id_ = Platform::SafeFiles::IdentityOf(info);
  return true;
}

// ---- the log --------------------------------------------------------------------------

namespace {
constexpr std::size_t kLogBuffer = 8192;
}

// Closes without flushing: lines still in buffer_ reach the file only through an earlier Close.
LogFile::~LogFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool LogFile::Open(const std::string& path, const Platform::SafeFiles::Inputs& inputs, std::string& error) {
  if (inputs.NamedBy(path)) {
    error = path + ": also an input of this run: not written";
    return false;
  }
  // O_NONBLOCK: a FIFO without a reader is refused at once instead of waited for.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
  struct stat info {};
  if (fd < 0) {
    // Saved first, because the stat below may overwrite errno. ENXIO alone does not prove a FIFO,
    // hence the look at the file's kind.
    const int number = errno;
    const bool readerless = number == ENXIO && ::stat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
    error = path + ": " + (readerless ? std::string("a FIFO without a reader") : Reason(number));
    return false;
  }
  // The check by name came before the open; this one looks at the file that was really opened,
  // whatever name led to it.
  if (::fstat(fd, &info) != 0 || inputs.Holds(info)) {
    ::close(fd);
    error = path + ": also an input of this run: not written";
    return false;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  regular_ = S_ISREG(info.st_mode);
  // Emptied only now that it is known to be no input: an old log of the same name goes.
  if (regular_ && ::ftruncate(fd, 0) != 0) {
    error = path + ": " + Reason(errno);
    ::close(fd);
    return false;
  }
  fd_ = fd;
  path_ = path;
  buffer_.reserve(kLogBuffer);
  return true;
}

// Ends the log for good: with fd_ at -1 and error_ set, later calls of Write and Close return
// false. An incomplete regular file is removed, while a FIFO or device keeps its name.
bool LogFile::Fail(int number) {
  error_ = path_ + ": " + Reason(number);
  ::close(fd_);
  fd_ = -1;
  if (regular_) ::unlink(path_.c_str());
  return false;
}

bool LogFile::Flush() {
  if (!WriteAll(fd_, buffer_.data(), buffer_.size())) return Fail(errno);
  buffer_.clear();
  return true;
}

bool LogFile::Write(std::string_view line) {
  // Without an open log this succeeds and drops the line, unless an earlier failure left its
  // message in error_.
  if (fd_ < 0) return error_.empty();
  buffer_.append(line);
  buffer_ += '\n';
  // The newline counts too: 8100 bytes held plus a line of 91 make 8192, which triggers the flush.
  return buffer_.size() < kLogBuffer || Flush();
}

bool LogFile::Close() {
  if (fd_ < 0) return error_.empty();
  if (!Flush()) return false;
  // Fail is not used here, since it would close the same descriptor a second time.
  if (::close(fd_) != 0) {
    const int number = errno;
    fd_ = -1;
    error_ = path_ + ": " + Reason(number);
    if (regular_) ::unlink(path_.c_str());
    return false;
  }
  fd_ = -1;
  return true;
}

// ---- the shots ------------------------------------------------------------------------

bool FillFile(const std::string& path, std::string_view bytes, std::string& error) {
  // There is no O_CREAT, so the file must already exist; its old content is dropped. The error
  // carries no path, as WriteShotFiles puts the shot's own name before it.
  const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    error = Reason(errno);
    return false;
  }
  if (!WriteAll(fd, bytes.data(), bytes.size())) {
    error = Reason(errno);
    ::close(fd);
    return false;
  }
  if (::close(fd) != 0) {
    error = Reason(errno);
    return false;
  }
  return true;
}

namespace {

// Why a shot's file cannot replace what is at its name, for a refusal of Replacement::Begin.
std::string Refusal(int refused, const Platform::SafeFiles::Replacement& replacement) {
  if (refused == Platform::SafeFiles::kNotRegular) {
    return Platform::SafeFiles::KindOf(replacement.target().info.st_mode) + ", not a regular file: not replaced";
  }
  if (refused == Platform::SafeFiles::kReadOnly) return "a read-only file: not replaced";
  return Reason(refused);
}

}  // namespace

bool WriteShotFiles(const std::vector<ShotFile>& files, const Platform::SafeFiles::Inputs& inputs, std::string& error) {
  // Two passes: every file is begun and filled before the first is committed, so a refusal or
  // failed write in the first pass leaves all the names untouched.
  std::vector<Platform::SafeFiles::Replacement> replacements(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    Platform::SafeFiles::Replacement& replacement = replacements[i];
    if (const int refused = replacement.Begin(files[i].path, "script"); refused != 0) {
      error = files[i].path + ": " + Refusal(refused, replacement);
      return false;
    }
    if (replacement.target().exists && inputs.Holds(replacement.target().info)) {
      error = files[i].path + ": also an input of this run: not replaced";
      return false;
    }
    std::string reason;
    if (!files[i].fill(replacement.fillPath(), reason)) {
      error = files[i].path + ": " + reason;
      return false;
    }
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (const int failed = replacements[i].Commit(); failed != 0) {
      // Not one of them stays: the ones already in place go too.
      error = files[i].path + ": " + Reason(failed);
      // If the third of three commits fails, i is 2 and the files at 0 and 1 are removed.
      for (std::size_t j = 0; j < i; ++j) ::unlink(replacements[j].target().path.c_str());
      return false;
    }
  }
  return true;
}

}  // namespace ScriptHost
