// SPDX-License-Identifier: MIT
// Your font where you left it: each SAVE records the font, its box size and the picture and
// palette last loaded in $XDG_STATE_HOME/runica, and keeps them in the list of fonts saved;
// --last takes all of it up again, --font and runica-convert font find a name in any case,
// or in the list, and take the recorded size; a broken record is ignored; a record that
// cannot be written is said once.
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <fstream>
#include <set>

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
  // The list holds the same font; nothing else (no temporary file) is left in the folder.
  EXPECT_EQ(TestSupport::ReadText(RecordFile(dir).parent_path() / "fonts"),
            "runica fonts 1" + TestSupport::ReadText(RecordFile(dir)).substr(14));
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(RecordFile(dir).parent_path())) {
    names.insert(entry.path().filename().string());
  }
  EXPECT_EQ(names, (std::set<std::string>{".lock", "fonts", "last-font"}));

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
  fs::remove_all(RecordFile(dir).parent_path());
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
  // The record alone: where there is no list, the list would start from it.
  fs::remove(RecordFile(dir).parent_path() / "fonts");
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

fs::path ListFile(const ScratchDir& dir) { return dir.out() / "state" / "runica" / "fonts"; }

std::string Entry(const fs::path& font, const std::string& size, const std::string& more = {}) {
  return "font=" + font.string() + "\nsize=" + size + "\n" + more;
}

TEST(FontList, EveryFontSavedIsTakenUpAtItsSizeByTheHostsAndTheConverter) {
  ScratchDir dir;
  WithPictureAndPalette(dir);
  SaveFirstFont(dir);
  // LOWER at 10x10, in a run of its own: its 6200 bytes fit five sizes, MYFONT's ten.
  ASSERT_EQ(RunScriptWith(dir, SaveAs("LOWER"), {}).exitCode, 255);
  const fs::path here = fs::canonical(dir.path());
  const std::string lower = Entry(here / "LOWER", "10x10", "palette=" + (here / "PALLETTE.COL").string() + "\n");
  const std::string myfont = Entry(here / "MYFONT", "12x10", "picture=" + (here / "A.CEL").string() + "\npalette=" +
                                                                  (here / "0.PAL").string() + "\n");
  EXPECT_EQ(TestSupport::ReadText(ListFile(dir)), "runica fonts 1\n" + lower + myfont);
  EXPECT_EQ(TestSupport::ReadText(RecordFile(dir)), "runica state 1\n" + lower);

  // --font of the first: its size, its picture in its palette, and where the size came from.
  auto r = RunScriptWith(dir, "idle 1\nshot first\n" + SaveAs("AGAIN"), {"--font", "myfont"});
  EXPECT_EQ(r.exitCode, 255) << r.stderrText;
  EXPECT_NE(r.stderrText.find("runica-script: MYFONT: the box size 12x10 recorded at its SAVE\n"), std::string::npos)
      << r.stderrText;
  EXPECT_EQ(dir.Read("AGAIN"), dir.Read("MYFONT"));
  EXPECT_EQ(ReadVgaShot(dir, "first").palette, OddPalette());
  EXPECT_EQ(ReadVgaShot(dir, "first").at(200, 100), Gradient(200, 100));

  // The converter without --size: the recorded size and palette, said on the first line.
  r = RunProgram(dir.path(), dir.out(), {RUNICA_CONVERT_EXE, "font", "MYFONT", "out.bdf"});
  EXPECT_EQ(r.exitCode, 0) << r.stderrText;
  EXPECT_EQ(r.stdoutText.find("MYFONT: the box size 12x10 recorded at its SAVE, with its palette " +
                              (here / "0.PAL").string() + "\n"),
            0u)
      << r.stdoutText;
  EXPECT_NE(TestSupport::ReadText(dir.path() / "out.bdf").find("\nFONTBOUNDINGBOX 12 10 "), std::string::npos);
  // A file Runica never saved still needs --size.
  dir.Write("OTHER", Bytes(62 * 12 * 10, 1));
  r = RunProgram(dir.path(), dir.out(), {RUNICA_CONVERT_EXE, "font", "OTHER", "other.bdf"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.stderrText.find("--size WxH is missing"), std::string::npos) << r.stderrText;

  // From another folder, where no MYFONT is: the font of that name saved last, its path said.
  ScratchDir other;
  other.AddDemoFiles();
  fs::copy(dir.out() / "state", other.out() / "state", fs::copy_options::recursive);
  r = RunScriptWith(other, SaveAs("AGAIN"), {"--font", "myfont"});
  EXPECT_EQ(r.exitCode, 255) << r.stderrText;
  EXPECT_NE(r.stderrText.find("runica-script: myfont: no such file here; taking " + (here / "MYFONT").string() +
                              ", the font of that name saved last, at the box size 12x10 recorded at its SAVE\n"),
            std::string::npos)
      << r.stderrText;
  EXPECT_EQ(other.Read("AGAIN"), dir.Read("MYFONT"));
  r = RunProgram(other.path(), other.out(), {RUNICA_CONVERT_EXE, "font", "MyFont", "out.bdf"});
  EXPECT_EQ(r.exitCode, 0) << r.stderrText;
  EXPECT_NE(TestSupport::ReadText(other.path() / "out.bdf").find("\nFONTBOUNDINGBOX 12 10 "), std::string::npos);
}

TEST(FontList, StartsFromTheRecordKeepsOneEntryAPathAndAtMost64) {
  ScratchDir dir;
  dir.AddDemoFiles();
  const fs::path here = fs::canonical(dir.path());
  fs::create_directories(RecordFile(dir).parent_path());
  struct Case {
    const char* what;
    std::string record, list;   // before the SAVE of NEW at 10x10 (an empty list: none)
    std::string after;          // the list after it, below its header and NEW's entry
                                // (NEW is saved afresh each time: SAVE asks before it replaces)
  };
  std::string many, kept;
  for (int n = 0; n < 64; ++n) {
    const std::string entry = Entry("/fonts/F" + std::to_string(n), "10x10");
    many += n == 7 ? Entry(here / "NEW", "12x10") : entry;
    if (n < 63 && n != 7) kept += entry;
  }
  const Case cases[] = {
      {"no list: started from the record", "runica state 1\n" + Entry("/fonts/OLD", "8x8"), "", Entry("/fonts/OLD", "8x8")},
      {"NEW's old entry is replaced", "", "runica fonts 1\n" + Entry("/fonts/A", "8x8") + Entry(here / "NEW", "4x25"),
       Entry("/fonts/A", "8x8")},
      {"64 entries: the oldest goes", "", "runica fonts 1\n" + many, kept + Entry("/fonts/F63", "10x10")},
      {"a damaged list counts as none", "", "runica fonts 1\nfont=/fonts/A\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(RecordFile(dir));
    fs::remove(ListFile(dir));
    fs::remove(dir.path() / "NEW");
    if (!c.record.empty()) std::ofstream(RecordFile(dir), std::ios::binary) << c.record;
    if (!c.list.empty()) std::ofstream(ListFile(dir), std::ios::binary) << c.list;
    ASSERT_EQ(RunScriptWith(dir, SaveAs("NEW"), {}).exitCode, 255);
    EXPECT_EQ(TestSupport::ReadText(ListFile(dir)),
              "runica fonts 1\n" + Entry(here / "NEW", "10x10", "palette=" + (here / "PALLETTE.COL").string() + "\n") +
                  c.after);
  }
}

TEST(FontList, TwoProgramsSavingAtOnceKeepBothEntries) {
  // Two folders sharing one state folder; in each round both programs start together and
  // SAVE after the same steps.
  ScratchDir a, b;
  a.AddDemoFiles();
  b.AddDemoFiles();
  fs::create_directories(a.out() / "state");
  fs::create_directory_symlink(a.out() / "state", b.out() / "state");
  constexpr int kRounds = 8;
  for (int n = 0; n < kRounds; ++n) {
    auto first = std::async(std::launch::async, [&] { return RunScriptWith(a, SaveAs("A" + std::to_string(n)), {}); });
    auto second = std::async(std::launch::async, [&] { return RunScriptWith(b, SaveAs("B" + std::to_string(n)), {}); });
    ASSERT_EQ(first.get().exitCode, 255);
    ASSERT_EQ(second.get().exitCode, 255);
  }
  const std::string list = TestSupport::ReadText(ListFile(a));
  for (int n = 0; n < kRounds; ++n) {
    for (const ScratchDir* dir : {&a, &b}) {
      const std::string name = (dir == &a ? "A" : "B") + std::to_string(n);
      EXPECT_NE(list.find("font=" + (fs::canonical(dir->path()) / name).string() + "\n"), std::string::npos) << name;
    }
  }
}

TEST(FontList, MergingTwoCopiesKeepsOursFirstThenTheirsAndAtMost64) {
  const std::string head = "runica fonts 1\n";
  const std::string a = Entry("/C/A", "8x8"), b = Entry("/C/B", "10x10", "picture=/C/P.CEL\n");
  std::string many, ourMany;
  for (int n = 0; n < 64; ++n) many += Entry("/C/F" + std::to_string(n), "8x8");
  for (int n = 0; n < 63; ++n) ourMany += Entry("/C/F" + std::to_string(n), "8x8");
  struct Case {
    const char* what;
    std::string theirs, ours, merged;
  };
  const Case cases[] = {
      {"disjoint: ours, then theirs", head + a, head + b, head + b + a},
      {"the same path in both: ours wins", head + Entry("/C/B", "4x25") + a, head + b, head + b + a},
      {"ours full: theirs adds nothing", head + a, head + many, head + many},
      {"bounded to 64, the oldest of theirs dropped", head + a + b, head + ourMany, head + ourMany + a},
      {"their side damaged", head + "font=/C/A\n", head + b, head + b},
      {"their side cut short", (head + a).substr(0, head.size() + 4), head + b, head + b},
      {"their side foreign", "runica state 1\n" + a, head + b, head + b},
      {"our side damaged", head + a, head + "size=8x8\n", head + a},
      {"both damaged: an empty list", "", "garbage", head},
      {"both empty lists", head, head, head},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Platform::StateRecord::MergeFontLists(c.theirs, c.ours), c.merged);
  }
}

TEST(FontList, ARecordThatCannotBeWrittenIsSaidOnceAndSaveGoesOn) {
  ScratchDir dir;
  dir.AddDemoFiles();
  std::ofstream(dir.out() / "state") << "a file where the state folder would be\n";
  const auto r = RunScriptWith(dir, SaveAs("ONE") + SaveAs("TWO"), {});
  EXPECT_EQ(r.exitCode, 255) << r.stderrText;
  EXPECT_EQ(dir.Read("ONE").size(), 6200u);
  EXPECT_EQ(dir.Read("TWO").size(), 6200u);
  const std::string line = "runica-script: the fonts saved cannot be recorded (" + (dir.out() / "state").string() +
                           "/runica: Not a directory); the font itself is saved\n";
  EXPECT_EQ(r.stderrText, line + "script ended\n");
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
