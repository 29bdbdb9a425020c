// SPDX-License-Identifier: MIT
// platform/script/script_files.h — the files runica-script reads and writes: the script (a
// regular file only, opened without waiting), the log (every write checked, removed should
// one fail) and the shots (each file written whole to a temporary, then put in place).
#pragma once
#include <cstdint>
#include <functional>
#include <istream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/safe_files.h"

namespace ScriptHost {

// The script: a regular file, checked by name before it is opened (a device or FIFO is
// never opened) and again once open, the open never waiting for a FIFO's writer.
class ScriptFile {
 public:
  ScriptFile() : stream_(&buffer_) {}
  ScriptFile(const ScriptFile&) = delete;
  ScriptFile& operator=(const ScriptFile&) = delete;
  // False with the reason in `error` ("a FIFO, not a regular file").
  bool Open(const std::string& path, std::string& error);
  std::istream& stream() { return stream_; }
  Platform::SafeFiles::FileIdentity id() const { return id_; }

 private:
  class Buffer final : public std::streambuf {
   public:
    ~Buffer() override;
    int fd = -1;

   protected:
    int_type underflow() override;
    pos_type seekpos(pos_type position, std::ios_base::openmode which) override;

   private:
    char data_[65536];
  };
  Buffer buffer_;
  std::istream stream_;
  Platform::SafeFiles::FileIdentity id_;
};

// The log, written as the run goes so that it can be watched, through a small buffer; each
// write is checked, and the first that fails removes the log (where it is a regular file),
// so that a log is either the whole run's or not there.
class LogFile {
 public:
  LogFile() = default;
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;
  ~LogFile();
  // Creates or empties the log at `path`; refused when it is one of `inputs`, or cannot be
  // opened (a FIFO without a reader is not waited for). `error` is "PATH: REASON".
  bool Open(const std::string& path, const Platform::SafeFiles::Inputs& inputs, std::string& error);
  bool IsOpen() const { return fd_ >= 0; }
  // Adds one line; false once the log could not be written, with error() saying why.
  bool Write(std::string_view line);
  // Writes what is buffered and closes the log; false as Write.
  bool Close();
  const std::string& error() const { return error_; }

 private:
  bool Flush();
  bool Fail(int number);
  int fd_ = -1;
  bool regular_ = false;
  std::string path_, buffer_, error_;
};

// One file of a shot: where it goes, and how its temporary file is filled (false, with the
// reason in `error`, when it cannot be).
struct ShotFile {
  std::string path;
  std::function<bool(const std::string& temporary, std::string& error)> fill;
};
// Fills a temporary file beside each of `files`, then puts them all in place, each as
// Platform::SafeFiles replaces a file (a link followed, the old file's permission bits
// kept, only a regular file replaced): on any failure none is left, neither a temporary
// nor a part of the shot, and `error` is "PATH: REASON". A name that is one of `inputs`
// is refused.
bool WriteShotFiles(const std::vector<ShotFile>& files, const Platform::SafeFiles::Inputs& inputs, std::string& error);

// Fills the file at `path` (a temporary file) with `bytes`, each write and the close checked.
bool FillFile(const std::string& path, std::string_view bytes, std::string& error);

}  // namespace ScriptHost
