// SPDX-License-Identifier: MIT
// A picture Runica starts with (runica PICTURE): the names NAME.CEL and NAME.COL it is
// written under, the files as `runica-convert picture` writes them, a CEL taken as it is,
// and a refused picture stopping the start with one line and exit code 2.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

#include "convert/start_picture.h"
#include "platform/screen/png_file.h"
#include "scripts/app_fixtures.h"
#include "support/convert_run.h"
#include "support/gimp_palette_text.h"
#include "support/script_run.h"

namespace {

using namespace AppFixtures;
using TestSupport::RunProgram;
using TestSupport::ScratchDir;
namespace fs = std::filesystem;

TEST(StartPictureNames, BaseNameInUpperCaseReducedToEightDosCharacters) {
  struct Case {
    const char* file;
    const char* stem;
  } const cases[] = {
      {"letters.png", "LETTERS"},
      {"/home/me/pictures/letters.png", "LETTERS"},
      {"my letters.final.png", "MYLETTER"},   // blanks and dots dropped, cut to 8
      {"a+b=c.gif", "ABC"},
      {"x.tar.gz", "XTAR"},
      {"Ünïcödé.jpg", "NCD"},                // bytes outside the DOS set dropped
      {"ÄÖÜ.bmp", "PICTURE"},                // nothing left
      {".hidden", "HIDDEN"},                  // a leading dot starts no extension
      {"noext", "NOEXT"},
      {"it's_{ok}~!.pcx", "IT'S_{OK"},
  };
  for (const Case& c : cases) EXPECT_EQ(Convert::StartPictureStem(c.file), c.stem) << c.file;
}

TEST(StartPictureNames, ATakenNameEndsInADigit) {
  struct Case {
    const char* stem;
    std::set<std::string> taken;
    const char* free;
  } const cases[] = {
      {"LETTERS", {}, "LETTERS"},
      {"LETTERS", {"LETTERS"}, "LETTER2"},
      {"LETTERS", {"LETTERS", "LETTER2", "LETTER3"}, "LETTER4"},
      {"LETTERS", {"LETTERS", "LETTER2", "LETTER3", "LETTER4", "LETTER5", "LETTER6", "LETTER7", "LETTER8", "LETTER9"},
       "LETTE10"},
      {"ABCDEFGH", {"ABCDEFGH"}, "ABCDEFG2"},
      {"A", {"A"}, "2"},
      {"A", {"A", "2", "3", "4", "5", "6", "7", "8", "9"}, "10"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Convert::FreeStartPictureStem(c.stem, [&](const std::string& name) { return c.taken.count(name) > 0; }),
              c.free)
        << c.stem;
  }
  EXPECT_EQ(Convert::FreeStartPictureStem("X", [](const std::string&) { return true; }), "");
}

Bytes OutFile(const ScratchDir& dir, const std::string& name) {
  const std::string text = TestSupport::ReadText(dir.out() / name);
  return Bytes(text.begin(), text.end());
}

// A 24-bit PNG of lettering on a coloured background: 200x100, a few colours.
void LetteringPng(const fs::path& path) {
  Platform::ScreenImage::Image image{200, 100, std::vector<std::uint32_t>(200 * 100, 0xff3060a0u)};
  for (int y = 20; y < 60; ++y) {
    for (int x = 10; x < 190; ++x) {
      if ((x / 6 + y / 8) % 3 == 0) image.pixels[static_cast<std::size_t>(y) * 200 + x] = 0xfff0e040u;
    }
  }
  std::string error;
  ASSERT_TRUE(Platform::Png::WritePngFile(Platform::Png::RgbImage(image.width, image.height, image.pixels), path.string(),
                                          error))
      << error;
}

// runica without a display: the picture is taken (or refused) before the window is looked
// for, so a start that passes ends with exit code 1.
TestSupport::ProgramResult RunicaWithout(const ScratchDir& dir, std::vector<std::string> args) {
  args.insert(args.begin(), {"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "SDL_VIDEODRIVER", RUNICA_SDL_EXE});
  return RunProgram(dir.path(), dir.out(), args);
}

TEST(StartPicture, WrittenAsPictureWritesItUsedAgainWhenTheSameAndNumberedWhenNot) {
  ScratchDir dir;
  dir.AddDemoFiles();
  fs::create_directory(dir.path() / "pictures");
  LetteringPng(dir.path() / "pictures" / "letters.png");

  auto r = RunicaWithout(dir, {"pictures/letters.png", "--fit", "scale"});
  EXPECT_EQ(r.exitCode, 1) << r.stderrText;
  EXPECT_NE(r.stdoutText.find("LETTERS.CEL with LETTERS.COL"), std::string::npos) << r.stdoutText;
  // The same bytes as runica-convert picture writes.
  r = RunProgram(dir.path(), dir.out(),
                 {RUNICA_CONVERT_EXE, "picture", "pictures/letters.png", (dir.out() / "C.CEL").string(), "--palette",
                  (dir.out() / "C.COL").string(), "--fit", "scale"});
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  EXPECT_EQ(dir.Read("LETTERS.CEL"), OutFile(dir, "C.CEL"));
  EXPECT_EQ(dir.Read("LETTERS.COL"), OutFile(dir, "C.COL"));
  // Beside them LETTERS.gpl, named in lower case, the same colours as C.gpl in the picture's
  // own 8 bits: the lettering's (240,224,64), which the DAC shows as (239,223,65).
  const std::string gimp = TestSupport::ReadText(dir.path() / "LETTERS.gpl");
  EXPECT_EQ(gimp, std::regex_replace(TestSupport::ReadText(dir.out() / "C.gpl"), std::regex("Name: C\n"),
                                     "Name: LETTERS\n"));
  const auto entries = TestSupport::GimpPaletteEntries(gimp);
  EXPECT_NE(std::find(entries.begin(), entries.end(), std::array<std::uint8_t, 3>{240, 224, 64}), entries.end());

  // Again: the files hold these bytes already, and are used as they are.
  const auto written = fs::last_write_time(dir.path() / "LETTERS.CEL");
  r = RunicaWithout(dir, {"pictures/letters.png", "--fit", "scale"});
  EXPECT_EQ(r.exitCode, 1) << r.stderrText;
  EXPECT_EQ(fs::last_write_time(dir.path() / "LETTERS.CEL"), written);
  EXPECT_FALSE(dir.Has("LETTER2.CEL"));

  // Fitted otherwise, the picture differs: LETTERS.* are kept and LETTER2.* written; a
  // lower-case letter2.col of other bytes takes that name too, and so does a LETTER3.GPL.
  dir.Write("letter2.col", Bytes(768, 9));
  dir.Write("LETTER3.GPL", std::string("GIMP Palette\n0 0 0\tmine\n"));
  r = RunicaWithout(dir, {"pictures/letters.png"});
  EXPECT_EQ(r.exitCode, 1) << r.stderrText;
  EXPECT_NE(r.stdoutText.find("LETTER4.CEL with LETTER4.COL"), std::string::npos) << r.stdoutText;
  EXPECT_EQ(dir.Read("LETTERS.CEL"), OutFile(dir, "C.CEL"));
  EXPECT_EQ(dir.Read("letter2.col"), Bytes(768, 9));
  EXPECT_EQ(TestSupport::ReadText(dir.path() / "LETTER3.GPL"), "GIMP Palette\n0 0 0\tmine\n");
  EXPECT_FALSE(dir.Has("LETTER3.CEL"));
  EXPECT_EQ(dir.Read("LETTER4.CEL").size(), 64800u);
  EXPECT_TRUE(dir.Has("LETTER4.gpl"));
}

TEST(StartPicture, ACelIsTakenAsItIsWithItsOwnPalette) {
  ScratchDir dir;
  dir.AddDemoFiles();
  fs::create_directory(dir.path() / "elsewhere");
  Bytes cel = GradientCel();
  const Bytes palette = OddPalette();
  std::copy(palette.begin(), palette.end(), cel.begin() + 32);
  dir.Write("elsewhere/My Pic.cel", cel);
  const auto r = RunicaWithout(dir, {"elsewhere/My Pic.cel"});
  EXPECT_EQ(r.exitCode, 1) << r.stderrText;
  EXPECT_EQ(dir.Read("MYPIC.CEL"), cel);
  EXPECT_EQ(dir.Read("MYPIC.COL"), palette);
  // A CEL's colours are its palette's: no GIMP palette beside it.
  EXPECT_FALSE(dir.Has("MYPIC.gpl"));
}

TEST(StartPicture, ARefusedPictureOrOptionEndsTheStartWithOneLineAndExitCode2) {
  ScratchDir dir;
  dir.AddDemoFiles();
  dir.Write("junk.png", std::string("not a picture at all"));
  const fs::path script = dir.out() / "nothing.script";
  TestSupport::RunProgram(dir.path(), dir.out(), {"sh", "-c", "echo 'idle 1' > " + script.string()});
  struct Case {
    std::vector<std::string> args;
    const char* says;   // after "runica: " or "runica-script: "
  } const cases[] = {
      {{"junk.png"}, "junk.png: not a picture"},
      {{"missing.png"}, "missing.png: No such file or directory"},
      {{"junk.png", "--fit", "stretch"}, "--fit takes pad, crop or scale, not stretch"},
      {{"--dither"}, "--fit and --dither go with a PICTURE"},
      {{"a.png", "b.png"}, "one picture at most (b.png)"},
      {{"--last", "--font", "F"}, "--last and --font cannot both be given"},
  };
  const auto before = TestSupport::FolderSnapshot(dir.path());
  for (const Case& c : cases) {
    // runica and runica-script refuse each start alike, and write nothing.
    auto r = RunicaWithout(dir, c.args);
    EXPECT_EQ(r.exitCode, 2) << c.args[0];
    EXPECT_EQ(r.stderrText.find(std::string("runica: ") + c.says), 0u) << r.stderrText;
    EXPECT_EQ(r.stdoutText, "");
    std::vector<std::string> args = {RUNICA_SCRIPT_EXE, script.string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    r = RunProgram(dir.path(), dir.out(), args);
    EXPECT_EQ(r.exitCode, 2) << c.args[0];
    EXPECT_EQ(r.stderrText.find(std::string("runica-script: ") + c.says), 0u) << r.stderrText;
    EXPECT_EQ(r.stdoutText, "");
  }
  // --show-errors is the window's alone: a headless host has no message box.
  const auto r = RunProgram(dir.path(), dir.out(), {RUNICA_SCRIPT_EXE, script.string(), "--show-errors"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.stderrText.find("runica-script: unknown option --show-errors"), 0u) << r.stderrText;
  EXPECT_EQ(TestSupport::FolderSnapshot(dir.path()), before);
}

TEST(StartPicture, AFolderWithEveryNameTakenRefusesTheStart) {
  // LETTERS.CEL, LETTER2.CEL ... LET9999.CEL all hold something else: the folder is read
  // once for all the names tried, and the start is refused.
  ScratchDir dir;
  dir.AddDemoFiles();
  LetteringPng(dir.path() / "letters.png");
  std::set<std::string> taken;
  Convert::FreeStartPictureStem("LETTERS", [&](const std::string& name) {
    taken.insert(name);
    return true;
  });
  ASSERT_EQ(taken.size(), 9999u);
  for (const std::string& name : taken) std::ofstream(dir.path() / (name + ".CEL")) << "x";
  const auto before = TestSupport::FolderSnapshot(dir.path());
  const auto r = RunicaWithout(dir, {"letters.png"});
  EXPECT_EQ(r.exitCode, 2) << r.stderrText;
  EXPECT_EQ(r.stderrText.find("runica: .: every name for LETTERS.CEL is taken"), 0u) << r.stderrText;
  EXPECT_EQ(TestSupport::FolderSnapshot(dir.path()), before);
}

TEST(StartPicture, RunicaScriptStartsWithThePictureAsRunicaDoes) {
  ScratchDir window, script;
  window.AddDemoFiles();
  fs::create_directory(window.path() / "pictures");
  LetteringPng(window.path() / "pictures" / "letters.png");
  const auto shown = RunicaWithout(window, {"pictures/letters.png", "--fit", "scale", "--dither"});
  ASSERT_EQ(shown.exitCode, 1) << shown.stderrText;

  fs::create_directory(script.path() / "pictures");
  fs::copy_file(window.path() / "pictures" / "letters.png", script.path() / "pictures" / "letters.png");
  TestSupport::ScriptRunOptions options;
  options.extra = {"pictures/letters.png", "--fit", "scale", "--dither"};
  const auto r = TestSupport::RunScript(script, "idle 1\nshot first\n", options);
  EXPECT_EQ(r.exitCode, 255) << r.stderrText;
  // The line on standard error, where runica has it on standard output: runica-script's
  // standard output is the screen's transcript.
  EXPECT_NE(r.stderrText.find("runica-script: pictures/letters.png is shown as LETTERS.CEL with LETTERS.COL ("),
            std::string::npos)
      << r.stderrText;
  EXPECT_EQ(r.stdoutText.find("is shown as"), std::string::npos) << r.stdoutText;
  EXPECT_NE(shown.stdoutText.find("runica: pictures/letters.png is shown as LETTERS.CEL with LETTERS.COL ("),
            std::string::npos)
      << shown.stdoutText;
  const Bytes cel = script.Read("LETTERS.CEL"), palette = script.Read("LETTERS.COL");
  EXPECT_EQ(cel, window.Read("LETTERS.CEL"));
  EXPECT_EQ(palette, window.Read("LETTERS.COL"));

  // The first screen is the picture in its own colours, under the box and its size readout.
  const TestSupport::VgaShot first = TestSupport::ReadVgaShot(script, "first");
  ASSERT_EQ(cel.size(), 64800u);
  EXPECT_EQ(first.palette, palette);
  std::size_t differ = 0;
  for (std::size_t i = 0; i < 64000; ++i) differ += first.pixels[i] != cel[800 + i] ? 1 : 0;
  EXPECT_GT(differ, 0u);      // the box and the readout are drawn over it
  EXPECT_LT(differ, 200u);    // and nothing else
}

TEST(StartPicture, ThePictureAndTheFilesWrittenOfItAreInputsNoShotOrLogReplaces) {
  struct Case {
    const char* what;
    std::vector<std::string> extra;   // after the picture
    std::string script;
  } const cases[] = {
      {"a log over the picture", {"--log", "letters.png"}, "idle 1\n"},
      {"a log over NAME.CEL", {"--log", "LETTERS.CEL"}, "idle 1\n"},
      {"a log over NAME.gpl", {"--log", "LETTERS.gpl"}, "idle 1\n"},
      {"a shot over the picture", {"--shots", "."}, "shot letters\n"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    dir.AddDemoFiles();
    LetteringPng(dir.path() / "letters.png");
    const Bytes picture = dir.Read("letters.png");
    const fs::path first = dir.out() / "first.script", script = dir.out() / "s.script";
    std::ofstream(first) << "idle 1\n";
    std::ofstream(script) << c.script;
    // A first start writes LETTERS.CEL and LETTERS.COL; the second is refused.
    auto r = RunProgram(dir.path(), dir.out(), {RUNICA_SCRIPT_EXE, first.string(), "letters.png"});
    ASSERT_EQ(r.exitCode, 255) << r.stderrText;
    const Bytes cel = dir.Read("LETTERS.CEL"), gimp = dir.Read("LETTERS.gpl");
    std::vector<std::string> args = {RUNICA_SCRIPT_EXE, script.string(), "letters.png"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    r = RunProgram(dir.path(), dir.out(), args);
    EXPECT_EQ(r.exitCode, 2) << c.what << ": " << r.stderrText;
    EXPECT_EQ(dir.Read("letters.png"), picture) << c.what;
    EXPECT_EQ(dir.Read("LETTERS.CEL"), cel) << c.what;
    EXPECT_EQ(dir.Read("LETTERS.gpl"), gimp) << c.what;
  }
}

}  // namespace
