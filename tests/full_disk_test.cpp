// SPDX-License-Identifier: MIT
// tests/full_disk_test.cpp — a disk that cannot take the output never reports success: every
// output of runica-convert, and runica-script's shots and log, onto a disk that is full (a
// tmpfs of its own, as root) or onto any disk past the file-size limit (a limit of 0 bytes,
// SIGXFSZ ignored, so that each write fails with EFBIG) end with one line and exit 2, print
// no "wrote", and leave the disk as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "scripts/app_fixtures.h"
#include "support/convert_run.h"
#include "support/script_run.h"

namespace {

namespace fs = std::filesystem;
using AppFixtures::Bytes;
using TestSupport::FolderSnapshot;
using TestSupport::ReadText;
using TestSupport::ScratchDir;

// Runs COMMAND with DISK holding a copy of BEFORE: a tmpfs filled to its last page (in a
// mount namespace of its own, so that the mount ends with the run), or a plain folder under
// a file-size limit of 0. The command's output streams are taken through pipes by processes
// outside the limit; afterwards the disk, its filler gone, is copied to AFTER.
constexpr const char* kOnTheDisk = R"(
set -u
mode=$1 disk=$2 before=$3 after=$4 out=$5
shift 5
if [ "$mode" = tmpfs ]; then
  mount -t tmpfs -o size=256k runica-full "$disk" || exit 99
fi
cp -a "$before/." "$disk/" || exit 98
limit=unlimited
if [ "$mode" = tmpfs ]; then
  dd if=/dev/zero of="$disk/.filler" bs=4096 2>/dev/null
else
  limit=0
fi
{ ( trap '' XFSZ; ulimit -f "$limit"; exec "$@" ) 2>&1 1>&3 | cat > "$out/stderr.txt"
  echo "${PIPESTATUS[0]}" > "$out/rc"; } 3>&1 | cat > "$out/stdout.txt"
rm -f "$disk/.filler"
cp -a "$disk/." "$after/" || exit 97
)";

struct Disk {
  std::string mode;
  std::string reason;  // what the one line says of the failed write
};

struct DiskRun {
  int exitCode = -1;
  std::string out, err;
  std::map<std::string, std::string> before, after;
};

DiskRun OnFullDisk(const ScratchDir& dir, const Disk& disk, const std::vector<std::string>& command) {
  const fs::path before = dir.out() / "before", after = dir.out() / "after";
  fs::remove_all(after);
  fs::create_directories(after);
  fs::create_directories(dir.path() / "disk");
  std::vector<std::string> args;
  if (disk.mode == "tmpfs") args = {"unshare", "-m"};
  args.insert(args.end(), {"bash", "-c", kOnTheDisk, "bash", disk.mode, (dir.path() / "disk").string(),
                           before.string(), after.string(), dir.out().string()});
  args.insert(args.end(), command.begin(), command.end());
  const auto ran = TestSupport::RunProgram(dir.path(), dir.out(), args);
  DiskRun r;
  EXPECT_EQ(ran.exitCode, 0) << "the disk could not be set up: " << ran.stderrText;
  r.exitCode = std::stoi("0" + ReadText(dir.out() / "rc"));
  r.out = ReadText(dir.out() / "stdout.txt");
  r.err = ReadText(dir.out() / "stderr.txt");
  r.before = FolderSnapshot(before);
  r.after = FolderSnapshot(after);
  fs::remove_all(dir.path() / "disk");
  return r;
}

std::vector<Disk> Disks() {
  std::vector<Disk> disks = {{"fsize", "File too large"}};
  // Mounting takes root, which CI has; elsewhere the file-size limit stands in for it.
  if (::geteuid() == 0) disks.push_back({"tmpfs", "No space left on device"});
  return disks;
}

// A font saved at 10x10, a CEL, a PNG, a script that takes a shot and one that fills a log.
void Prepare(const ScratchDir& dir) {
  dir.AddDemoFiles();
  // Every glyph colour 50 with one pixel of colour 15 in its middle: ink on a background.
  AppFixtures::Bytes font = Bytes(62 * 10 * 10, 50);
  for (std::size_t glyph = 0; glyph < 62; ++glyph) font[glyph * 100 + 55] = 15;
  dir.Write("FONT", font);
  dir.Write("X.CEL", AppFixtures::GradientCel());
  const auto png = TestSupport::RunConvert(dir, {"view", "X.CEL", "pic.png"});
  ASSERT_EQ(png.exitCode, 0) << png.err;
  std::string logged = "idle 1\n";
  // More than a page of log, so that it does not fit where the emptied old log was.
  for (int i = 0; i < 150; ++i) logged += AppFixtures::Capture(100, 80, "A");
  dir.Write("shot.script", std::string("idle 1\nshot screen\n"));
  dir.Write("log.script", logged);
  // What the disk holds before: older outputs of the same names.
  const fs::path before = dir.out() / "before";
  fs::create_directories(before);
  for (const char* name : {"OLD.png", "V.png", "OLD.fnt", "OLD_0.png", "S.png", "OLD.bdf", "P.CEL", "P.COL",
                           "screen.png", "screen.vga", "log.txt"}) {
    std::ofstream(before / name) << "the old " << name << "\n";
  }
}

TEST(FullDisk, NoOutputReportsSuccessAndTheOldFilesStayAsTheyWere) {
  const std::string convert = RUNICA_CONVERT_EXE, script = RUNICA_SCRIPT_EXE;
  struct Case {
    std::vector<std::string> command;
    std::string named;        // the file the one line names
    std::string gone;         // a file the failure removes: a log is whole or not there
  } const cases[] = {
      {{convert, "font", "FONT", "--size", "10x10", "disk/OLD.png"}, "disk/OLD.png", ""},
      {{convert, "view", "X.CEL", "disk/V.png"}, "disk/V.png", ""},
      {{convert, "font", "FONT", "--size", "10x10", "disk/OLD.fnt"}, "disk/OLD", ""},
      {{convert, "sample", "FONT", "--size", "10x10", "--text", "HI", "disk/S.png"}, "disk/S.png", ""},
      {{convert, "font", "FONT", "--size", "10x10", "disk/OLD.bdf"}, "disk/OLD.bdf", ""},
      {{convert, "picture", "pic.png", "disk/P.CEL", "--palette", "disk/P.COL"}, "disk/P.C", ""},
      {{script, "shot.script", "--shots", "disk"}, "disk/screen.", ""},
      {{script, "log.script", "--log", "disk/log.txt"}, "disk/log.txt", "log.txt"},
  };
  for (const Disk& disk : Disks()) {
    ScratchDir dir;
    Prepare(dir);
    for (const auto& c : cases) {
      SCOPED_TRACE(disk.mode + ": " + c.command[1] + " " + c.command.back());
      const DiskRun r = OnFullDisk(dir, disk, c.command);
      EXPECT_EQ(r.exitCode, 2) << r.err;
      EXPECT_EQ(r.out.find("wrote"), std::string::npos) << r.out;
      EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "not one line: " << r.err;
      EXPECT_EQ(r.err.rfind(fs::path(c.command[0]).filename().string() + ": " + c.named, 0), 0u) << r.err;
      EXPECT_NE(r.err.find(disk.reason), std::string::npos) << r.err;
      auto expected = r.before;
      if (!c.gone.empty()) expected.erase(c.gone);
      EXPECT_EQ(r.after, expected);
    }
  }
}

}  // namespace
