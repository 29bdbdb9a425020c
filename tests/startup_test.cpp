// SPDX-License-Identifier: MIT
// Start-up: the first screen of the capture loop, and the ways start-up ends the program.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/lettering.h"
#include "app/runica5.h"
#include "platform/core/display.h"
#include "platform/core/machine.h"
#include "platform/core/runtime.h"
#include "scripts/app_fixtures.h"
#include "support/script_run.h"
#include "vga/vidro2.h"

namespace {

using namespace AppFixtures;
using TestSupport::ReadVgaShot;
using TestSupport::RunScript;
using TestSupport::ScratchDir;

// The Startup tests run runica-script as a separate process in a fresh scratch folder and judge it
// by its exit code, standard error, log and raw screen shots. A Canvas draws the expected picture
// from the same SMALL.FON the program was given, so no stored image is needed. A script that runs
// out ends the program with 255, which therefore counts as a normal start here. The lettering test
// instead runs the drawing code inside the test process and copies the screen memory itself.
TEST(Startup, FirstPassDrawsTheBoxAt40_50WithTheReadoutBottomRight) {
  ScratchDir dir;
  const auto r = RunScript(dir, "idle 1\nshot first\n");
  EXPECT_EQ(r.exitCode, 255);
  EXPECT_NE(r.stderrText.find("script ended"), std::string::npos);
  ASSERT_FALSE(r.log.empty());
  EXPECT_EQ(r.log.front(), "mode 19");

  const Bytes font = dir.Read("SMALL.FON");
  Canvas want(font);
  want.Box(40, 50, 10, 10);  // outline (40, 50)-(51, 61), readout 10:10 at (280, 180)
  const auto shot = ReadVgaShot(dir, "first");
  ExpectRows(shot, want);
  EXPECT_EQ(shot.palette, dir.Read("PALLETTE.COL"));
}

TEST(Startup, WithoutAMouseTheBoxStaysAtTheTopLeft) {
  ScratchDir dir;
  const auto r = RunScript(dir, "idle 1\nshot a\nkey `\nidle 2\nshot b\n", {.noMouse = true});
  EXPECT_EQ(r.exitCode, 255);
  const Bytes font = dir.Read("SMALL.FON");
  // The first pass finds the box where it was last drawn (0, 0), so only a key redraws it.
  ExpectRows(ReadVgaShot(dir, "a"), Canvas(font));
  Canvas b(font);
  // One press of ` takes the box from 10 x 10 to 11 x 10, with its corner still at (0, 0).
  b.Box(0, 0, 11, 10);
  ExpectRows(ReadVgaShot(dir, "b"), b);
}

TEST(Startup, ReadOnlyDataFilesAreRead) {
  ScratchDir dir;
  dir.AddDemoFiles();
  namespace fs = std::filesystem;
  for (const char* name : {"SMALL.FON", "PALLETTE.COL"}) {
    fs::permissions(dir.path() / name, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  }
  // The demo files are already in place. With demoFiles left on, RunScript would copy them again,
  // over the ones just made read-only.
  const auto r = RunScript(dir, "idle 1\n", {.demoFiles = false});
  EXPECT_EQ(r.exitCode, 255) << r.stderrText;
  EXPECT_TRUE(LogHas(r, "mode 19"));
}

struct StartCase {
  const char* what;
  const char* file;     // replaced by `size` bytes of the demo file, or removed when size < 0
  long size;
  // A negative value leaves --heap off the command line.
  long heap;
  int exitCode;
  bool graphics;        // mode 13h was reached
};

TEST(Startup, DataFileAndMemoryFailures) {
  // The sizes sit one byte either side of 1550 for the font and 768 for the palette: a short file
  // ends the run with 100, a long one is accepted. Font and heap failures come before the mode
  // change, palette failures after it, hence the last column.
  const StartCase cases[] = {
      {"menu font missing", "SMALL.FON", -1, -1, 2, false},
      {"menu font a byte short", "SMALL.FON", 1549, -1, 100, false},
      {"menu font a byte long", "SMALL.FON", 1551, -1, 255, true},
      {"palette a byte short", "PALLETTE.COL", 767, -1, 100, true},
      {"palette a byte long", "PALLETTE.COL", 769, -1, 255, true},
      {"heap too small for the glyph store", nullptr, 0, 100000, 203, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.AddDemoFiles();
    if (c.file != nullptr) {
      Bytes bytes = dir.Read(c.file);
      if (c.size < 0) {
        std::filesystem::remove(dir.path() / c.file);
      } else {
        // Cuts the demo file short, or pads it with bytes of 1 when the size is larger.
        bytes.resize(static_cast<std::size_t>(c.size), 1);
        dir.Write(c.file, bytes);
      }
    }
    const auto r = RunScript(dir, "idle 1\n", {.heap = c.heap, .demoFiles = false});
    EXPECT_EQ(r.exitCode, c.exitCode);
    EXPECT_EQ(LogHas(r, "mode 19"), c.graphics);
    ASSERT_FALSE(r.log.empty());
    EXPECT_EQ(r.log.back(), "exit " + std::to_string(c.exitCode));
    if (c.exitCode != 255) {
      EXPECT_NE(r.stderrText.find("Runtime error " + std::to_string(c.exitCode) + " at "), std::string::npos)
          << r.stderrText;
    }
  }
}

// --heap takes a whole decimal number of bytes in range and nothing else.
TEST(Startup, HeapSizesThatAreNotAWholeNumberInRangeAreRefused) {
  // Includes forms that a lenient parser such as strtol would take in part or whole ("12abc",
  // "+5", " 5"), the first value past the limit, and one too large for 64 bits.
  for (const char* heap : {"-400000", "12abc", "0x10", "655361", "+5", " 5", "", "99999999999999999999"}) {
    SCOPED_TRACE(std::string("--heap '") + heap + "'");
    ScratchDir dir;
    dir.Write("empty.script", std::string());
    // RunScript can't be used here: its heap option is a long, and a negative one is not passed
    // on.
    const auto r = TestSupport::RunProgram(dir.path(), dir.out(), {RUNICA_SCRIPT_EXE, "empty.script", "--heap", heap});
    EXPECT_EQ(r.exitCode, 2);
    // A missing font also exits with 2, and this folder has none, so the exact message is what
    // proves the refusal.
    EXPECT_EQ(r.stderrText, std::string("runica-script: --heap takes a whole number of bytes from 0 to 655360, not '") +
                                heap + "'\n");
  }
  ScratchDir dir;
  dir.AddDemoFiles();
  dir.Write("empty.script", std::string());
  const auto r = TestSupport::RunProgram(dir.path(), dir.out(), {RUNICA_SCRIPT_EXE, "empty.script", "--heap", "655360"});
  EXPECT_EQ(r.exitCode, 255) << "the largest heap, and a script that ends at once";
}

// The program never letters a character without a glyph; one that reaches WriteText leaves
// a blank and reads nothing outside the font.
TEST(Lettering, CharactersWithoutAGlyphLeaveABlank) {
  Platform::NullHost host;
  ScratchDir dir;
  dir.AddDemoFiles();
  // Characters advance 6 pixels each, so from x = 10 the six stand at 10, 16, 22, 28, 34 and 40;
  // only the two As and the bracket are expected to show. char(-1) is negative where char is
  // signed.
  const std::string text = std::string("A") + char(94) + "A" + char(127) + char(-1) + "]";
  Bytes shown;
  const auto back = std::filesystem::current_path();
  // The code under test shares this process's current directory, so it is moved to the scratch
  // folder for the run and put back for later tests.
  std::filesystem::current_path(dir.path());
  const auto result = Platform::RunProgram(host, {}, [&] {
    Vidro2::Init();
    Runica5::Setup();
    Runica5::WriteText(10, 20, text, Vidro2::VGA);
    shown.assign(Platform::Display::Graphics(), Platform::Display::Graphics() + 64000);
  });
  std::filesystem::current_path(back);
  EXPECT_EQ(result.exitCode, 0) << result.errorMessage;

  Canvas want(dir.Read("SMALL.FON"));
  want.Letter(10, 20, "A");
  want.Letter(22, 20, "A");
  want.Letter(40, 20, "]");
  TestSupport::VgaShot shot;
  shot.pixels = shown;
  ExpectRows(shot, want);
}

}  // namespace
