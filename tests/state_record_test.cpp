// SPDX-License-Identifier: MIT
// Your font where you left it: each SAVE records the font, its box size and the picture and
// palette last loaded in $XDG_STATE_HOME/runica; --last takes all of it up again, --font
// finds a name in any case and takes the recorded size; a broken record is ignored.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/dos_files.h"
#include "platform/core/state_record.h"
#include "scripts/app_fixtures.h"
#include "support/script_run.h"

namespace {

using namespace AppFixtures;
using TestSupport::ReadVgaShot;
using TestSupport::RunProgram;
using TestSupport::ScratchDir;
namespace fs = std::filesystem;

// "*.*" lists ".", "..", 0.PAL, A.CEL, ...; "*.cel" lists ".", "..", A.CEL.
void WithPictureAndPalette(const ScratchDir& dir) {
  dir.AddDemoFiles();
  fs::remove(dir.path() / "SAMPLE.CEL");
  dir.Write("A.CEL", GradientCel());
  dir.Write("0.PAL", OddPalette());
}

fs::path RecordFile(const ScratchDir& dir) { return dir.out() / "state" / "runica" / "last-font"; }

TestSupport::ProgramResult RunScriptWith(const ScratchDir& dir, const std::string& script,
                                         std::vector<std::string> extra) {
  std::ofstream(dir.out() / "run.script", std::ios::binary | std::ios::trunc) << script;
  std::vector<std::string> args = {RUNICA_SCRIPT_EXE, (dir.out() / "run.script").string(), "--shots",
                                   dir.out().string()};
  args.insert(args.end(), extra.begin(), extra.end());
  return RunProgram(dir.path(), dir.out(), args);
}

// 12 x 10 after LOAD PAL of 0.PAL and LOAD CEL of A.CEL: "A" and "Z" grabbed, SAVE as MYFONT.
void SaveFirstFont(const ScratchDir& dir) {
  const auto r = RunScriptWith(dir,
                               LoadPal(2) + LoadCel(2) + "key `\nidle 1\nkey `\nidle 1\n" + Capture(60, 70, "A") +
                                   Capture(100, 40, "Z") + SaveAs("MYFONT"),
                               {});
  ASSERT_EQ(r.exitCode, 255) << r.stderrText;
  ASSERT_EQ(dir.Read("MYFONT").size(), 62u * 12 * 10);
}

TEST(StateRecord, SaveRecordsTheFontItsSizeAndThePictureAndPaletteAndLastTakesThemUp) {
  ScratchDir dir;
  WithPictureAndPalette(dir);
  SaveFirstFont(dir);
  const fs::path here = fs::canonical(dir.path());
  EXPECT_EQ(TestSupport::ReadText(RecordFile(dir)), "runica state 1\nfont=" + (here / "MYFONT").string() +
                                                        "\nsize=12x10\npicture=" + (here / "A.CEL").string() +
                                                        "\npalette=" + (here / "0.PAL").string() + "\n");
  // Nothing else is left in the record's folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(RecordFile(dir).parent_path()), fs::directory_iterator()), 1);

  // --last, from another folder: the picture in its own palette at once, and SAVE (no key
  // pressed) writes the same glyphs at the same size.
  ScratchDir other;
  other.AddDemoFiles();
  fs::copy(dir.out() / "state", other.out() / "state", fs::copy_options::recursive);
  const auto r = RunScriptWith(other, "idle 1\nshot first\n" + SaveAs("AGAIN"), {"--last"});
  EXPECT_EQ(r.exitCode, 255) << r.stderrText;
  const auto first = ReadVgaShot(other, "first");
  EXPECT_EQ(first.palette, OddPalette());
  EXPECT_EQ(first.at(200, 100), Gradient(200, 100));
  EXPECT_EQ(first.at(5, 5), Gradient(5, 5));
  EXPECT_EQ(other.Read("AGAIN"), dir.Read("MYFONT"));

  // The new SAVE was recorded in turn: PallFile names the palette the program was given.
  EXPECT_NE(TestSupport::ReadText(RecordFile(other)).find("font=" + fs::canonical(other.path()).string() + "/AGAIN\n"),
            std::string::npos);
  EXPECT_NE(TestSupport::ReadText(RecordFile(other)).find("palette=" + (here / "0.PAL").string() + "\n"),
            std::string::npos);
}

TEST(StateRecord, FontNameMatchesInAnyCaseAndTakesTheRecordedSize) {
  ScratchDir dir;
  WithPictureAndPalette(dir);
  SaveFirstFont(dir);
  // "myfont" finds MYFONT; the record gives 12x10 (its 7440 bytes fit ten sizes), the
  // picture and the palette.
  auto r = RunScriptWith(dir, "idle 1\nshot first\n" + SaveAs("AGAIN"), {"--font", "myfont"});
  EXPECT_EQ(r.exitCode, 255) << r.stderrText;
  EXPECT_EQ(dir.Read("AGAIN"), dir.Read("MYFONT"));
  EXPECT_EQ(ReadVgaShot(dir, "first").palette, OddPalette());

  // Without the record the size is asked for, and the sizes listed; one that only one size
  // fits (31x31) is taken at that size.
  fs::remove(RecordFile(dir));
  r = RunScriptWith(dir, "", {"--font", "myfont"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.stderrText.find("runica-script: "), 0u) << r.stderrText;
  EXPECT_NE(r.stderrText.find("MYFONT: saved at which box size? Its 7440 bytes fit --size 4x30, 5x24, 6x20, 8x15, "
                              "10x12, 12x10, 15x8, 20x6, 24x5, 30x4"),
            std::string::npos)
      << r.stderrText;
  dir.Write("Big.Fon", Bytes(62 * 31 * 31, 3));
  r = RunScriptWith(dir, SaveAs("BIG2"), {"--font", "BIG.FON"});
  EXPECT_EQ(r.exitCode, 255) << r.stderrText;
  EXPECT_EQ(dir.Read("BIG2"), Bytes(62 * 31 * 31, 3));
  // The record made by that SAVE names no picture: none was loaded.
  EXPECT_EQ(TestSupport::ReadText(RecordFile(dir)).find("picture="), std::string::npos);
}

TEST(StateRecord, AMissingDamagedOrForeignRecordIsIgnored) {
  ScratchDir dir;
  WithPictureAndPalette(dir);
  SaveFirstFont(dir);
  const std::string good = TestSupport::ReadText(RecordFile(dir));
  const std::string font = "font=" + fs::canonical(dir.path() / "MYFONT").string() + "\n";
  struct Case {
    const char* what;
    std::string record;   // empty: a folder in its place
  } const cases[] = {
      {"cut short", good.substr(0, good.size() - 5)},
      {"cut at a line", good.substr(0, good.find("size="))},
      {"garbage", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe", 18)},
      {"another program's", "[Desktop Entry]\nName=Runica\n"},
      {"another version", "runica state 2\n" + font + "size=12x10\n"},
      {"no size", "runica state 1\n" + font},
      {"a size out of range", "runica state 1\n" + font + "size=12x40\n"},
      {"a relative font", "runica state 1\nfont=MYFONT\nsize=12x10\n"},
      {"an unknown line", "runica state 1\n" + font + "size=12x10\ncolour=red\n"},
      {"two sizes", "runica state 1\n" + font + "size=12x10\nsize=10x12\n"},
      {"a font gone", "runica state 1\nfont=/nowhere/MYFONT\nsize=12x10\n"},
      {"a font of another size", "runica state 1\n" + font + "size=10x10\n"},
      {"not a file", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(RecordFile(dir));
    if (c.record.empty()) {
      fs::create_directory(RecordFile(dir));
    } else {
      std::ofstream(RecordFile(dir), std::ios::binary) << c.record;
    }
    // --last starts as usual: the power-on palette, a black picture, an empty store.
    auto r = RunScriptWith(dir, "idle 1\nshot first\n" + SaveAs("EMPTY"), {"--last"});
    EXPECT_EQ(r.exitCode, 255) << r.stderrText;
    EXPECT_EQ(r.stderrText.find("Runtime error"), std::string::npos) << r.stderrText;
    EXPECT_EQ(ReadVgaShot(dir, "first").palette, dir.Read("PALLETTE.COL"));
    EXPECT_EQ(dir.Read("EMPTY"), Bytes(6200, 0));
    // --font MYFONT without --size: the record gives no size, so the sizes are listed.
    fs::remove_all(RecordFile(dir));
    if (c.record.empty()) {
      fs::create_directory(RecordFile(dir));
    } else {
      std::ofstream(RecordFile(dir), std::ios::binary) << c.record;
    }
    r = RunScriptWith(dir, "", {"--font", "MYFONT"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.stderrText.find("saved at which box size?"), std::string::npos) << r.stderrText;
  }
}

// Where drive C: is a folder of the host (the web page's /C), the record's host paths are
// its DOS paths from that folder, and back; a path outside it has no DOS path.
TEST(StateRecord, PathsMapFromWhereDriveCLies) {
  struct Case {
    const char* root;
    const char* host;
    const char* dos;   // empty: none
  } const cases[] = {
      {"/", "/home/me/LETTERS.CEL", "C:/home/me/LETTERS.CEL"},
      {"/C", "/C/LETTERS.CEL", "C:/LETTERS.CEL"},
      {"/C/", "/C/SUB/UPPER", "C:/SUB/UPPER"},
      {"/C", "/C", "C:/"},
      {"/C", "/CD/LETTERS.CEL", ""},
      {"/C", "/tmp/LETTERS.CEL", ""},
      {"/C", "/C/back\\slash", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.root) + " " + c.host);
    Platform::Dos::SetHostRoot(c.root);
    EXPECT_EQ(Platform::StateRecord::DosPathOf(c.host), c.dos);
    if (*c.dos != '\0' && std::string(c.host) != "/C") {
      EXPECT_EQ(Platform::StateRecord::HostPathOf(c.dos), c.host);
    }
  }
  Platform::Dos::SetHostRoot("/");
}

}  // namespace
