// SPDX-License-Identifier: MIT
// tests/hostile_fs_test.cpp — Runica on file systems that fight back: a folder with more
// entries than the browser's list holds, names DOS cannot hold, link loops, a dangling link
// and a pipe, a folder that cannot be read, read-only files and folders (as root and as a
// normal user), and a disk that fills up during SAVE. Where the program must end it ends
// with the right number; everywhere else it says why and loses nothing.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/glyph_commands.h"
#include "app/runica5.h"
#include "mouse/moose.h"
#include "platform/core/dos_files.h"
#include "platform/script/script_host.h"
#include "scripts/app_fixtures.h"
#include "support/script_run.h"

namespace {

namespace fs = std::filesystem;
using namespace AppFixtures;
using TestSupport::ReadTextShot;
using TestSupport::ReadVgaShot;
using TestSupport::RunScript;
using TestSupport::ScratchDir;
using TestSupport::ScriptResult;
using TestSupport::ScriptRunOptions;
using TestSupport::TextShot;

constexpr uid_t kNobody = 65534;

using TestSupport::ReadText;

std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The name column of window row r of the browser's list (screen row r + 2).
std::string Listed(const TextShot& shot, int r) { return Trimmed(shot.row(r + 2).substr(1, 12)); }

// The data files without SAMPLE.CEL, so that the lists hold only what a test puts there.
void DataFilesOnly(const ScratchDir& dir) {
  dir.AddDemoFiles();
  fs::remove(dir.path() / "SAMPLE.CEL");
}

void MakeReadOnly(const fs::path& p) {
  fs::permissions(p, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
}

// Rows 11..199 of a shot taken in the bar show the picture with seed `seed`.
void ExpectPicture(const TestSupport::VgaShot& shot, int seed) {
  ASSERT_EQ(shot.pixels.size(), 64000u) << "no mode-13h shot";
  int differing = 0;
  for (int y = 11; y < 200; ++y)
    for (int x = 0; x < 320; ++x) differing += shot.at(x, y) != Gradient(x, y, seed);
  EXPECT_EQ(differing, 0) << "the picture of seed " << seed;
}

// The seed of the gradient picture a shot shows (pixel (0, 50) is 150 + seed).
int SeedShown(const TestSupport::VgaShot& shot) { return shot.pixels.size() == 64000u ? (shot.at(0, 50) + 106) & 255 : -1; }

// ---- running as root and as a normal user ---------------------------------------------

enum class User { Root, Normal };
void PrintTo(User user, std::ostream* os) { *os << (user == User::Root ? "root" : "a normal user"); }

// Runs `body` in a forked child and returns its exit code. For User::Normal a child of
// root drops to nobody first; run by anyone else it already is a normal user.
int InChild(User user, const std::function<int()>& body) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    if (user == User::Normal && geteuid() == 0) {
      if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(125);
    }
    _exit(body());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Where root's tests run the program as nobody. The checkout and the build may lie under a
// folder only their owner can enter, so the test program copies runica-script and the demo
// data into a folder of its own that every user can reach, and the scratch folders of the
// AsUser tests are made inside it. It is made once, on first use, in the first temp folder
// that nobody is seen to reach, and removed when the test program ends.
class NormalUserFolder {
 public:
  static const NormalUserFolder& Get() {
    static const NormalUserFolder folder;
    return folder;
  }
  NormalUserFolder(const NormalUserFolder&) = delete;
  NormalUserFolder& operator=(const NormalUserFolder&) = delete;
  ~NormalUserFolder() {
    std::error_code ec;
    if (!root_.empty()) fs::remove_all(root_, ec);
  }

  bool usable() const { return !root_.empty(); }
  const std::string& whyNot() const { return whyNot_; }
  const fs::path& root() const { return root_; }              // scratch folders go here
  fs::path program() const { return root_ / "bin" / "runica-script"; }
  fs::path converter() const { return root_ / "bin" / "runica-convert"; }
  fs::path data() const { return root_ / "data"; }             // SMALL.FON, PALLETTE.COL, SAMPLE.CEL

 private:
  static constexpr fs::perms kReachable = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                          fs::perms::others_read | fs::perms::others_exec;

  NormalUserFolder() {
    std::error_code ec;
    std::vector<fs::path> candidates;
    for (const fs::path& p : {fs::temp_directory_path(ec), fs::path("/tmp"), fs::path("/var/tmp"), fs::path("/dev/shm")}) {
      if (!p.empty() && std::find(candidates.begin(), candidates.end(), p) == candidates.end()) candidates.push_back(p);
    }
    whyNot_ = "user nobody reaches no folder that could hold the program:";
    for (const fs::path& candidate : candidates) {
      const std::string failure = TryIn(candidate);
      if (failure.empty()) {
        whyNot_.clear();
        return;
      }
      whyNot_ += " " + candidate.string() + " (" + failure + ")";
    }
  }

  // Makes the folder under `parent`; on failure removes it again and says why.
  std::string TryIn(const fs::path& parent) {
    std::error_code ec;
    const fs::path root = parent / ("runica-nobody-" + std::to_string(getpid()));
    fs::remove_all(root, ec);
    const auto fail = [&](const std::string& why) {
      fs::remove_all(root, ec);
      return why;
    };
    if (!fs::create_directory(root, ec) || !fs::create_directory(root / "bin", ec) ||
        !fs::create_directory(root / "data", ec)) {
      return fail("cannot make a folder: " + ec.message());
    }
    if (!fs::copy_file(RUNICA_SCRIPT_EXE, root / "bin" / "runica-script", ec)) return fail("cannot copy runica-script: " + ec.message());
    if (!fs::copy_file(RUNICA_CONVERT_EXE, root / "bin" / "runica-convert", ec)) return fail("cannot copy runica-convert: " + ec.message());
    for (const char* name : {"SMALL.FON", "PALLETTE.COL", "SAMPLE.CEL"}) {
      if (!fs::copy_file(fs::path(RUNICA_DEMO_DIR) / name, root / "data" / name, ec)) {
        return fail(std::string("cannot copy ") + name + ": " + ec.message());
      }
    }
    for (const fs::path& p : {root, root / "bin", root / "data", root / "bin" / "runica-script", root / "bin" / "runica-convert"}) {
      fs::permissions(p, kReachable, ec);
    }
    for (const auto& e : fs::directory_iterator(root / "data", ec)) {
      fs::permissions(e.path(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read, ec);
    }
    const std::string program = (root / "bin" / "runica-script").string();
    const std::string font = (root / "data" / "SMALL.FON").string();
    const int seen = InChild(User::Normal, [&] {
      return ::access(program.c_str(), X_OK) == 0 && ::access(font.c_str(), R_OK) == 0 ? 0 : 1;
    });
    if (seen != 0) return fail(seen == 125 ? "cannot become nobody" : "nobody cannot run a program there");
    root_ = root;
    return {};
  }

  fs::path root_;
  std::string whyNot_;
};

// Root drops to nobody for the normal-user cases; anyone else already is a normal user.
// Asked of the test program as it started, so that a child that has dropped gets the
// same answer.
const bool kRunByRoot = geteuid() == 0;
bool DropsToNobody(User user) { return user == User::Normal && kRunByRoot; }

// The cases a normal user and root both meet. `dir` is the folder the program runs in, and
// Run() runs a script there as the case's user. For the normal user of root's test run,
// options() names the copy of runica-script that nobody can reach and data() the demo data
// beside it. A case that runs its own way makes its folder with
// ScratchDir{ScratchParent()} and OpenToAll, and runs in InChild(GetParam(), ...).
class AsUser : public ::testing::TestWithParam<User> {
 protected:
  ScratchDir dir{ScratchParent()};

  static fs::path ScratchParent() {
    const NormalUserFolder& folder = NormalUserFolder::Get();
    return kRunByRoot && folder.usable() ? folder.root() : fs::temp_directory_path();
  }
  // A scratch folder a normal user can work in: the program runs in path() and writes
  // its shots and log to out().
  static void OpenToAll(const ScratchDir& scratch) {
    for (const fs::path& p : {scratch.path().parent_path(), scratch.path(), scratch.out()}) {
      fs::permissions(p, fs::perms::all);
    }
  }

  void SetUp() override {
    if (GetParam() == User::Root && geteuid() != 0) GTEST_SKIP() << "needs root";
    if (DropsToNobody(GetParam()) && !NormalUserFolder::Get().usable()) GTEST_SKIP() << NormalUserFolder::Get().whyNot();
    OpenToAll(dir);
  }

  ScriptRunOptions options() const {
    ScriptRunOptions o{.demoFiles = false};
    if (DropsToNobody(GetParam())) o.program = NormalUserFolder::Get().program().string();
    return o;
  }
  fs::path data() const { return DropsToNobody(GetParam()) ? NormalUserFolder::Get().data() : fs::path(RUNICA_DEMO_DIR); }

  // runica-convert ARGS in `dir` as the case's user: the exit code and its output line.
  TestSupport::ProgramResult Convert(const std::vector<std::string>& args) {
    std::vector<std::string> command = {DropsToNobody(GetParam()) ? NormalUserFolder::Get().converter().string()
                                                                   : std::string(RUNICA_CONVERT_EXE)};
    command.insert(command.end(), args.begin(), args.end());
    if (!DropsToNobody(GetParam())) return TestSupport::RunProgram(dir.path(), dir.out(), command);
    TestSupport::ProgramResult r;
    r.exitCode = InChild(User::Normal, [&] { return TestSupport::RunProgram(dir.path(), dir.out(), command).exitCode; });
    r.stdoutText = ReadText(dir.out() / "stdout.txt");
    r.stderrText = ReadText(dir.out() / "stderr.txt");
    return r;
  }

  ScriptResult Run(const std::string& script) {
    if (!DropsToNobody(GetParam())) return RunScript(dir, script, options());
    ScriptResult r;
    r.exitCode = InChild(User::Normal, [&] { return RunScript(dir, script, options()).exitCode; });
    r.stderrText = ReadText(dir.out() / "stderr.txt");
    std::istringstream log(ReadText(dir.out() / "log.txt"));
    for (std::string line; std::getline(log, line);) r.log.push_back(line);
    return r;
  }
};

std::string UserName(const ::testing::TestParamInfo<User>& info) {
  return info.param == User::Root ? "Root" : "NormalUser";
}

// ---- a folder fuller than the list -----------------------------------------------------

TEST(HostileFs, AFolderOf300EntriesListsTheFirst224AndTheLastOfThemCanBeChosen) {
  ScratchDir dir;
  DataFilesOnly(dir);
  const fs::path big = dir.path() / "BIG";
  fs::create_directory(big);
  for (int i = 0; i < 10; ++i) fs::create_directory(big / ("D0" + std::to_string(i)));
  // F000.CEL .. F289.CEL, file i being i + 1 bytes long, so the size message names it.
  for (int i = 0; i < 290; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%03d.CEL", i);
    std::ofstream(big / name, std::ios::binary) << std::string(static_cast<std::size_t>(i + 1), 'x');
  }
  const auto r = RunScript(dir,
                           Choose(kScreenTitle, kBand1) + "type BIG\\\nkey enter\n" + Repeat("key down", 240) +
                               "shot bottom\nkey enter\nshot message\nkey x\nidle 1\nshot back\n",
                           {.demoFiles = false});
  EXPECT_EQ(r.exitCode, 255) << r.stderrText;

  // ".", "..", D00..D09 and F000..F211 fill slots 1..224; the walk ends on slot 224.
  const auto bottom = ReadTextShot(dir, "bottom");
  EXPECT_EQ(Listed(bottom, 1), "F192.CEL");
  EXPECT_EQ(Listed(bottom, 20), "F211.CEL");
  EXPECT_EQ(bottom.attr(2, 22), 47);
  EXPECT_EQ(Trimmed(ReadTextShot(dir, "message").row(1)), "File is 212 bytes long.");
  EXPECT_EQ(ReadVgaShot(dir, "back").pixels.size(), 64000u);
  EXPECT_EQ(std::distance(fs::directory_iterator(big), fs::directory_iterator()), 300);
}

// ---- names DOS cannot hold --------------------------------------------------------------

TEST(HostileFs, OddNamesAreListedUnderUniqueShortNamesThatEachOpenTheirOwnFile) {
  ScratchDir dir;
  DataFilesOnly(dir);
  const fs::path odd = dir.path() / "ODD";
  fs::create_directory(odd);
  const std::vector<std::string> names = {
      "my picture.cel",     "TWIN.CEL", "Twin.cel", "twin.cel", "caf\xc3\xa9.cel", "\xff\xfe.cel",
      std::string(196, 'a') + ".cel", std::string(195, 'a') + "b.cel",  // 200 characters each
      "long name one.cel", "long name two.cel", "lower.cel",
      "MYPICT~1.CEL",   // the alias "my picture.cel" would get first
      "back\\slash.cel", "c:colon.cel", "what?.cel"};
  std::map<std::string, int> seedOf;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const int seed = 20 + static_cast<int>(i);
    const Bytes cel = GradientCel(seed);
    std::ofstream(odd / names[i], std::ios::binary).write(reinterpret_cast<const char*>(cel.data()), static_cast<std::streamsize>(cel.size()));
    seedOf[names[i]] = seed;
  }
  const int n = static_cast<int>(names.size());

  std::string script = Choose(kScreenTitle, kBand1) + "type ODD\\\nkey enter\nshot list\nkey esc\nkey y\n" + LeaveBar();
  for (int p = 0; p < n; ++p) {
    script += Choose(kScreenTitle, kBand1) + "type ODD\\\nkey enter\n" + Repeat("key down", p + 2) +
              "key enter\nshot p" + std::to_string(p) + "\n" + LeaveBar();
  }
  const auto r = RunScript(dir, script, {.demoFiles = false});
  EXPECT_EQ(r.exitCode, 255) << r.stderrText;

  const auto list = ReadTextShot(dir, "list");
  EXPECT_EQ(Listed(list, 1), ".");
  EXPECT_EQ(Listed(list, 2), "..");
  EXPECT_EQ(Listed(list, n + 3), "") << "more entries than files";
  const std::regex shortName(R"([A-Z0-9!#$%&'()@^_`{}~-]{1,8}(\.[A-Z0-9!#$%&'()@^_`{}~-]{1,3})?)");
  // Names DOS can hold stand as themselves, in upper case, and open that very file.
  const std::map<std::string, std::string> standsAsItself = {
      {"TWIN.CEL", "TWIN.CEL"}, {"LOWER.CEL", "lower.cel"}, {"MYPICT~1.CEL", "MYPICT~1.CEL"}};
  std::set<std::string> listed;
  std::set<int> opened;
  for (int p = 0; p < n; ++p) {
    const std::string name = Listed(list, p + 3);
    SCOPED_TRACE("entry " + name);
    EXPECT_TRUE(std::regex_match(name, shortName));
    EXPECT_TRUE(listed.insert(name).second) << "listed twice";
    const auto shot = ReadVgaShot(dir, "p" + std::to_string(p));
    const int seed = SeedShown(shot);
    ExpectPicture(shot, seed);
    opened.insert(seed);
    if (const auto it = standsAsItself.find(name); it != standsAsItself.end()) {
      EXPECT_EQ(seed, seedOf[it->second]);
    }
  }
  for (const auto& [dosName, host] : standsAsItself) EXPECT_EQ(listed.count(dosName), 1u) << dosName;
  std::set<int> all;
  for (const auto& [name, seed] : seedOf) all.insert(seed);
  EXPECT_EQ(opened, all) << "every file reached through its own entry";
}

// ---- links and pipes -----------------------------------------------------------------------

TEST(HostileFs, LinkLoopsDanglingLinksAndPipesAreNotListedAndNothingHangs) {
  ScratchDir dir;
  DataFilesOnly(dir);
  const fs::path links = dir.path() / "LINKS";
  fs::create_directory(links);
  fs::create_symlink("loop2.cel", links / "loop1.cel");
  fs::create_symlink("loop1.cel", links / "loop2.cel");
  fs::create_symlink("self.cel", links / "self.cel");
  fs::create_symlink("nowhere.cel", links / "dangling.cel");
  fs::create_directory_symlink(".", links / "HERE");   // a folder that holds itself
  ASSERT_EQ(mkfifo((links / "pipe.cel").c_str(), 0644), 0);
  dir.Write("LINKS/REAL.CEL", GradientCel(3));

  const auto r = RunScript(dir,
                           Choose(kScreenTitle, kBand1) + "type LINKS\\\nkey enter\nshot list\n" +
                               "key down\nkey down\nkey enter\nkey down\nkey down\nkey enter\nshot here\n" +
                               "key down\nkey down\nkey down\nkey enter\nshot loaded\n",
                           {.demoFiles = false});
  EXPECT_EQ(r.exitCode, 255) << r.stderrText;
  for (const char* shotName : {"list", "here"}) {
    SCOPED_TRACE(shotName);
    const auto shot = ReadTextShot(dir, shotName);
    EXPECT_EQ(Listed(shot, 1), ".");
    EXPECT_EQ(Listed(shot, 2), "..");
    EXPECT_EQ(Trimmed(shot.row(5).substr(1, 19)), "HERE          <DIR>");
    EXPECT_EQ(Listed(shot, 4), "REAL.CEL");
    EXPECT_EQ(Listed(shot, 5), "");
  }
  EXPECT_EQ(Trimmed(ReadTextShot(dir, "here").row(3).substr(29, 33)), "LINKS\\HERE\\HERE\\");
  ExpectPicture(ReadVgaShot(dir, "loaded"), 3);
}

// ---- a folder and a picture that cannot be read -----------------------------------------

// The host lets root read a folder and a file with no permissions at all, and the program
// takes them. For a normal user the folder's search finds nothing (path not found), so its
// list is empty and the browser is left with Esc; the picture cannot be opened to measure
// it, and that ends the program with error 5.
TEST_P(AsUser, AFolderAndAPictureWithoutPermissionsAreTakenOnlyWhenTheHostReadsThem) {
  DataFilesOnly(dir);
  fs::create_directory(dir.path() / "LOCKED");
  dir.Write("LOCKED/IN.CEL", GradientCel(4));
  dir.Write("NOPE.CEL", GradientCel(7));
  for (const char* p : {"LOCKED", "NOPE.CEL"}) fs::permissions(dir.path() / p, fs::perms::none);
  const bool root = GetParam() == User::Root;

  // ".", "..", LOCKED, NOPE.CEL.
  std::string script = Choose(kScreenTitle, kBand1) + "key enter\nshot top\nkey down\nkey down\nkey enter\nshot inside\n";
  script += root ? "key down\nkey down\nkey enter\nshot loaded\n"
                 : "key enter\nkey down\nkey enter\nshot still\nkey esc\nkey y\nshot loaded\n";
  script += "move 20 3\nclick\nmove 20 13\nclick\nkey enter\nkey down\nkey down\nkey down\nkey enter\nshot nope\n";
  const auto r = Run(script);

  // No write permission: listed as read-only, the folder among the folders but drawn like a file.
  const auto top = ReadTextShot(dir, "top");
  EXPECT_EQ(Trimmed(top.row(5).substr(1, 19)), "LOCKED        ...R");
  EXPECT_EQ(top.attr(2, 5), 14);
  EXPECT_EQ(Trimmed(top.row(6).substr(1, 19)), "NOPE.CEL      A..R");
  const auto inside = ReadTextShot(dir, "inside");
  EXPECT_EQ(Trimmed(inside.row(3).substr(29, 33)), "LOCKED\\");
  if (root) {
    EXPECT_EQ(Listed(inside, 3), "IN.CEL");
    ExpectPicture(ReadVgaShot(dir, "loaded"), 4);
    ExpectPicture(ReadVgaShot(dir, "nope"), 7);
    EXPECT_EQ(r.exitCode, 255) << r.stderrText;
  } else {
    for (const char* shotName : {"inside", "still"}) {
      const auto shot = ReadTextShot(dir, shotName);
      for (int row = 3; row <= 22; ++row) EXPECT_EQ(shot.row(row).substr(1, 19), std::string(19, ' ')) << shotName;
    }
    const auto back = ReadVgaShot(dir, "loaded");
    ASSERT_EQ(back.pixels.size(), 64000u);
    EXPECT_EQ(std::count(back.pixels.begin() + 11 * 320, back.pixels.end(), 0), 189 * 320) << "the picture stays black";
    EXPECT_EQ(r.exitCode, 5);
    EXPECT_NE(r.stderrText.find("Runtime error 5 at "), std::string::npos) << r.stderrText;
    ASSERT_FALSE(r.log.empty());
    EXPECT_EQ(r.log.back(), "exit 5");
  }
}

// ---- read-only files and folders -------------------------------------------------------

// A read-only picture is loaded; D and Y on it, or on a file in a read-only folder, say
// why nothing was erased; SAVE over a read-only font or into a read-only folder writes
// nothing and keeps the glyphs, which the next SAVE writes.
TEST_P(AsUser, ReadOnlyFilesAndFoldersAreReadAndNeverLoseAGlyph) {
  DataFilesOnly(dir);
  dir.Write("RO.CEL", GradientCel(5));
  const Bytes old = {'o', 'l', 'd', ' ', 'f', 'o', 'n', 't'};
  dir.Write("OLD.FNT", old);
  fs::create_directory(dir.path() / "SHUT");
  dir.Write("SHUT/IN.CEL", GradientCel(6));
  for (const char* p : {"RO.CEL", "OLD.FNT", "SHUT"}) MakeReadOnly(dir.path() / p);

  // ".", "..", SHUT, RO.CEL.
  const std::string script =
      Choose(kScreenTitle, kBand1) + "key enter\nkey down\nkey down\nkey down\nshot list\nkey d\nkey y\nshot refused\n" +
      "key enter\n" + LeaveBar() + Capture(60, 70, "A") +
      Choose(kLettersTitle, kBand3) + "type OLD.FNT\nkey enter\nshot replace\nkey y\n" + LeaveBar() +
      SaveAs("SHUT/NEW.FNT") + SaveAs("KEPT.FNT") +
      Choose(kScreenTitle, kBand1) + "key enter\nkey down\nkey down\nkey enter\nkey down\nkey down\n" +
      "key d\nkey y\nshot shut\nkey esc\nkey y\n";
  const auto r = Run(script);
  EXPECT_EQ(r.exitCode, 255) << r.stderrText;

  const auto list = ReadTextShot(dir, "list");
  EXPECT_EQ(Trimmed(list.row(5).substr(1, 19)), "SHUT          ...R");
  EXPECT_EQ(Trimmed(list.row(6).substr(1, 19)), "RO.CEL        A..R");
  EXPECT_EQ(list.attr(2, 6), 47);
  EXPECT_EQ(Trimmed(ReadTextShot(dir, "refused").row(12).substr(30, 47)), "Cannot delete RO.CEL: it is read-only");
  EXPECT_EQ(Trimmed(ReadTextShot(dir, "shut").row(12).substr(30, 47)), "Cannot delete IN.CEL: access denied");

  // The replace question was asked: a read-only file exists for the program.
  Canvas question(dir.Read("SMALL.FON"));
  question.Letter(5, 20, "FILE EXISTS. REPLACE? (Y/N)");
  ExpectRows(ReadVgaShot(dir, "replace"), question, 20, 26);

  // Every SAVE sounds and pauses; only the last one wrote.
  EXPECT_EQ(LogCount(r, "delay 1500"), 1 + 3);
  EXPECT_EQ(dir.Read("OLD.FNT"), old);
  EXPECT_EQ(dir.Read("RO.CEL"), GradientCel(5));
  std::set<std::string> shut, top;
  for (const auto& e : fs::directory_iterator(dir.path() / "SHUT")) shut.insert(e.path().filename().string());
  for (const auto& e : fs::directory_iterator(dir.path())) top.insert(e.path().filename().string());
  EXPECT_EQ(shut, (std::set<std::string>{"IN.CEL"}));
  EXPECT_EQ(top, (std::set<std::string>{"KEPT.FNT", "OLD.FNT", "PALLETTE.COL", "RO.CEL", "SHUT", "SMALL.FON"}));

  const Bytes kept = dir.Read("KEPT.FNT");
  ASSERT_EQ(kept.size(), 6200u);
  for (int c = 32; c <= 93; ++c)
    for (int i = 1; i <= 10; ++i)
      for (int j = 1; j <= 10; ++j) {
        const std::uint8_t want = c == 'A' ? Gradient(60 + i, 70 + j, 5) : 0;
        ASSERT_EQ(kept[static_cast<std::size_t>(((c - 32) * 10 + (i - 1)) * 10 + (j - 1))], want) << c;
      }
}

// ---- what SAVE counts as an existing file -------------------------------------------------

// SAVE asks before it replaces any regular file, also one the user cannot read, and any
// link that leads nowhere: on Y a dangling link is followed and the file it names made, a
// link loop writes nothing.
TEST_P(AsUser, SaveAsksBeforeReplacingAnUnreadableFileOrALinkThatLeadsNowhere) {
  DataFilesOnly(dir);
  const Bytes old = {'o', 'l', 'd'};
  for (const char* name : {"A.FNT", "B.FNT"}) {
    dir.Write(name, old);
    const fs::path p = dir.path() / name;
    if (GetParam() == User::Normal && geteuid() == 0) {
      ASSERT_EQ(::chown(p.c_str(), kNobody, kNobody), 0);
    }
    fs::permissions(p, fs::perms::owner_write);
  }
  fs::create_symlink("C-TARGET.FNT", dir.path() / "C.FNT");
  fs::create_symlink("E.FNT", dir.path() / "D.FNT");
  fs::create_symlink("D.FNT", dir.path() / "E.FNT");

  const auto save = [](const std::string& name, const char* answer) {
    return Choose(kLettersTitle, kBand3) + "type " + name + "\nkey enter\nshot asked-" + name + "\nkey " + answer +
           "\n" + LeaveBar();
  };
  const auto r = Run(save("A.FNT", "n") + save("B.FNT", "y") + save("C.FNT", "y") + save("D.FNT", "y"));
  EXPECT_EQ(r.exitCode, 255) << r.stderrText;

  Canvas question(dir.Read("SMALL.FON"));
  question.Letter(5, 20, "FILE EXISTS. REPLACE? (Y/N)");
  for (const char* name : {"A.FNT", "B.FNT", "C.FNT", "D.FNT"}) {
    SCOPED_TRACE(name);
    ExpectRows(ReadVgaShot(dir, std::string("asked-") + name), question, 20, 26);
  }
  // N kept the unreadable file; Y replaced the other, which stays write-only.
  EXPECT_EQ(dir.Read("A.FNT"), old);
  EXPECT_EQ(dir.Read("B.FNT").size(), 6200u);
  EXPECT_EQ(fs::status(dir.path() / "B.FNT").permissions(), fs::perms::owner_write);
  // The dangling link led to a new file and is still a link; the loop is as it was.
  EXPECT_TRUE(fs::is_symlink(dir.path() / "C.FNT"));
  EXPECT_EQ(dir.Read("C-TARGET.FNT").size(), 6200u);
  EXPECT_EQ(fs::read_symlink(dir.path() / "D.FNT"), "E.FNT");
  EXPECT_EQ(fs::read_symlink(dir.path() / "E.FNT"), "D.FNT");
  EXPECT_EQ(LogCount(r, "delay 1500"), 3);
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir.path())) names.insert(e.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"A.FNT", "B.FNT", "C-TARGET.FNT", "C.FNT", "D.FNT", "E.FNT", "PALLETTE.COL",
                                          "SMALL.FON"}));
}

// ---- what a replaced file keeps ------------------------------------------------------------

struct Owned {
  uid_t uid;
  gid_t gid;
  mode_t mode;
  bool operator==(const Owned&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Owned& o) {
  return os << o.uid << ":" << o.gid << " " << std::oct << o.mode << std::dec;
}
Owned OwnedOf(const fs::path& p) {
  struct stat info {};
  ::stat(p.c_str(), &info);
  return {info.st_uid, info.st_gid, info.st_mode & 07777};
}

// SAVE and runica-convert replace a file the same way: its permission bits stay, without the
// setuid and setgid bits; root keeps another user's owner and group; a normal user replacing
// root's file (in a folder open to all) cannot keep its group, so the group gets no more than
// others had (0664 becomes 0644), which runica-convert's output line says.
TEST_P(AsUser, AReplacedFileKeepsItsBitsAndWhereItMayItsOwnerAndGroup) {
  DataFilesOnly(dir);
  dir.Write("X.CEL", GradientCel(3));
  const bool root = GetParam() == User::Root;
  const uid_t me = root ? 0 : DropsToNobody(GetParam()) ? kNobody : geteuid();
  const gid_t myGroup = root ? 0 : DropsToNobody(GetParam()) ? kNobody : getegid();
  // Files of the other side: nobody's for root, root's for the normal user; and the case's
  // own setuid files.
  const bool others = kRunByRoot;
  const uid_t theirs = root ? kNobody : 0;
  for (const char* name : {"THEIRS.FNT", "THEIRS.COL", "SUID.FNT", "SUID.COL"}) {
    dir.Write(name, std::string("old"));
    const fs::path p = dir.path() / name;
    const bool suid = std::string(name).rfind("SUID", 0) == 0;
    if (kRunByRoot) {
      ASSERT_EQ(::chown(p.c_str(), suid ? me : theirs, suid ? myGroup : theirs), 0);
    }
    ASSERT_EQ(::chmod(p.c_str(), suid ? 06775 : 0664), 0);
  }
  const auto r = Run(Capture(60, 70, "A") + Choose(kLettersTitle, kBand3) + "type THEIRS.FNT\nkey enter\nkey y\n" +
                     LeaveBar() + Choose(kLettersTitle, kBand3) + "type SUID.FNT\nkey enter\nkey y\n" + LeaveBar());
  EXPECT_EQ(r.exitCode, 255) << r.stderrText;
  const auto theirsCol = Convert({"palette", "X.CEL", "THEIRS.COL"});
  const auto suidCol = Convert({"palette", "X.CEL", "SUID.COL"});
  EXPECT_EQ(theirsCol.exitCode, 0) << theirsCol.stderrText;
  EXPECT_EQ(suidCol.exitCode, 0) << suidCol.stderrText;
  EXPECT_EQ(suidCol.stdoutText, "wrote SUID.COL\n");

  for (const char* name : {"THEIRS.FNT", "SUID.FNT"}) EXPECT_EQ(dir.Read(name).size(), 6200u) << name;
  for (const char* name : {"THEIRS.COL", "SUID.COL"}) EXPECT_EQ(dir.Read(name).size(), 768u) << name;
  for (const char* name : {"SUID.FNT", "SUID.COL"}) EXPECT_EQ(OwnedOf(dir.path() / name), (Owned{me, myGroup, 0775})) << name;
  if (!others) return;   // only root can give a file to another user
  const Owned kept = root ? Owned{kNobody, kNobody, 0664} : Owned{kNobody, kNobody, 0644};
  for (const char* name : {"THEIRS.FNT", "THEIRS.COL"}) EXPECT_EQ(OwnedOf(dir.path() / name), kept) << name;
  EXPECT_EQ(theirsCol.stdoutText,
            root ? "wrote THEIRS.COL\n"
                 : "wrote THEIRS.COL; its group root could not be kept: now nogroup, whose permissions are those of others\n");
}

// ---- SAVE that cannot be done ------------------------------------------------------------

// A small tmpfs where the machine lets us mount one; unmounted when done.
class SmallDisk {
 public:
  explicit SmallDisk(const fs::path& at, const char* options = "size=64k,mode=0777") : at_(at) {
    fs::create_directory(at);
    mounted_ = geteuid() == 0 && ::mount("tmpfs", at.c_str(), "tmpfs", 0, options) == 0;
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  bool mounted() const { return mounted_; }
  // Fills the disk until less than one page is left.
  void Fill() const {
    const int fd = ::open((at_ / "FILLER").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const std::string page(4096, 'f');
    off_t size = 0;
    for (ssize_t n; (n = ::write(fd, page.data(), page.size())) > 0;) size += n;
    ASSERT_EQ(::ftruncate(fd, size / 4096 * 4096), 0);
    ::close(fd);
  }
  // Uses up the disk's inodes with empty files.
  void FillInodes() const {
    for (int i = 0;; ++i) {
      const int fd = ::open((at_ / ("I" + std::to_string(i))).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
      if (fd < 0) break;
      ::close(fd);
    }
  }

 private:
  fs::path at_;
  bool mounted_ = false;
};

int Pattern(int c, int i, int j) { return (c * 7 + i * 13 + j * 3) % 255 + 1; }

// Start-up, a glyph store full of a pattern, then two SAVEs, each followed by a look at the
// display: the first under `name` (answered Y to the replace question), with the disk
// failing after `writable` bytes when that is not negative; the second as GOOD.FNT.
int SaveTwice(const ScratchDir& dir, const std::string& name, long long writable) {
  if (::chdir(dir.path().c_str()) != 0) return 120;
  std::vector<ScriptHost::Step> steps;
  std::string error;
  if (!ScriptHost::ParseScript("type " + name + "\nkey enter\nkey y\nshot failed\ntype GOOD.FNT\nkey enter\nshot good\n",
                               steps, error)) {
    return 121;
  }
  ScriptHost::Options options;
  options.shotsDir = dir.out().string();
  options.logPath = (dir.out() / "log.txt").string();
  const auto outcome = ScriptHost::Run(steps, options, [writable] {
    Runica5::StartUp();
    for (int c = 32; c <= 93; ++c)
      for (int i = 0; i < 32; ++i)
        for (int j = 0; j < 32; ++j) Runica5::Cell(static_cast<char>(c))[i][j] = static_cast<std::uint8_t>(Pattern(c, i, j));
    std::int16_t mx = 0, my = 0;
    Platform::Dos::InjectWriteFailureAfter(writable);
    Runica5::Save_the_font();
    Platform::Dos::InjectWriteFailureAfter(-1);
    Moose::GetStats(mx, my);
    Runica5::Save_the_font();
    Moose::GetStats(mx, my);
  });
  return outcome.exitCode;
}

TEST_P(AsUser, ASaveThatCannotBeDoneSaysSoKeepsTheOldFileAndLosesNoGlyph) {
  enum class Prep { ReadOnlyFile, ReadOnlyFolder, FullDisk, NoInodes };
  struct Case {
    const char* what;
    Prep prep;
    const char* reason;
  } const cases[] = {{"read-only file", Prep::ReadOnlyFile, "ACCESS DENIED"},
                     {"read-only folder", Prep::ReadOnlyFolder, "ACCESS DENIED"},
                     {"full disk", Prep::FullDisk, "DISK FULL"},
                     {"disk out of inodes", Prep::NoInodes, "DISK FULL"}};
  const Bytes old(6200, 'o');
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir scratch{ScratchParent()};
    scratch.AddDemoFiles();
    OpenToAll(scratch);
    // The old font lies in FONTS/, which is read-only, on a small disk, or neither.
    const fs::path fonts = scratch.path() / "FONTS";
    SmallDisk disk(fonts, c.prep == Prep::NoInodes ? "size=1m,nr_inodes=16,mode=0777" : "size=64k,mode=0777");
    if (c.prep == Prep::NoInodes && !disk.mounted()) continue;   // only a disk of its own runs out
    fs::permissions(fonts, fs::perms::all);
    scratch.Write("FONTS/FONT.FNT", old);
    long long writable = -1;
    if (c.prep == Prep::ReadOnlyFile) MakeReadOnly(fonts / "FONT.FNT");
    if (c.prep == Prep::ReadOnlyFolder) MakeReadOnly(fonts);
    if (c.prep == Prep::NoInodes) disk.FillInodes();
    if (c.prep == Prep::FullDisk) {
      if (disk.mounted()) {
        disk.Fill();
      } else {
        writable = 1000;   // the machine will not mount a small disk: the layer fails the writes
      }
    }
    std::set<std::string> before;
    for (const auto& e : fs::directory_iterator(fonts)) before.insert(e.path().filename().string());

    EXPECT_EQ(InChild(GetParam(), [&] { return SaveTwice(scratch, "FONTS/FONT.FNT", writable); }), 0);

    Canvas failed(scratch.Read("SMALL.FON"));
    failed.Letter(5, 2, "WHAT WOULD YOU LIKE TO CALL THE FONT :");
    failed.Letter(236, 2, "FONTS/FONT.FNT");
    failed.Letter(5, 20, "FILE EXISTS. REPLACE? (Y/N)");
    failed.Letter(5, 100, "FILE NOT WRITTEN");
    failed.Letter(5, 110, c.reason);
    ExpectRows(ReadVgaShot(scratch, "failed"), failed);
    Canvas good(scratch.Read("SMALL.FON"));
    good.Letter(5, 2, "WHAT WOULD YOU LIKE TO CALL THE FONT :");
    good.Letter(236, 2, "GOOD.FNT");
    good.Letter(5, 100, "FILE HAS BEEN WRITTEN TO DISK");
    ExpectRows(ReadVgaShot(scratch, "good"), good);

    // The old file as it was, nothing left beside it; the glyphs all in the next SAVE.
    EXPECT_EQ(scratch.Read("FONTS/FONT.FNT"), old);
    std::set<std::string> after;
    for (const auto& e : fs::directory_iterator(fonts)) after.insert(e.path().filename().string());
    EXPECT_EQ(after, before);
    const Bytes saved = scratch.Read("GOOD.FNT");
    ASSERT_EQ(saved.size(), 6200u);
    for (int ch = 32; ch <= 93; ++ch)
      for (int i = 1; i <= 10; ++i)
        for (int j = 1; j <= 10; ++j)
          ASSERT_EQ(saved[static_cast<std::size_t>(((ch - 32) * 10 + (i - 1)) * 10 + (j - 1))], Pattern(ch, i - 1, j - 1));
    const std::vector<std::string> sounds = {"tone 200", "delay 200", "silence", "delay 1500"};
    std::vector<std::string> log;
    std::istringstream in(ReadText(scratch.out() / "log.txt"));
    for (std::string line; std::getline(in, line);) log.push_back(line);
    std::vector<std::string> want = {"mode 19"};
    for (int k = 0; k < 2; ++k) want.insert(want.end(), sounds.begin(), sounds.end());
    want.push_back("exit 0");
    EXPECT_EQ(log, want);
  }
}

INSTANTIATE_TEST_SUITE_P(HostileFs, AsUser, ::testing::Values(User::Root, User::Normal), UserName);

}  // namespace
