// SPDX-License-Identifier: MIT
// A picture Runica starts with (runica PICTURE): the names NAME.CEL and NAME.COL it is
// written under, the files as `runica-convert picture` writes them, a CEL taken as it is,
// and a refused picture stopping the start with one line and exit code 2.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "convert/start_picture.h"
#include "platform/screen/png_file.h"
#include "scripts/app_fixtures.h"
#include "support/convert_run.h"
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

  // Again: the files hold these bytes already, and are used as they are.
  const auto written = fs::last_write_time(dir.path() / "LETTERS.CEL");
  r = RunicaWithout(dir, {"pictures/letters.png", "--fit", "scale"});
  EXPECT_EQ(r.exitCode, 1) << r.stderrText;
  EXPECT_EQ(fs::last_write_time(dir.path() / "LETTERS.CEL"), written);
  EXPECT_FALSE(dir.Has("LETTER2.CEL"));

  // Fitted otherwise, the picture differs: LETTERS.* are kept and LETTER2.* written; a
  // lower-case letter2.col of other bytes takes that name too.
  dir.Write("letter2.col", Bytes(768, 9));
  r = RunicaWithout(dir, {"pictures/letters.png"});
  EXPECT_EQ(r.exitCode, 1) << r.stderrText;
  EXPECT_NE(r.stdoutText.find("LETTER3.CEL with LETTER3.COL"), std::string::npos) << r.stdoutText;
  EXPECT_EQ(dir.Read("LETTERS.CEL"), OutFile(dir, "C.CEL"));
  EXPECT_EQ(dir.Read("letter2.col"), Bytes(768, 9));
  EXPECT_EQ(dir.Read("LETTER3.CEL").size(), 64800u);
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
}

TEST(StartPicture, ARefusedPictureOrOptionEndsTheStartWithOneLineAndExitCode2) {
  ScratchDir dir;
  dir.AddDemoFiles();
  dir.Write("junk.png", std::string("not a picture at all"));
  struct Case {
    std::vector<std::string> args;
    const char* says;
  } const cases[] = {
      {{"junk.png"}, "runica: junk.png: not a picture"},
      {{"missing.png"}, "runica: missing.png: No such file or directory"},
      {{"junk.png", "--fit", "stretch"}, "runica: --fit takes pad, crop or scale, not stretch"},
      {{"--dither"}, "runica: --fit and --dither go with a PICTURE"},
      {{"a.png", "b.png"}, "runica: one picture at most (b.png)"},
      {{"--last", "--font", "F"}, "runica: --last and --font cannot both be given"},
  };
  const auto before = TestSupport::FolderSnapshot(dir.path());
  for (const Case& c : cases) {
    const auto r = RunicaWithout(dir, c.args);
    EXPECT_EQ(r.exitCode, 2) << c.args[0];
    EXPECT_EQ(r.stderrText.find(c.says), 0u) << r.stderrText;
    EXPECT_EQ(r.stdoutText, "");
  }
  EXPECT_EQ(TestSupport::FolderSnapshot(dir.path()), before);
}

}  // namespace
