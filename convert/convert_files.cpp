// SPDX-License-Identifier: MIT
// convert/convert_files.cpp — errors, whole-file reads, palette files, atomic output files.
#include "convert/convert_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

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

}  // namespace

std::vector<std::uint8_t> ReadWholeFile(const std::string& path) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) throw Error(path, Reason(errno));
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) throw Error(path, Reason(errno));
  if (S_ISDIR(info.st_mode)) throw Error(path, Reason(EISDIR));
  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[65536];
  for (;;) {
    const ssize_t got = ::read(fd.get(), chunk, sizeof chunk);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw Error(path, Reason(errno));
    }
    if (got == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  return bytes;
}

Palette ReadPaletteFile(const std::string& path) {
  const std::vector<std::uint8_t> bytes = ReadWholeFile(path);
  if (bytes.size() != kPaletteBytes) {
    throw Error(path, "not a palette file (" + std::to_string(bytes.size()) + " bytes, a palette file has 768)");
  }
  Palette palette{};
  for (std::size_t i = 0; i < kPaletteBytes; ++i) palette[i] = bytes[i] & 0x3F;
  return palette;
}

std::uint8_t DacTo8(std::uint8_t dac) {
  const unsigned v = dac & 0x3Fu;
  return static_cast<std::uint8_t>((v << 2) | (v >> 4));
}

std::uint8_t EightToDac(std::uint8_t component) { return static_cast<std::uint8_t>((component * 63u + 127u) / 255u); }

void WriteAtomically(const std::string& path, const std::function<void(const std::string& tempPath)>& write) {
  const std::filesystem::path target(path);
  if (std::filesystem::is_directory(target)) throw Error(path, Reason(EISDIR));
  std::filesystem::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  std::string hidden(1, '.');
  hidden += target.filename().string();
  hidden += ".XXXXXX";
  const std::string pattern = (folder / hidden).string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  Fd fd(::mkstemp(name.data()));
  if (fd.get() < 0) throw Error(path, Reason(errno));
  const std::string temp(name.data());
  ::close(fd.release());
  try {
    write(temp);
    // A new file gets the usual permissions; mkstemp made it private to its owner.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (::chmod(temp.c_str(), 0666 & ~mask) != 0) throw Error(path, Reason(errno));
    Fd sync(::open(temp.c_str(), O_RDONLY | O_CLOEXEC));
    if (sync.get() < 0 || ::fsync(sync.get()) != 0) throw Error(path, Reason(errno));
    if (::rename(temp.c_str(), path.c_str()) != 0) throw Error(path, Reason(errno));
  } catch (...) {
    ::unlink(temp.c_str());
    throw;
  }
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

}  // namespace

void WriteFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  WriteAtomically(path, [&](const std::string& temp) { WriteBytes(path, temp, bytes); });
}

void WriteFilesAtomically(const std::vector<OutputFile>& files) { WriteFilesFrom(files, 0); }

}  // namespace Convert
