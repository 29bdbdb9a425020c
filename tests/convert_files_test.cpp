// SPDX-License-Identifier: MIT
// tests/convert_files_test.cpp — runica-convert never loses the user's files: an output that
// is one of the command's inputs (by any name) is refused, inputs are read only as regular
// files within the size their format fixes, and a replaced output keeps what the user had.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "convert/base/convert_files.h"
#include "convert/command_line.h"
#include "convert/font_export.h"
#include "convert/grab_command.h"
#include "platform/core/safe_files.h"
#include "scripts/font_sheet.h"
#include "scripts/app_fixtures.h"
#include "support/convert_run.h"
#include "support/script_run.h"

namespace {

namespace fs = std::filesystem;
using AppFixtures::Bytes;
using TestSupport::ConvertRun;
using TestSupport::ExpectOneLineRefusal;
using TestSupport::FolderSnapshot;
using TestSupport::RunConvert;
using TestSupport::ScratchDir;

using TestSupport::ReadText;

mode_t ModeOf(const fs::path& p) {
  struct stat info {};
  ::stat(p.c_str(), &info);
  return info.st_mode & 07777;
}

// The folder of the cases: a CEL, a PNG made from it, a palette, a font file and a file
// posing as a palette under a PNG's name; links to the CEL; a FIFO without writer; a
// folder; a sparse file of 3 GB.
void Prepare(const ScratchDir& dir) {
  dir.Write("X.CEL", AppFixtures::GradientCel());
  dir.Write("Q.COL", Bytes(768, 9));
  dir.Write("FONT", Bytes(62 * 8 * 8, 1));
  dir.Write("FONT.bdf", Bytes(62 * 8 * 8, 1));
  dir.Write("PAL.png", Bytes(768, 3));
  dir.Write("Q.bdf", Bytes(768, 4));
  fs::create_symlink("Q.h", dir.path() / "LINK.COL");
  dir.Write("Q.h", Bytes(768, 5));
  fs::create_directory(dir.path() / "sub");
  fs::create_symlink("X.CEL", dir.path() / "LINK.CEL");
  fs::create_hard_link(dir.path() / "X.CEL", dir.path() / "HARD.CEL");
  ASSERT_EQ(::mkfifo((dir.path() / "fifo").c_str(), 0644), 0);
  std::ofstream(dir.path() / "BIG", std::ios::binary).close();
  fs::resize_file(dir.path() / "BIG", 3ull << 30);
  // Outputs that are one file: by a symbolic link, by hard links.
  dir.Write("OUT.CEL", std::string("old"));
  fs::create_symlink("OUT.CEL", dir.path() / "SOFT.COL");
  fs::create_hard_link(dir.path() / "OUT.CEL", dir.path() / "HARD.COL");
  dir.Write("F.fnt", std::string("old"));
  fs::create_hard_link(dir.path() / "F.fnt", dir.path() / "F_0.png");
  // A BMFont's atlas that is an input: by a link to the font file, a hard link to the
  // palette, a link to the sheet.
  fs::create_symlink("FONT", dir.path() / "A_0.png");
  fs::create_hard_link(dir.path() / "Q.COL", dir.path() / "B_0.png");
  fs::create_symlink("P.png", dir.path() / "C_0.png");
}

TEST(ConvertFiles, AnOutputThatIsAnInputOrAnInputOfTheWrongKindOrSizeIsRefusedAndNothingIsTouched) {
  struct Case {
    std::vector<std::string> args;
    std::string says;
  } const cases[] = {
      // the output is an input, by the same name, another spelling, a link or a hard link
      {{"palette", "X.CEL", "X.CEL"}, "X.CEL: also an input of this command"},
      {{"view", "X.CEL", "X.CEL"}, "X.CEL: also an input"},
      {{"picture", "P.png", "P.png"}, "P.png: also an input"},
      {{"picture", "P.png", "O.CEL", "--palette", "P.png"}, "P.png: also an input"},
      {{"view", "X.CEL", "Q.COL", "--palette", "Q.COL"}, "Q.COL: also an input"},
      {{"palette", "X.CEL", "sub/../X.CEL"}, "sub/../X.CEL: also an input"},
      {{"palette", "X.CEL", "LINK.CEL"}, "LINK.CEL: also an input"},
      {{"palette", "LINK.CEL", "./X.CEL"}, "./X.CEL: also an input"},
      {{"palette", "X.CEL", "HARD.CEL"}, "HARD.CEL: also an input"},
      {{"font", "FONT.bdf", "--size", "8x8", "FONT.bdf"}, "FONT.bdf: also an input"},
      {{"font", "FONT", "--size", "8x8", "PAL.png", "--palette", "PAL.png"}, "PAL.png: also an input"},
      // a palette the format does not read is still an input
      {{"font", "FONT", "--size", "8x8", "Q.bdf", "--palette", "Q.bdf"}, "Q.bdf: also an input"},
      {{"font", "FONT", "--size", "8x8", "Q.h", "--palette", "LINK.COL"}, "Q.h: also an input"},
      {{"grab", "P.png", "--cell", "8x8", "P.png", "--background", "#FFFFFF"}, "P.png: also an input"},
      {{"grab", "X.CEL", "--cell", "8x8", "X.CEL"}, "X.CEL: also an input"},
      {{"font", "FONT", "--size", "8x8", "A.fnt"}, "A_0.png: the atlas would overwrite an input file"},
      {{"font", "FONT", "--size", "8x8", "B.fnt", "--palette", "Q.COL"}, "B_0.png: the atlas would overwrite an input"},
      {{"grab", "P.png", "--cell", "8x8", "C.fnt", "--background", "#FFFFFF"}, "C_0.png: the atlas would overwrite"},
      // inputs that are no regular file: refused before anything is read or waited for
      {{"palette", "/dev/zero", "OUT.COL"}, "/dev/zero: a character device, not a regular file"},
      {{"font", "/dev/zero", "--size", "8x8", "out.bdf"}, "/dev/zero: a character device"},
      {{"view", "X.CEL", "out.png", "--palette", "/dev/zero"}, "/dev/zero: a character device"},
      {{"picture", "/dev/zero", "OUT.CEL"}, "/dev/zero: a character device"},
      {{"palette", "fifo", "OUT.COL"}, "fifo: a FIFO, not a regular file"},
      {{"font", "fifo", "--size", "8x8", "out.bdf"}, "fifo: a FIFO"},
      {{"picture", "fifo", "OUT.CEL"}, "fifo: a FIFO"},
      {{"font", "sub", "--size", "8x8", "out.bdf"}, "sub: Is a directory"},
      // a file far larger than its format allows: refused by its size, unread
      {{"font", "BIG", "--size", "8x8", "out.bdf"}, "BIG: 3221225472 bytes, which is not 62 glyphs"},
      {{"palette", "BIG", "OUT.COL"}, "BIG: not a full-screen CEL (3221225472 bytes"},
      {{"view", "X.CEL", "out.png", "--palette", "BIG"}, "BIG: not a palette file (3221225472 bytes"},
      {{"picture", "BIG", "OUT.CEL"}, "BIG: too large (3221225472 bytes"},
      // two outputs that are one file, by name, link or hard link
      {{"picture", "P.png", "OUT.CEL", "--palette", "OUT.CEL"}, "cannot go to the same file OUT.CEL"},
      {{"picture", "P.png", "OUT.CEL", "--palette", "SOFT.COL"}, "cannot go to the same file OUT.CEL"},
      {{"picture", "P.png", "OUT.CEL", "--palette", "HARD.COL"}, "cannot go to the same file OUT.CEL"},
      {{"font", "FONT", "--size", "8x8", "F.fnt"}, "F_0.png: named twice among the outputs"},
      // outputs that are not regular files
      {{"palette", "X.CEL", "fifo"}, "fifo: a FIFO, not a regular file: not replaced"},
      {{"palette", "X.CEL", "/dev/null"}, "/dev/null: a character device"},
  };
  for (const auto& c : cases) {
    std::string line;
    for (const auto& a : c.args) line += " " + a;
    SCOPED_TRACE("runica-convert" + line);
    ScratchDir dir;
    Prepare(dir);
    const ConvertRun png = RunConvert(dir, {"view", "X.CEL", "P.png"});
    ASSERT_EQ(png.exitCode, 0) << png.err;
    const auto before = FolderSnapshot(dir.path());
    ExpectOneLineRefusal(RunConvert(dir, c.args), c.says);
    EXPECT_EQ(FolderSnapshot(dir.path()), before);
  }
  // None of them took memory for what the file claims: 3 GB, /dev/zero.
  struct rusage usage {};
  ASSERT_EQ(::getrusage(RUSAGE_CHILDREN, &usage), 0);
  EXPECT_LT(usage.ru_maxrss, 256 * 1024) << "kilobytes at the peak of one run";
}

TEST(ConvertFiles, AReplacedOutputKeepsItsPermissionsALinkIsFollowedAndAReadOnlyFileIsKept) {
  // Each output format has its own way of being written: bytes, a PNG through its library.
  const std::vector<std::vector<std::string>> commands = {
      {"palette", "X.CEL", "OUT"},
      {"view", "X.CEL", "OUT"},
      {"font", "FONT", "--size", "8x8", "OUT"},
  };
  const std::vector<std::string> names = {"OUT.COL", "OUT.png", "OUT.psf"};
  for (std::size_t k = 0; k < commands.size(); ++k) {
    auto command = [&](const std::string& out) {
      std::vector<std::string> args = commands[k];
      for (auto& a : args) {
        if (a == "OUT") a = out;
      }
      return args;
    };
    const std::string& out = names[k];
    SCOPED_TRACE(out);
    ScratchDir dir;
    Prepare(dir);
    const fs::path p = dir.path() / out;

    // A new file: 0666 less the umask (022 while the test runs).
    const mode_t mask = ::umask(022);
    ConvertRun r = RunConvert(dir, command(out));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ModeOf(p), 0644u);
    const std::string written = ReadText(p);

    // A private file stays private.
    dir.Write(out, std::string("old"));
    fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write);
    r = RunConvert(dir, command(out));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ModeOf(p), 0600u);
    EXPECT_EQ(ReadText(p), written);

    // A read-only file is refused, as SAVE refuses one.
    dir.Write(out, std::string("old"));
    fs::permissions(p, fs::perms::owner_read | fs::perms::group_read);
    ExpectOneLineRefusal(RunConvert(dir, command(out)), out + ": a read-only file: not replaced");
    EXPECT_EQ(ReadText(p), "old");
    EXPECT_EQ(ModeOf(p), 0440u);

    // Through a link the file it leads to is replaced and the link kept; a dangling link
    // makes the file it names.
    fs::create_directory(dir.path() / "real");
    dir.Write("real/" + out, std::string("old"));
    fs::create_symlink("real/" + out, dir.path() / ("link-" + out));
    fs::create_symlink("real/new-" + out, dir.path() / ("dangling-" + out));
    for (const std::string via : {"link-", "dangling-"}) {
      r = RunConvert(dir, command(via + out));
      ASSERT_EQ(r.exitCode, 0) << r.err;
      EXPECT_TRUE(fs::is_symlink(dir.path() / (via + out)));
    }
    EXPECT_EQ(ReadText(dir.path() / "real" / out), written);
    EXPECT_EQ(ReadText(dir.path() / "real" / ("new-" + out)), written);

    // The longest name the file system takes works; a path past its limit is one line.
    const std::string longest = std::string(255 - out.size(), 'n') + out;
    r = RunConvert(dir, command(longest));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadText(dir.path() / longest), written);
    std::string deep;
    while (deep.size() < 5000) deep += "d/";
    ExpectOneLineRefusal(RunConvert(dir, command(deep + out)), "File name too long");
    ::umask(mask);

    // Nothing else was left in the folders.
    std::vector<std::string> hidden;
    for (const auto& e : fs::recursive_directory_iterator(dir.path())) {
      if (e.path().filename().string().front() == '.') hidden.push_back(e.path().string());
    }
    EXPECT_TRUE(hidden.empty()) << hidden.front();
  }
}

// A temporary a killed run left is removed by the next run into the folder; a live run's
// (locked) and the user's own hidden files that only look alike stay.
TEST(ConvertFiles, ARunRemovesTheTemporariesOfAKilledRunAndNothingElse) {
  ScratchDir dir;
  dir.Write("X.CEL", AppFixtures::GradientCel());
  const std::string stale = Platform::SafeFiles::TemporaryName("convert");
  const std::string live = Platform::SafeFiles::TemporaryName("convert");
  const std::string saves = Platform::SafeFiles::TemporaryName("save");
  for (const std::string& name : {stale, live, saves, std::string(".runica-convert-XYZ123")}) dir.Write(name, std::string("x"));
  const int held = ::open((dir.path() / live).c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  const ConvertRun r = RunConvert(dir, {"palette", "X.CEL", "X.COL"});
  ::close(held);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_FALSE(dir.Has(stale));
  for (const std::string& name : {live, saves, std::string(".runica-convert-XYZ123")}) EXPECT_TRUE(dir.Has(name)) << name;
}

// Runs picture onto one pair of outputs from eight pictures at once, ten times over: each
// time every run succeeds, and the CEL and the palette left are of one run (a CEL holds its
// palette in its header).
TEST(ConvertFiles, RunsOntoTheSamePairAtOnceLeaveThePairOfOneRun) {
  ScratchDir dir;
  constexpr int kRuns = 8;
  dir.Write("X.CEL", AppFixtures::GradientCel());
  for (int k = 0; k < kRuns; ++k) {
    Bytes palette(768);
    for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<std::uint8_t>((i * 5 + k * 11) % 64);
    dir.Write("P" + std::to_string(k) + ".COL", palette);
    const std::string png = "P" + std::to_string(k) + ".png";
    ASSERT_EQ(RunConvert(dir, {"view", "X.CEL", png, "--palette", "P" + std::to_string(k) + ".COL"}).exitCode, 0);
  }
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::vector<pid_t> runs;
    for (int k = 0; k < kRuns; ++k) {
      const std::string png = "P" + std::to_string(k) + ".png";
      const pid_t pid = fork();
      if (pid == 0) {
        if (chdir(dir.path().c_str()) != 0 || !freopen("/dev/null", "w", stdout)) _exit(120);
        execl(RUNICA_CONVERT_EXE, RUNICA_CONVERT_EXE, "picture", png.c_str(), "PAIR.CEL", "--palette", "PAIR.COL",
              static_cast<char*>(nullptr));
        _exit(122);
      }
      runs.push_back(pid);
    }
    for (const pid_t pid : runs) {
      int status = 0;
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const Bytes cel = dir.Read("PAIR.CEL");
    ASSERT_EQ(cel.size(), 64800u);
    EXPECT_EQ(Bytes(cel.begin() + 32, cel.begin() + 800), dir.Read("PAIR.COL")) << "a CEL of one run, the palette of another";
  }
}

// The web page runs one command after another in one process: what one command read is
// an input of that command only, so that the next may write it (a font exported, then made
// again from its sheet).
TEST(ConvertFiles, AnInputOfOneCommandIsNoInputOfTheNext) {
  ScratchDir dir;
  dir.Write("SHEET.CEL", FontSheet::Cel());
  dir.Write("FONT.FNT", Bytes(62 * FontSheet::kWidth * FontSheet::kHeight, 1));
  const std::string font = (dir.path() / "FONT.FNT").string();
  const auto run = [&](std::vector<std::string> words) {
    const Convert::Command command = Convert::ParseCommandLine(words);
    if (const auto* grab = std::get_if<Convert::GrabCommand>(&command)) return Convert::RunGrab(*grab);
    return Convert::ExportFont(std::get<Convert::FontExportOptions>(command));
  };
  std::vector<std::string> grab = {"grab", (dir.path() / "SHEET.CEL").string(), font};
  for (const std::string& a : FontSheet::GrabArguments()) grab.push_back(a);

  Convert::BeginCommand();
  run({"font", font, "--size", FontSheet::kCell, (dir.path() / "A.bdf").string()});
  // Within the command that read it, the font stays an input.
  EXPECT_THROW(run(grab), Convert::Error);
  EXPECT_EQ(dir.Read("FONT.FNT"), Bytes(62 * FontSheet::kWidth * FontSheet::kHeight, 1));
  Convert::BeginCommand();
  run(grab);
  EXPECT_EQ(dir.Read("FONT.FNT"), FontSheet::Font());
}

}  // namespace
