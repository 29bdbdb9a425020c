// SPDX-License-Identifier: MIT
// tests/support/convert_run.h — running runica-convert as a user does, in a scratch folder,
// and checking a refusal the way its manual promises it: one line, exit 2, nothing touched.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "support/script_run.h"

namespace TestSupport {

struct ConvertRun {
  int exitCode = -1;
  std::string out, err;
};

// runica-convert ARGS with dir.path() as its current directory and its output kept in
// dir.out(); ended by `timeout` (exit 124) should it hang.
ConvertRun RunConvert(const ScratchDir& dir, std::vector<std::string> args);

// Debian's ImageMagick (package imagemagick) by its full path, /usr/bin/convert, with `args`
// and dir.path() as its current directory: a `convert` earlier on PATH may be another
// program. Where it is missing, or its -version does not name ImageMagick, the test fails
// saying so, and the result is an exit code of -1.
ProgramResult RunImageMagick(const ScratchDir& dir, std::vector<std::string> args);

// Every entry of a folder tree: its kind and permissions, a link's target, a file's size
// and (below a MiB) a hash of its bytes; equal snapshots mean nothing was touched.
std::map<std::string, std::string> FolderSnapshot(const fs::path& root);

// A refusal: exit 2, nothing on standard output, and on standard error one line
// "runica-convert: FILE: REASON" that holds `says` (never a library's own wording).
void ExpectOneLineRefusal(const ConvertRun& run, const std::string& says);

}  // namespace TestSupport
