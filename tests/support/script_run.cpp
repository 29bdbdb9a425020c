// SPDX-License-Identifier: MIT
// tests/support/script_run.cpp — running runica-script in a scratch folder.
#include "support/script_run.h"

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace TestSupport {
namespace {


// Goes through ReadText, so a file that is missing or unreadable gives an empty vector and no
// error; ReadVgaShot and ReadTextShot tell a missing shot by its size alone.
std::vector<std::uint8_t> Bytes(const fs::path& p) {
  const std::string s = ReadText(p);
  return {s.begin(), s.end()};
}

}  // namespace

std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  // Inserting the buffer of a stream that failed to open adds no characters and only sets the fail
  // bit of `s`, so the result is then the empty string.
  s << in.rdbuf();
  return s.str();
}

ScratchDir::ScratchDir(const fs::path& parent) {
  std::random_device rd;
  for (int attempt = 0; attempt < 100; ++attempt) {
    root_ = parent / ("runica-test-" + std::to_string(rd()));
    // False means the name was taken already, and another number is tried; other errors throw.
    if (fs::create_directory(root_)) break;
  }
  path_ = root_ / "run";
  out_ = root_ / "out";
  fs::create_directories(path_);
  fs::create_directories(out_);
}

ScratchDir::~ScratchDir() {
  // An exception leaving a destructor would end the whole test program, so the calls below take an
  // error code.
  std::error_code ec;
  // Give write permission back to anything a test made read-only, then remove it all.
  for (auto it = fs::recursive_directory_iterator(root_, fs::directory_options::skip_permission_denied, ec);
       it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // permissions() follows links, so a symlink is passed over lest its target outside the folder
    // change. A directory gets its rights back before increment() steps into it.
    if (!it->is_symlink(ec)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::remove_all(root_, ec);
}

void ScratchDir::AddDemoFiles(const fs::path& from) const {
  for (const char* name : {"SMALL.FON", "PALLETTE.COL", "SAMPLE.CEL"}) {
    // Overwriting lets RunScript run again in the same folder, and puts back a demo file that an
    // earlier script changed.
    fs::copy_file(from / name, path_ / name, fs::copy_options::overwrite_existing);
  }
}

void ScratchDir::Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
  std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void ScratchDir::Write(const std::string& name, const std::string& text) const {
  std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
  out << text;
}

std::vector<std::uint8_t> ScratchDir::Read(const std::string& name) const { return Bytes(path_ / name); }

bool ScratchDir::Has(const std::string& name) const { return fs::exists(path_ / name); }

ProgramResult RunProgram(const fs::path& folder, const fs::path& outDir, std::vector<std::string> args) {
  const fs::path outPath = outDir / "stdout.txt";
  const fs::path errPath = outDir / "stderr.txt";
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  // The child leaves by _exit, not exit: exit would run the test program's handlers and flush its
  // copied buffers a second time.
  if (pid == 0) {
    // A relative `outDir` would from here on name another place than in the parent, which reads
    // the output files from its own directory.
    if (chdir(folder.c_str()) != 0) _exit(120);
    // The hosts' record of the font saved last lives beside the folder, never in the
    // machine's own state folder: the runs of one scratch folder share it, nothing else.
    if (setenv("XDG_STATE_HOME", (outDir / "state").c_str(), 1) != 0) _exit(123);
    if (!freopen(outPath.c_str(), "w", stdout) || !freopen(errPath.c_str(), "w", stderr)) _exit(121);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    // Reached only when execvp failed, so 122 tells a program that could not be started.
    _exit(122);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ProgramResult r;
  // Death by a signal gets 128 + its number, as in a shell: SIGSEGV, 11, gives 139.
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.stdoutText = ReadText(outPath);
  r.stderrText = ReadText(errPath);
  return r;
}

ScriptResult RunScript(const ScratchDir& dir, const std::string& script, const ScriptRunOptions& options) {
  if (options.demoFiles) dir.AddDemoFiles();
  const fs::path scriptPath = dir.out() / "test.script";
  const fs::path logPath = dir.out() / "log.txt";
  {
    // The block closes the stream, so the script is wholly on disk before the program starts.
    std::ofstream s(scriptPath, std::ios::trunc);
    s << script;
  }
  std::vector<std::string> args = {options.program.empty() ? RUNICA_SCRIPT_EXE : options.program, scriptPath.string(), "--shots", dir.out().string(),
                                   "--log", logPath.string()};
  if (options.noMouse) args.push_back("--no-mouse");
  if (options.mono) args.push_back("--mono");
  if (options.heap >= 0) {
    args.push_back("--heap");
    args.push_back(std::to_string(options.heap));
  }

  args.insert(args.end(), options.extra.begin(), options.extra.end());
  const ProgramResult ran = RunProgram(dir.path(), dir.out(), std::move(args));
  ScriptResult r;
  r.exitCode = ran.exitCode;
  r.stdoutText = ran.stdoutText;
  r.stderrText = ran.stderrText;
  std::istringstream log(ReadText(logPath));
  for (std::string line; std::getline(log, line);) r.log.push_back(line);
  return r;
}

VgaShot ReadVgaShot(const ScratchDir& dir, const std::string& name) {
  const auto bytes = Bytes(dir.out() / (name + ".vga"));
  VgaShot shot;
  // 320 x 200 pixels and 256 x 3 palette bytes: 64000 + 768. With another size both vectors stay
  // empty, and at() must not be called.
  if (bytes.size() == 64768) {
    shot.pixels.assign(bytes.begin(), bytes.begin() + 64000);
    shot.palette.assign(bytes.begin() + 64000, bytes.end());
  }
  return shot;
}

TextShot ReadTextShot(const ScratchDir& dir, const std::string& name) {
  TextShot shot;
  shot.cells = Bytes(dir.out() / (name + ".txt"));
  // 80 x 25 cells of two bytes. A missing or odd-sized shot becomes zeros, so ch() and attr() stay
  // in range.
  if (shot.cells.size() != 4000) shot.cells.assign(4000, 0);
  return shot;
}

std::string TextShot::row(int r) const {
  std::string s;
  for (int c = 1; c <= 80; ++c) s.push_back(ch(c, r));
  return s;
}

}  // namespace TestSupport
