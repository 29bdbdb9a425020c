// SPDX-License-Identifier: MIT
// tests/support/script_run.h — runs runica-script the way a user's test would: in a fresh
// scratch folder holding the demo data files, with a log and shots, and reads the results.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace TestSupport {

namespace fs = std::filesystem;

// A fresh empty folder under `parent` (the system temp folder unless told), removed when
// the object dies: path() is where the program runs (its current directory), out() beside
// it holds the script, the log and the shots, so that they never show up in the program's
// listings.
class ScratchDir {
 public:
  explicit ScratchDir(const fs::path& parent = fs::temp_directory_path());
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const fs::path& path() const { return path_; }
  const fs::path& out() const { return out_; }
  // Copies SMALL.FON, PALLETTE.COL and SAMPLE.CEL from `from` (the build's demo folder
  // unless told).
  void AddDemoFiles(const fs::path& from = RUNICA_DEMO_DIR) const;
  void Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const;
  void Write(const std::string& name, const std::string& text) const;
  std::vector<std::uint8_t> Read(const std::string& name) const;
  bool Has(const std::string& name) const;
 private:
  fs::path root_, path_, out_;
};

// The whole of a file as it is on disk; empty when it cannot be read.
std::string ReadText(const fs::path& p);

struct ProgramResult {
  int exitCode = -1;
  std::string stdoutText;
  std::string stderrText;
};

// Runs `args` (the program first: a path, or a name found on PATH) with `folder` as its
// current directory; its standard output and error go through files in `outDir`, so that
// they never show up in the folder's listing. XDG_STATE_HOME is `outDir`/state, so that the
// record of the font saved last is the folder's own. Waits for it.
ProgramResult RunProgram(const fs::path& folder, const fs::path& outDir, std::vector<std::string> args);

struct ScriptResult {
  int exitCode = -1;
  std::string stdoutText;
  std::string stderrText;
  std::vector<std::string> log;   // the lines of --log
};

struct ScriptRunOptions {
  bool noMouse = false;
  bool mono = false;
  long heap = -1;                  // --heap BYTES when >= 0
  bool demoFiles = true;           // copy the demo data files into the folder first
  std::string program = {};        // the runica-script to run; empty: the build's
  std::vector<std::string> extra = {};  // more arguments, after the others (a PICTURE, --font ...)
};

// Writes `script` to out(), runs runica-script with path() as its current directory and
// its shots and log in out(), waits for it and collects the results.
ScriptResult RunScript(const ScratchDir& dir, const std::string& script, const ScriptRunOptions& options = {});

// Raw dumps written by `shot NAME`.
struct VgaShot {
  std::vector<std::uint8_t> pixels;   // 64000
  std::vector<std::uint8_t> palette;  // 768
  std::uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * 320 + x]; }
};
VgaShot ReadVgaShot(const ScratchDir& dir, const std::string& name);
struct TextShot {
  std::vector<std::uint8_t> cells;    // 4000
  // column and row from 1, as the text screen counts them
  char ch(int column, int row) const { return static_cast<char>(cells[((row - 1) * 80 + (column - 1)) * 2]); }
  std::uint8_t attr(int column, int row) const { return cells[((row - 1) * 80 + (column - 1)) * 2 + 1]; }
  std::string row(int row) const;     // the 80 characters of a row
};
TextShot ReadTextShot(const ScratchDir& dir, const std::string& name);

}  // namespace TestSupport
