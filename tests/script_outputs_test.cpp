// SPDX-License-Identifier: MIT
// tests/script_outputs_test.cpp — runica-script's log and shots never write over one of its
// inputs, by whatever name or link, and one that cannot be written ends the run with one line
// and exit 2, leaving no part of itself behind.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "scripts/app_fixtures.h"
#include "support/convert_run.h"
#include "support/script_run.h"

namespace {

namespace fs = std::filesystem;
using TestSupport::FolderSnapshot;
using TestSupport::RunProgram;
using TestSupport::ScratchDir;

TEST(ScriptOutputs, ALogOrShotThatIsAnInputOrCannotBeWrittenEndsTheRunInOneLine) {
  struct Case {
    std::vector<std::string> args;  // after SCRIPT, which is s.script: `shot a`
    std::string says;
  } const cases[] = {
      // an input, by any name
      {{"--log", "s.script"}, "s.script: also an input of this run: not written"},
      {{"--log", "./link.script"}, "./link.script: also an input of this run: not written"},
      {{"--log", "hard.script"}, "hard.script: also an input of this run: not written"},
      {{"--log", "FONT", "--font", "FONT", "--size", "2x2"}, "FONT: also an input of this run: not written"},
      {{"--shots", "shots"}, "shots/a.png: also an input of this run: not replaced"},
      {{"--shots", "linked"}, "linked/a.png: also an input of this run: not replaced"},
      // no place to write
      {{"--log", "/dev/full"}, "/dev/full: No space left on device"},
      {{"--log", "nowhere/log.txt"}, "nowhere/log.txt: No such file or directory"},
      {{"--log", "folder"}, "folder: Is a directory"},
      {{"--log", "readerless"}, "readerless: a FIFO without a reader"},
      {{"--shots", "nowhere"}, "nowhere/a.png: No such file or directory"},
      {{"--shots", "taken"}, "taken/a.png: Is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[1]);
    ScratchDir dir;
    dir.AddDemoFiles();
    const fs::path out = dir.out();
    dir.Write("FONT", AppFixtures::Bytes(62 * 2 * 2, 50));
    dir.Write("s.script", std::string("idle 1\nshot a\n"));
    fs::create_symlink("s.script", dir.path() / "link.script");
    fs::create_hard_link(dir.path() / "s.script", dir.path() / "hard.script");
    fs::create_directories(dir.path() / "shots");
    fs::create_hard_link(dir.path() / "s.script", dir.path() / "shots" / "a.png");
    fs::create_directories(dir.path() / "linked");
    fs::create_symlink("../s.script", dir.path() / "linked" / "a.png");
    fs::create_directories(dir.path() / "folder");
    fs::create_directories(dir.path() / "taken" / "a.png");
    ASSERT_EQ(::mkfifo((dir.path() / "readerless").c_str(), 0600), 0);
    const auto before = FolderSnapshot(dir.path());

    std::vector<std::string> args = {"timeout", "20", RUNICA_SCRIPT_EXE, "s.script"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // Shots go beside the log and the output streams unless the case says where.
    if (std::find(c.args.begin(), c.args.end(), "--shots") == c.args.end()) args.insert(args.end(), {"--shots", out});
    const auto r = RunProgram(dir.path(), out, args);
    EXPECT_EQ(r.exitCode, 2) << r.stderrText;
    EXPECT_EQ(r.stderrText, "runica-script: " + c.says + "\n");
    EXPECT_EQ(r.stdoutText, "");
    // Nothing written or left: no shot, no temporary file, no log, the inputs as they were.
    EXPECT_EQ(FolderSnapshot(dir.path()), before);
  }
}

// QUIT's sign-off goes to standard output; where it cannot be written, that is no success.
TEST(ScriptOutputs, ASignOffThatCannotBeWrittenIsExit2) {
  ScratchDir dir;
  dir.AddDemoFiles();
  dir.Write("quit.script", "idle 1\n" + AppFixtures::Choose(AppFixtures::kOtherTitle, AppFixtures::kBand2));
  const auto r = RunProgram(dir.path(), dir.out(), {"sh", "-c", "exec \"$0\" quit.script > /dev/full", RUNICA_SCRIPT_EXE});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.stderrText, "runica-script: standard output: cannot be written\n");
}

// A shot's picture is its dump through the colour table, pixel for pixel; taken again under
// the same name, both files are replaced.
TEST(ScriptOutputs, AShotsPictureIsItsDumpThroughTheColourTable) {
  ScratchDir dir;
  const auto r = TestSupport::RunScript(dir, "idle 1\nshot a\n" + AppFixtures::LoadCel(2) + "idle 1\nshot a\n");
  ASSERT_EQ(r.exitCode, 255) << r.stderrText;
  const TestSupport::VgaShot dump = TestSupport::ReadVgaShot(dir, "a");
  ASSERT_EQ(dump.pixels.size(), 64000u);
  EXPECT_NE(std::count(dump.pixels.begin(), dump.pixels.end(), 0), 64000) << "the second shot, of SAMPLE.CEL";
  std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> loaded(IMG_Load((dir.out() / "a.png").c_str()),
                                                               SDL_FreeSurface);
  ASSERT_TRUE(loaded) << IMG_GetError();
  std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> rgb(
      SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGB888, 0), SDL_FreeSurface);
  ASSERT_EQ(rgb->w, 320);
  ASSERT_EQ(rgb->h, 200);
  const auto widen = [](std::uint8_t v) { return static_cast<std::uint32_t>((v << 2) | (v >> 4)); };
  for (int y = 0; y < 200; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(rgb->pixels) +
                                                            static_cast<std::ptrdiff_t>(y) * rgb->pitch);
    for (int x = 0; x < 320; ++x) {
      const std::size_t at = std::size_t{dump.at(x, y)} * 3;
      const std::uint32_t want =
          widen(dump.palette[at]) << 16 | widen(dump.palette[at + 1]) << 8 | widen(dump.palette[at + 2]);
      ASSERT_EQ(row[x] & 0xFFFFFFu, want) << x << "," << y;
    }
  }
}

}  // namespace
