// SPDX-License-Identifier: MIT
// Taking a saved font up again (--font FILE --size WxH) in both hosts, what counts as
// unsaved for the window's close question, and the line that says which data file is
// missing when the start-up cannot read it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/runica5.h"
#include "platform/script/script_host.h"
#include "scripts/app_fixtures.h"
#include "support/script_run.h"

namespace {

using namespace AppFixtures;
using TestSupport::RunProgram;
using TestSupport::ScratchDir;
namespace fs = std::filesystem;

// A folder with the data files and the gradient picture A.CEL, the only CEL in it.
void WithGradient(const ScratchDir& dir) {
  dir.AddDemoFiles();
  fs::remove(dir.path() / "SAMPLE.CEL");
  dir.Write("A.CEL", GradientCel());
}

void WriteScript(const ScratchDir& dir, const std::string& name, const std::string& script) {
  // The temporary stream closes at the end of this statement, so the file is complete before a
  // program is started on it.
  std::ofstream(dir.out() / name, std::ios::binary) << script;
}

// Writes the script over the last run.script and passes `extra` after its path. Fonts saved by an
// earlier call stay in the folder for the next one.
TestSupport::ProgramResult RunScriptWith(const ScratchDir& dir, const std::string& script,
                                         std::vector<std::string> extra) {
  WriteScript(dir, "run.script", script);
  std::vector<std::string> args = {RUNICA_SCRIPT_EXE, (dir.out() / "run.script").string()};
  args.insert(args.end(), extra.begin(), extra.end());
  return RunProgram(dir.path(), dir.out(), args);
}

// Where a saved font keeps pixel (i, j) of character c, one byte a pixel, with i from 1 to w and j
// from 1 to h. Characters follow each other from code 32, and a glyph is stored column by column,
// h bytes a column. For 'B' at 12 x 9, pixel (3, 2) is at (34 * 12 + 2) * 9 + 1 = 3691.
std::size_t Offset(int c, int w, int h, int i, int j) {
  return static_cast<std::size_t>(((c - 32) * w + (i - 1)) * h + (j - 1));
}

TEST(SavedFont, SavedStartedAgainWithFontAndSavedAgainGivesTheSameBytes) {
  ScratchDir dir;
  WithGradient(dir);
  // 12 x 9: "A" and "Z" from the picture, then SAVE.
  const std::string size = Repeat("key `", 2) + Repeat("key shift-tab\nidle 1", 1);
  auto r = RunScriptWith(dir, LoadCel(2) + size + Capture(60, 70, "A") + Capture(100, 40, "Z") + SaveAs("ONE"), {});
  const Bytes one = dir.Read("ONE");
  ASSERT_EQ(one.size(), 62u * 12 * 9) << r.stderrText;
  // The glyph was captured at (60, 70) and its first pixel is the picture's (61, 71): the point
  // given to Capture lies just outside the box, one left and one up.
  ASSERT_EQ(one[Offset('A', 12, 9, 1, 1)], Gradient(61, 71));

  // Started with it: SAVE at once writes the same bytes, with no size key pressed.
  r = RunScriptWith(dir, SaveAs("TWO"), {"--font", (dir.path() / "ONE").string(), "--size", "12x9"});
  // The script ends without quitting the program, for which 255 is the expected code; the quit
  // script of the next test ends in 0.
  EXPECT_EQ(r.exitCode, 255) << r.stderrText;
  EXPECT_EQ(dir.Read("TWO"), one);

  // Started with it, one more glyph: only that cell changes.
  r = RunScriptWith(dir, LoadCel(2) + Capture(30, 20, "B") + SaveAs("THREE"),
                    {"--font", (dir.path() / "ONE").string(), "--size", "12X9"});
  const Bytes three = dir.Read("THREE");
  // The size was given as 12X9 this time, so a capital X has to be taken too. The loop uses one
  // index for both fonts, hence the ASSERT.
  ASSERT_EQ(three.size(), one.size()) << r.stderrText;
  for (std::size_t k = 0; k < one.size(); ++k) {
    const bool inB = k >= Offset('B', 12, 9, 1, 1) && k < Offset('C', 12, 9, 1, 1);
    if (!inB) {
      ASSERT_EQ(three[k], one[k]) << "offset " << k;
    }
  }
  // Captured at (30, 20), so pixel (3, 2) comes from (33, 22). Without this check a run that
  // stored nothing would pass the loop above.
  EXPECT_EQ(three[Offset('B', 12, 9, 3, 2)], Gradient(33, 22));
}

TEST(SavedFont, WrongFilesAndSizesAreRefusedBeforeAnyWindowOrRun) {
  ScratchDir dir;
  dir.AddDemoFiles();
  // 6200 is 62 characters of 100 pixels, so the sizes that fit are the factor pairs of 100 with
  // both sides from 2 to 31; 2x50 is out.
  dir.Write("F10", Bytes(6200, 1));
  // One byte less is no multiple of 62 (62 * 99 = 6138, 61 left over), so no box size can fit.
  dir.Write("SHORT", Bytes(6199, 1));
  fs::create_directory(dir.path() / "SUB");
  struct Case {
    std::vector<std::string> args;
    const char* says;   // a part of the one line on standard error; empty: the usage
  } const cases[] = {
      {{"--font", "SHORT", "--size", "10x10"}, "SHORT: 6199 bytes, but a font saved at 10x10 is 6200 bytes"},
      {{"--font", "SHORT", "--size", "10x10"}, "no box size fits it"},
      {{"--font", "F10", "--size", "10x11"}, "it fits --size 4x25, 5x20, 10x10, 20x5, 25x4"},
      {{"--font", "F10", "--size", "1x10"}, "--size 1x10: give the box size"},
      {{"--font", "F10", "--size", "10x32"}, "each from 2 to 31"},
      {{"--font", "F10", "--size", "10"}, "--size 10:"},
      {{"--font", "F10", "--size", "x10"}, "--size x10:"},
      {{"--font", "F10", "--size", "10x10x"}, "--size 10x10x:"},
      {{"--font", "F10", "--size", "+5x10"}, "--size +5x10:"},
      {{"--font", "GONE", "--size", "10x10"}, "GONE: No such file or directory"},
      {{"--font", "SUB", "--size", "10x10"}, "SUB: not a font file"},
      {{"--font", "F10"}, "F10: saved at which box size? Its 6200 bytes fit --size 4x25, 5x20, 10x10, 20x5, 25x4"},
      {{"--size", "10x10"}, ""},
  };
  // If a wrong font got past the check, this script would let the program run and quit with 0,
  // which differs from the 2 expected below.
  WriteScript(dir, "quit.script", ClickAt(220, 3) + "click\n" + ClickAt(220, 19));
  for (const Case& c : cases) {
    for (const bool window : {false, true}) {
      // Reads args[0] and args[1], so a new case needs at least two arguments.
      SCOPED_TRACE((window ? "runica " : "runica-script ") + c.args[0] + " " + c.args[1] + " " + c.args.back());
      std::vector<std::string> args;
      if (window) {
        // No display: a font that passes would end in exit code 1, after the check.
        args = {"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "SDL_VIDEODRIVER", RUNICA_SDL_EXE};
      } else {
        args = {RUNICA_SCRIPT_EXE, (dir.out() / "quit.script").string()};
      }
      args.insert(args.end(), c.args.begin(), c.args.end());
      const auto r = RunProgram(dir.path(), dir.out(), args);
      EXPECT_EQ(r.exitCode, 2);
      EXPECT_EQ(r.stdoutText, "");
      if (*c.says == '\0') {
        EXPECT_NE(r.stderrText.find("usage: runica"), std::string::npos) << r.stderrText;
      } else {
        EXPECT_EQ(r.stderrText.find(window ? "runica: " : "runica-script: "), 0u) << r.stderrText;
        EXPECT_NE(r.stderrText.find(c.says), std::string::npos) << r.stderrText;
        EXPECT_EQ(std::count(r.stderrText.begin(), r.stderrText.end(), '\n'), 1) << r.stderrText;
      }
    }
  }
  // The check passes: runica goes on to look for a display, runica-script runs and quits.
  auto r = RunProgram(dir.path(), dir.out(),
                      {"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "SDL_VIDEODRIVER", RUNICA_SDL_EXE,
                       "--font", "F10", "--size", "20x5"});
  // 1 and not 2: the font passed the check, as 20 * 5 is 100 pixels, and the missing display
  // stopped the program.
  EXPECT_EQ(r.exitCode, 1) << r.stderrText;
  r = RunProgram(dir.path(), dir.out(),
                 {RUNICA_SCRIPT_EXE, (dir.out() / "quit.script").string(), "--font", "F10", "--size", "5x20"});
  EXPECT_EQ(r.exitCode, 0) << r.stderrText;
}

// What the window's close question asks about, after each script, in-process.
TEST(UnsavedGlyphs, SetByAStoredGlyphAndClearedBySaveClearAndTheStart) {
  ScratchDir dir;
  dir.AddDemoFiles();
  struct Case {
    const char* what;
    std::string script;
    bool unsaved;
  } const cases[] = {
      {"nothing done", "idle 3\n", false},
      {"a glyph stored", Capture(60, 70, "A"), true},
      {"a glyph shown and refused", Capture(60, 70, "A", "n"), false},
      {"stored, then saved", Capture(60, 70, "A") + SaveAs("KEPT"), false},
      {"saved, then another stored", Capture(60, 70, "A") + SaveAs("KEPT2") + Capture(20, 20, "B"), true},
      {"stored, SAVE with no name", Capture(60, 70, "A") + Choose(kLettersTitle, kBand3) + "key enter\n" + LeaveBar(),
       true},
      {"stored, SAVE onto an existing file answered N",
       Capture(60, 70, "A") + Choose(kLettersTitle, kBand3) + "type SAMPLE.CEL\nkey enter\nkey n\n" + LeaveBar(), true},
      {"stored, SAVE refused by the file system",
       Capture(60, 70, "A") + Choose(kLettersTitle, kBand3) + "type SUB\nkey enter\nidle 3\n" + LeaveBar(), true},
      {"stored, CLEAR answered N", Capture(60, 70, "A") + Choose(kLettersTitle, kBand1) + "key n\n" + LeaveBar(), true},
      {"stored, CLEAR answered Y", Capture(60, 70, "A") + Choose(kLettersTitle, kBand1) + "key y\n" + LeaveBar(), false},
  };
  fs::create_directory(dir.path() / "SUB");
  // The program runs inside the test process here, and the current folder belongs to the whole
  // process, so it is kept to be put back after the loop.
  const fs::path back = fs::current_path();
  fs::current_path(dir.path());
  // The cases share one folder. KEPT and KEPT2 are two names because a SAVE onto an existing file
  // asks first.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<ScriptHost::Step> steps;
    std::string error;
    ASSERT_TRUE(ScriptHost::ParseScript(c.script, steps, error)) << error;
    ScriptHost::Options options;
    options.shotsDir = dir.out().string();
    const auto outcome = ScriptHost::Run(steps, options, Runica5::Main);
    EXPECT_EQ(outcome.exitCode, 255);
    // Read straight after the run, before the next one changes it. The refused glyph follows a
    // case that leaves the flag true, so it passes only if the start clears it.
    EXPECT_EQ(Runica5::GlyphsUnsaved, c.unsaved);
  }
  fs::current_path(back);
}

// runica in a folder that lacks a data file: the program's own run-time error, then one
// line naming the file, the folder and the command that puts the files there.
TEST(DataFileHint, NamesTheFileTheFolderAndRunicaPrepare) {
  struct Case {
    const char* what;
    const char* folder;
    bool smallFon;
    std::size_t palletteBytes;   // 0: no PALLETTE.COL
    int exitCode;
    // '@' stands for the folder's full path, known only at run time. Each text needs one, since
    // replace throws when find returns npos.
    const char* says;
  } const cases[] = {
      {"empty folder", "empty", false, 0, 2, "SMALL.FON is missing in @"},
      {"only SMALL.FON", "half", true, 0, 2, "PALLETTE.COL is missing in @"},
      {"short palette", "short", true, 700, 100, "PALLETTE.COL in @ is too short"},
      {"a folder name with a space", "my fonts", false, 0, 2, "`runica-prepare '@'` puts them there"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    const fs::path folder = dir.path() / c.folder;
    fs::create_directory(folder);
    // The files come from a second folder, so that the one under test holds just what the case
    // puts there.
    const ScratchDir demo;
    demo.AddDemoFiles();
    if (c.smallFon) fs::copy_file(demo.path() / "SMALL.FON", folder / "SMALL.FON");
    if (c.palletteBytes > 0) {
      Bytes pal = demo.Read("PALLETTE.COL");
      // Cut to 700 bytes, the file is there but ends too early, so the error is 100 and not the 2
      // of a missing file.
      pal.resize(c.palletteBytes);
      dir.Write(std::string(c.folder) + "/PALLETTE.COL", pal);
    }
    // SDL's dummy drivers stand in for a display and a sound device, so the run does not depend on
    // the machine having them.
    const auto r = RunProgram(folder, dir.out(),
                              {"env", "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", RUNICA_SDL_EXE});
    EXPECT_EQ(r.exitCode, c.exitCode);
    std::string says = c.says;
    says.replace(says.find('@'), 1, fs::canonical(folder).string());
    const std::string first = "Runtime error " + std::to_string(c.exitCode) + " at ";
    EXPECT_EQ(r.stderrText.find(first), 0u) << r.stderrText;
    // The leading newline ties the match to the start of a later line. The two searches below
    // begin there, so text in the first line cannot satisfy them.
    const std::size_t second = r.stderrText.find("\nrunica: ");
    ASSERT_NE(second, std::string::npos) << r.stderrText;
    EXPECT_NE(r.stderrText.find(says, second), std::string::npos) << r.stderrText;
    EXPECT_NE(r.stderrText.find("runica-prepare", second), std::string::npos);
    EXPECT_EQ(std::count(r.stderrText.begin(), r.stderrText.end(), '\n'), 2) << r.stderrText;
  }
}

}  // namespace
