// SPDX-License-Identifier: MIT
// fuzz/script_reader_fuzz.cpp — the scripted host's reader on arbitrary text: it never
// fails but with a message naming the line, and what it reads it reads the same way twice.
// A script it reads then drives the whole program for up to a few hundred steps in a
// folder of its own, which must end in one of the program's regular ways.
//
// Only scripts that type none of ":", "\", "/" and "." are run: with those a typed path or
// font name could name anything on the machine, and the browser erases what it is told to.
// Shots are passed over and idle stretches kept short, so that a run stays quick.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/runica5.h"
#include "convert/pictures/cel_file.h"
#include "fuzz/fuzz_tree.h"
#include "platform/core/colour_table.h"
#include "platform/script/script_host.h"
#include "fuzz/fuzz_require.h"

namespace {

namespace fs = std::filesystem;
using ScriptHost::Step;

constexpr std::size_t kMaxSteps = 300;
constexpr int kMaxIdle = 20;

using FuzzRequire::Require;

std::vector<unsigned char> PictureFile() {
  std::vector<unsigned char> cel(Convert::kCelBytes, 0);
  for (std::size_t i = Convert::kCelHeaderBytes; i < cel.size(); ++i) cel[i] = static_cast<unsigned char>(i * 7);
  return cel;
}

// The folder the program runs in: its two data files and a picture, and nothing else.
void Furnish(const fs::path& folder) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(entry.path(), ec);
  }
  static const std::vector<unsigned char> font(1550, 1);
  static const std::vector<unsigned char> palette(Platform::ColourTable::PowerOnPalette().begin(),
                                                  Platform::ColourTable::PowerOnPalette().end());
  static const std::vector<unsigned char> picture = PictureFile();
  FuzzTree::WriteFile(folder / "SMALL.FON", font);
  FuzzTree::WriteFile(folder / "PALLETTE.COL", palette);
  FuzzTree::WriteFile(folder / "SAMPLE.CEL", picture);
  fs::create_directories(folder / "SUB");
  FuzzTree::WriteFile(folder / "SUB" / "B.CEL", picture);
}

// A key is a character and a scan code; the program reads the scan code as a character
// only after a 0.
bool Harmless(const Step& s) {
  for (std::size_t i = 0; i + 1 < s.keys.size(); i += 2) {
    const unsigned char c = s.keys[i] != 0 ? s.keys[i] : s.keys[i + 1];
    if (c == ':' || c == '\\' || c == '/' || c == '.') return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzTree::Enter(FuzzTree::MakeRoot() / "RUN");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<Step> steps;
  std::string error;
  const bool read = ScriptHost::ParseScript(text, steps, error);
  std::vector<Step> again;
  std::string error2;
  Require(ScriptHost::ParseScript(text, again, error2) == read && error2 == error && again.size() == steps.size(),
          "a script reads the same way twice");
  if (!read) {
    Require(error.rfind("line ", 0) == 0, "a message names the line");
    return 0;
  }
  int line = 0;
  for (const Step& s : steps) {
    Require(s.line > line, "steps come in the order of their lines");
    line = s.line;
  }

  std::vector<Step> run;
  for (const Step& s : steps) {
    if (!Harmless(s)) return 0;
    if (s.kind == Step::Kind::Shot) continue;
    run.push_back(s);
    if (run.back().kind == Step::Kind::Idle && run.back().passes > kMaxIdle) run.back().passes = kMaxIdle;
    if (run.size() == kMaxSteps) break;
  }
  Furnish(fs::current_path());
  ScriptHost::Options options;
  const ScriptHost::Outcome outcome = ScriptHost::Run(run, options, Runica5::Main);
  // QUIT, the end of the script or Ctrl-Break; or run-time error 2 after a file was chosen
  // under a typed prefix that names no folder (the browser then returns a path that does
  // not exist).
  Require(outcome.exitCode == 0 || outcome.exitCode == 255 || outcome.exitCode == 2, "the program ends regularly");
  Require((outcome.exitCode == 2) == !outcome.errorMessage.empty(), "only error 2 is a run-time error");
  return 0;
}
