// SPDX-License-Identifier: MIT
// tests/support/convert_run.cpp — running runica-convert and checking its refusals.
#include "support/convert_run.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <sstream>

namespace TestSupport {

// Starts the converter and ImageMagick through RunProgram, and gives tests two checks on the
// outcome: the form of a refusal, and whether a folder tree changed. A typical test takes a
// FolderSnapshot, calls RunConvert, passes the result to ExpectOneLineRefusal and compares a
// second snapshot with the first.
ConvertRun RunConvert(const ScratchDir& dir, std::vector<std::string> args) {
  // timeout passes on the exit code of a command that finishes in time, so the code seen is the
  // converter's own.
  args.insert(args.begin(), {"timeout", "60", RUNICA_CONVERT_EXE});
  const ProgramResult r = RunProgram(dir.path(), dir.out(), std::move(args));
  return {r.exitCode, r.stdoutText, r.stderrText};
}

ProgramResult RunImageMagick(const ScratchDir& dir, std::vector<std::string> args) {
  static const char* const kImageMagick = "/usr/bin/convert";
  // Probed once per test process, using the first caller's folder; later calls reuse the answer.
  static const bool found = [&] {
    const ProgramResult version = RunProgram(dir.path(), dir.out(), {kImageMagick, "-version"});
    return version.exitCode == 0 && version.stdoutText.find("ImageMagick") != std::string::npos;
  }();
  if (!found) {
    ADD_FAILURE() << kImageMagick << " is not ImageMagick's convert: install Debian's imagemagick "
                  << "(scripts/install-deps.sh --tests)";
    return {};
  }
  args.insert(args.begin(), kImageMagick);
  return RunProgram(dir.path(), dir.out(), std::move(args));
}

std::map<std::string, std::string> FolderSnapshot(const fs::path& root) {
  std::map<std::string, std::string> entries;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    struct stat info {};
    ::lstat(e.path().c_str(), &info);
    std::string what = std::to_string(info.st_mode) + " ";
    if (S_ISREG(info.st_mode)) {
      what += std::to_string(info.st_size) + " ";
      if (info.st_size < (1 << 20)) {
        std::ifstream in(e.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        // std::hash values are comparable only within one run of the process, so snapshots must
        // not be stored.
        what += std::to_string(std::hash<std::string>()(bytes.str()));
      }
    }
    if (S_ISLNK(info.st_mode)) what += fs::read_symlink(e.path()).string();
    entries[fs::relative(e.path(), root).string()] = what;
  }
  return entries;
}

void ExpectOneLineRefusal(const ConvertRun& run, const std::string& says) {
  EXPECT_EQ(run.exitCode, 2) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err.rfind("runica-convert: ", 0), 0u) << run.err;
  // The first newline must be the last character. Empty output would pass this line, as both sides
  // become npos, but fails the prefix check above.
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "not one line: " << run.err;
  EXPECT_NE(run.err.find(says), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("filesystem error"), std::string::npos) << run.err;
}

}  // namespace TestSupport
