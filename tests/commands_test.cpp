// SPDX-License-Identifier: MIT
// The commands behind the menus: LOAD CEL, LOAD PAL and OLD PAL, CLEAR, SAVE and QUIT, as a
// user works them, and what they leave on the screen, in the colour table and on disk.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "app/glyph_commands.h"
#include "app/runica5.h"
#include "convert/pictures/cel_file.h"
#include "platform/core/colour_table.h"
#include "platform/core/display.h"
#include "platform/core/dos_files.h"
#include "platform/core/keyboard.h"
#include "platform/core/machine.h"
#include "platform/core/runtime.h"
#include "scripts/app_fixtures.h"
#include "support/script_run.h"
#include "vga/vidro2.h"

namespace {

using namespace AppFixtures;
using TestSupport::ReadTextShot;
using TestSupport::ReadVgaShot;
using TestSupport::RunScript;
using TestSupport::ScratchDir;
namespace fs = std::filesystem;

// Copies the table into Bytes so that it compares directly with the palette of a screen shot.
Bytes PowerOn() {
  const auto& p = Platform::ColourTable::PowerOnPalette();
  return {p.begin(), p.end()};
}

// Takes subfolders as well as files. A set has a fixed order, so two snapshots of a folder compare
// equal whatever order the directory iterator gives.
std::set<std::string> Names(const ScratchDir& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir.path())) names.insert(e.path().filename().string());
  return names;
}

// Only trailing spaces go; leading ones stay, so a message that starts in the wrong column still
// fails its comparison.
std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// A folder with the data files and nothing else, so that the browser's lists are short.
void DataFilesOnly(const ScratchDir& dir) {
  // SAMPLE.CEL would otherwise take a row in the browser, and the row numbers given to LoadCel,
  // LoadPal and PickFile in these tests would point at the wrong file.
  dir.AddDemoFiles();
  fs::remove(dir.path() / "SAMPLE.CEL");
}

// ---- LOAD CEL, LOAD PAL, OLD PAL ------------------------------------------------------

TEST(PictureCommands, FilesOfTheWrongSizeAreRefusedWithTheSizeMessage) {
  // The sizes lie one byte either side of the accepted one, plus an empty picture. The exact size
  // is the only one taken.
  struct Case {
    bool picture;
    std::size_t size;
    bool taken;
  } const cases[] = {{true, Convert::kCelBytes - 1, false}, {true, Convert::kCelBytes, true}, {true, Convert::kCelBytes + 1, false}, {true, 0, false},
                     {false, 767, false},  {false, 768, true},  {false, 769, false}};
  // Each case gets its own folder, so a file from one case can't shift the list rows of the next.
  for (const auto& c : cases) {
    SCOPED_TRACE((c.picture ? "picture of " : "palette of ") + std::to_string(c.size));
    ScratchDir dir;
    DataFilesOnly(dir);
    // A.CEL is shown first; B.CEL or B.PAL is the file under test.
    dir.Write("A.CEL", GradientCel());
    // GradientCel(1) is a different picture from the GradientCel() in A.CEL, so the final shot
    // tells which of the two files is on the screen.
    Bytes b = c.picture ? GradientCel(1) : OddPalette();
    // Cuts the data short or pads it with 9s. At 768 bytes nothing changes, which is why the
    // accepted palette can be compared with OddPalette() below.
    b.resize(c.size, 9);
    dir.Write(c.picture ? "B.CEL" : "B.PAL", b);
    // Lists: ".", "..", A.CEL, B.CEL for pictures; ".", "..", A.CEL, B.PAL, ... for all files.
    const std::string choose = Choose(c.picture ? kScreenTitle : kPalletteTitle, kBand1) + PickFile(3);
    // A refused file needs one extra key to dismiss its message. An accepted file shows none, so
    // the same key would go to the bar instead and is left out of the script.
    const auto r = RunScript(dir, LoadCel(2) + choose + (c.taken ? "" : "shot message\nkey x\n") + "shot back\n" +
                                      LeaveBar() + "idle 1\nshot later\n",
                             {.demoFiles = false});
    EXPECT_EQ(r.exitCode, 255) << r.stderrText;

    // The message is read from a text-mode shot, whose rows and columns count from 1 here. Rows 3
    // and 4 must be blank between the explanation and the prompt.
    if (!c.taken) {
      const auto text = ReadTextShot(dir, "message");
      EXPECT_EQ(Trimmed(text.row(1)), "File is " + std::to_string(c.size) + " bytes long.");
      EXPECT_EQ(Trimmed(text.row(2)),
                c.picture ? "This program only accepts full screen CEL's (i.e. 64800 bytes long)"
                          : "This program only accepts standard pallettes (i.e. 768 bytes long)");
      EXPECT_EQ(Trimmed(text.row(3)), "");
      EXPECT_EQ(Trimmed(text.row(4)), "");
      EXPECT_EQ(Trimmed(text.row(5)), "Hit any key to return to RUNICA ...");
      EXPECT_EQ(text.attr(1, 1), 7);
    }
    // Back in the bar: the picture as the command left it, in the palette of PallFile.
    Canvas back(dir.Read("SMALL.FON"));
    // The argument matches that of GradientCel: 1 for an accepted B.CEL. In every other case, an
    // accepted palette included, the picture of A.CEL must still be there.
    back.Picture(c.picture && c.taken ? 1 : 0);
    back.Bar(true);
    const auto shot = ReadVgaShot(dir, "back");
    ExpectRows(shot, back);
    // Loading a picture doesn't change the palette in use: an accepted B.CEL is still shown in
    // PALLETTE.COL. Only an accepted B.PAL replaces it.
    const Bytes palette = !c.picture && c.taken ? OddPalette() : dir.Read("PALLETTE.COL");
    EXPECT_EQ(shot.palette, palette);
    // The second shot comes after the bar has been left, so the palette must outlast the command
    // that set it.
    EXPECT_EQ(ReadVgaShot(dir, "later").palette, palette);
  }
}

// Follows one chosen palette through later commands. It must survive loading a picture, and after
// OLD PAL a further picture load must not bring it back. The row number 2 means 0.PAL in the list
// of all files but A.CEL in the list of pictures.
TEST(PictureCommands, ChosenPaletteStaysUntilOldPal) {
  ScratchDir dir;
  DataFilesOnly(dir);
  dir.Write("A.CEL", GradientCel());
  dir.Write("0.PAL", OddPalette());
  // "*.*": ".", "..", 0.PAL, A.CEL, ...; "*.cel": ".", "..", A.CEL.
  const auto r = RunScript(dir,
                           LoadPal(2) + "idle 1\nshot pal\n" + LoadCel(2) + "idle 1\nshot cel\n" +
                               Choose(kPalletteTitle, kBand2) + "shot old\n" + LeaveBar() + LoadCel(2) +
                               "idle 1\nshot cel2\n",
                           {.demoFiles = false});
  EXPECT_EQ(r.exitCode, 255) << r.stderrText;
  const Bytes standard = dir.Read("PALLETTE.COL");
  EXPECT_EQ(ReadVgaShot(dir, "pal").palette, OddPalette());
  EXPECT_EQ(ReadVgaShot(dir, "cel").palette, OddPalette());
  EXPECT_EQ(ReadVgaShot(dir, "old").palette, standard);
  EXPECT_EQ(ReadVgaShot(dir, "cel2").palette, standard);
  // OLD PAL stays in graphics mode: three trips to the browser, three returns.
  EXPECT_EQ(LogCount(r, "mode 3"), 3);
}

// Opens the browser a second time and leaves it with Esc and Y. The picture loaded before must be
// drawn again with the bar over it, since the browser has replaced the screen in between.
TEST(PictureCommands, LeavingTheBrowserChangesNothing) {
  ScratchDir dir;
  DataFilesOnly(dir);
  dir.Write("A.CEL", GradientCel());
  const auto r = RunScript(dir, LoadCel(2) + Choose(kScreenTitle, kBand1) + "key enter\nkey esc\nkey y\nshot back\n",
                           {.demoFiles = false});
  Canvas back(dir.Read("SMALL.FON"));
  back.Picture();
  back.Bar(true);
  const auto shot = ReadVgaShot(dir, "back");
  ExpectRows(shot, back);
  EXPECT_EQ(shot.palette, dir.Read("PALLETTE.COL"));
}

// Covers palette files that disappear while the program runs, in three steps that build on each
// other: the default is erased and another palette chosen, OLD PAL is asked for the missing
// default, and then the chosen file is erased as well. The steps can't be reordered, because each
// one relies on the rows and files the step before has left.
TEST(PictureCommands, PaletteThatVanishedLeavesTheColourTableAndTheProgramGoesOn) {
  ScratchDir dir;
  DataFilesOnly(dir);
  dir.Write("PALLETTE.COL", OddPalette());
  Bytes other = OddPalette();
  // 63 is odd, so no byte can equal its own mirror: 63 - b == b has no whole solution. The two
  // palettes therefore differ in every byte, and a shot can't match the wrong one.
  for (auto& b : other) b = static_cast<std::uint8_t>(63 - b);
  dir.Write("0.PAL", other);
  // "*.*": ".", "..", 0.PAL, PALLETTE.COL, SMALL.FON. PALLETTE.COL is erased in the browser
  // (the cursor stays on row 4, now SMALL.FON), then 0.PAL is chosen one row up.
  const std::string erasePallette =
      Choose(kPalletteTitle, kBand1) + "key enter\n" + Repeat("key down", 3) + "key d\nkey y\nkey up\nkey enter\n";
  // Then 0.PAL itself is erased and the browser left: its reload fails too.
  const std::string eraseChosen =
      Choose(kPalletteTitle, kBand1) + "key enter\n" + Repeat("key down", 2) + "key d\nkey y\nkey esc\nkey y\n";
  const auto r = RunScript(dir,
                           erasePallette + "shot chosen\n" + LeaveBar() + Choose(kPalletteTitle, kBand2) + "shot old\n" +
                               LeaveBar() + eraseChosen + "shot gone\n",
                           {.demoFiles = false});
  EXPECT_EQ(r.exitCode, 255) << r.stderrText;
  // The exit code alone doesn't show why the program ended, so the error text is searched for as
  // well.
  EXPECT_TRUE(r.stderrText.find("Runtime error") == std::string::npos) << r.stderrText;
  EXPECT_FALSE(dir.Has("PALLETTE.COL"));
  EXPECT_FALSE(dir.Has("0.PAL"));
  // The chosen palette is loaded; OLD PAL finds no default and keeps it; a failed reload
  // after the mode switch leaves the power-on colours.
  EXPECT_EQ(ReadVgaShot(dir, "chosen").palette, other);
  EXPECT_EQ(ReadVgaShot(dir, "old").palette, other);
  EXPECT_EQ(ReadVgaShot(dir, "gone").palette, PowerOn());
}

TEST(PictureCommands, ReadOnlyPictureAndPaletteAreTaken) {
  ScratchDir dir;
  DataFilesOnly(dir);
  dir.Write("A.CEL", GradientCel());
  dir.Write("0.PAL", OddPalette());
  for (const char* name : {"A.CEL", "0.PAL"}) {
    // fs::permissions replaces the whole mode by default, so no write bit is left for anyone. A
    // command that opened these files for writing as well as reading could be refused here.
    fs::permissions(dir.path() / name, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  }
  const auto r = RunScript(dir, LoadPal(2) + LoadCel(2) + "idle 1\nshot s\n", {.demoFiles = false});
  EXPECT_EQ(r.exitCode, 255) << r.stderrText;
  const auto shot = ReadVgaShot(dir, "s");
  EXPECT_EQ(shot.palette, OddPalette());
  // One pixel is enough to show that A.CEL was drawn; the palette check above covers the other
  // file.
  EXPECT_EQ(shot.at(200, 100), Gradient(200, 100));
}

// ---- CLEAR ----------------------------------------------------------------------------

struct WithPicture : ::testing::Test {
  ScratchDir dir;
  void SetUp() override {
    DataFilesOnly(dir);
    dir.Write("A.CEL", GradientCel());
  }
  // Each script starts in the bar with A.CEL already on the screen, so it holds only the steps
  // under test. SetUp has put the data files in place, hence demoFiles is false.
  TestSupport::ScriptResult Run(const std::string& script) {
    return RunScript(dir, LoadCel(2) + script, {.demoFiles = false});
  }
  // The "A" cell of a font file saved at w x h.
  std::uint8_t AByte(const Bytes& file, int w, int h, int i, int j) const {
    // Glyphs start at the space, and each is stored column by column with h bytes a column; i and
    // j count from 1. At 20 x 10, column 1 row 1 is byte (33 * 20 + 0) * 10 + 0 = 6600, and column
    // 20 row 10 is byte 6799. at() throws if the file is too short.
    return file.at(static_cast<std::size_t>(((65 - 32) * w + (i - 1)) * h + (j - 1)));
  }
};

// A CLEAR that emptied just the current 10 x 10 box would leave columns 11 to 20 of the wide "A"
// behind. Saving at 20 wide again makes such a remainder visible in GONE. KEPT is saved after the
// question was answered N, with an ignored X before it, to show that asking alone changes nothing.
TEST_F(WithPicture, ClearAnsweredNKeepsTheStoreAndYEmptiesEveryCellWhole) {
  // "A" is captured 20 wide; CLEAR runs at 10 x 10; the store is saved 20 wide again.
  const std::string wide = Repeat("key `", 10), narrow = Repeat("key ~", 10);
  const auto r = Run(wide + Capture(60, 70, "A") + narrow + Choose(kLettersTitle, kBand1) + "shot ask\nkey x\nkey n\n" +
                     LeaveBar() + wide + SaveAs("KEPT") + narrow + Choose(kLettersTitle, kBand1) + "key y\n" +
                     LeaveBar() + wide + SaveAs("GONE"));
  Canvas ask(dir.Read("SMALL.FON"));
  ask.Letter(5, 2, "ARE YOU SURE YOU WISH TO CLEAR THE FONT? (Y/N)");
  ExpectRows(ReadVgaShot(dir, "ask"), ask);

  const Bytes kept = dir.Read("KEPT"), gone = dir.Read("GONE");
  // 62 glyphs of 20 x 10 are 12400 bytes. The sizes are asserted first, because the loops below
  // index into KEPT.
  ASSERT_EQ(kept.size(), 62u * 20 * 10);
  ASSERT_EQ(gone.size(), 62u * 20 * 10);
  for (int i = 1; i <= 20; ++i) {
    // Capture(60, 70) takes its first pixel at 61, 71, so column i and row j of the cell hold the
    // pixel at 60 + i, 70 + j.
    for (int j = 1; j <= 10; ++j) ASSERT_EQ(AByte(kept, 20, 10, i, j), Gradient(60 + i, 70 + j));
  }
  EXPECT_EQ(gone, Bytes(gone.size(), 0));
  // Capture, two SAVEs and CLEAR beep; CLEAR alone has no pause after its beep.
  EXPECT_EQ(LogCount(r, "tone 200"), 4);
  EXPECT_EQ(LogCount(r, "delay 1500"), 3);
}

// ---- SAVE -----------------------------------------------------------------------------

TEST(SaveCommand, StraightAfterStartWritesZeroBytesAndEnterAloneWritesNothing) {
  ScratchDir dir;
  dir.AddDemoFiles();
  // Taken before the program runs, as the reference for which files it has added.
  const auto before = Names(dir);
  const auto r = RunScript(dir, Choose(kLettersTitle, kBand3) + "key enter\nshot back\n" + LeaveBar() +
                                    SaveAs("EMPTY"), {.demoFiles = false});
  Canvas back(dir.Read("SMALL.FON"));
  // No picture has been loaded, so the expected screen has nothing but the bar on it.
  back.Bar(true);
  ExpectRows(ReadVgaShot(dir, "back"), back);
  auto after = Names(dir);
  // EMPTY is the one file the second SAVE may add. Whatever else remains beyond the earlier names
  // would come from the Enter without a name.
  after.erase("EMPTY");
  EXPECT_EQ(after, before);
  // 62 glyphs of 10 x 10 give 6200 bytes, all zero because nothing has been captured.
  EXPECT_EQ(dir.Read("EMPTY"), Bytes(6200, 0));
  // Two SAVEs were begun but one beep is logged: the one without a name ends silently.
  EXPECT_EQ(LogCount(r, "tone 200"), 1);
}

// "_" and "\" come after "Z" in ASCII and are dropped, so the Backspace that follows them removes
// "B". What is left is "A" and then "c" raised to "C", which also gives the file its name, AC.
TEST(SaveCommand, NameEntryTakesSpaceToZUpperCasedAndBackspace) {
  ScratchDir dir;
  // Backspace on nothing, lower case, two ignored keys, Backspace over "B".
  RunScript(dir, Choose(kLettersTitle, kBand3) +
                     "key backspace\nkey a\nkey B\nkey _\nkey \\\nkey backspace\nkey c\nshot name\nkey enter\n");
  Canvas want(dir.Read("SMALL.FON"));
  want.Letter(5, 2, "WHAT WOULD YOU LIKE TO CALL THE FONT :");
  want.Letter(236, 2, "A");
  // Characters stand 6 pixels apart, so the second one starts at 236 + 6 = 242.
  want.Letter(242, 2, "C");
  ExpectRows(ReadVgaShot(dir, "name"), want);
  EXPECT_EQ(dir.Read("AC").size(), 6200u);
}

// The field shows the end of the name once it has more than 14 characters. Sixteen letters A to P
// show C to P; each Backspace brings one letter back on the left, until at 14 and below the whole
// name is visible.
TEST(SaveCommand, LongNamesShowTheirLast14Characters) {
  ScratchDir dir;
  // 250 letters leave room for five more: B to F are taken and G to K ignored. The last 14 of
  // those 255 characters are nine A's and BCDEF.
  const std::string lots(250, 'A');
  // Name keys past the 255th are ignored.
  RunScript(dir, Choose(kLettersTitle, kBand3) + "type ABCDEFGHIJKLMNOP\nshot n16\nkey backspace\nshot n15\n"
                     "key backspace\nshot n14\nkey backspace\nshot n13\n" + Repeat("key backspace", 13) +
                     "type " + lots + "BCDEFGHIJK\nshot n255\nkey enter\n");
  const struct {
    const char* shot;
    const char* field;
  } cases[] = {{"n16", "CDEFGHIJKLMNOP"}, {"n15", "BCDEFGHIJKLMNO"}, {"n14", "ABCDEFGHIJKLMN"},
               {"n13", "ABCDEFGHIJKLM"},  {"n255", "AAAAAAAAABCDEF"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shot);
    Canvas want(dir.Read("SMALL.FON"));
    want.Letter(5, 2, "WHAT WOULD YOU LIKE TO CALL THE FONT :");
    want.Letter(236, 2, c.field);
    ExpectRows(ReadVgaShot(dir, c.shot), want);
  }
  // The display is shortened but the name isn't: the file carries all 255 characters.
  EXPECT_EQ(dir.Read(lots + "BCDEF").size(), 6200u);
}

TEST(SaveCommand, ExistingFileIsReplacedOnlyOnY) {
  ScratchDir dir;
  dir.AddDemoFiles();
  // Three bytes can't be mistaken for a font of 6200, so the content shows whether the file was
  // replaced.
  const Bytes old = {'o', 'l', 'd'};
  dir.Write("font", old);  // names match without regard to case
  const std::string save = Choose(kLettersTitle, kBand3) + "type FONT\nkey enter\n";
  // The first SAVE is refused with N, after an X that must not count as an answer; the second is
  // accepted with Y.
  const auto r = RunScript(dir, save + "shot ask\nkey x\nkey n\n" + LeaveBar() + save + "key y\n", {.demoFiles = false});
  Canvas ask(dir.Read("SMALL.FON"));
  ask.Letter(5, 2, "WHAT WOULD YOU LIKE TO CALL THE FONT :");
  ask.Letter(236, 2, "FONT");
  ask.Letter(5, 20, "FILE EXISTS. REPLACE? (Y/N)");
  ExpectRows(ReadVgaShot(dir, "ask"), ask);
  EXPECT_EQ(dir.Read("font"), Bytes(6200, 0));
  // The existing file is rewritten under its own lower-case name. A second file that differs only
  // in case would leave two that match the same typed name.
  EXPECT_EQ(Names(dir).count("FONT"), 0u);
  // The refused SAVE must not beep, so the single tone belongs to the accepted one.
  EXPECT_EQ(LogCount(r, "tone 200"), 1);
}

// The glyph is captured in a 12 x 12 box and saved after the box has gone back to 10 x 10. Writing
// the captured size would shift every later offset, so the whole file is checked, not just "A".
TEST_F(WithPicture, SaveCutsEachGlyphToTheBoxSize) {
  const auto r = Run(Repeat("key `", 2) + Repeat("key tab", 2) + Capture(60, 70, "A") + Repeat("key ~", 2) +
                     Repeat("key shift-tab\nidle 1", 2) + SaveAs("CUT"));
  const Bytes file = dir.Read("CUT");
  ASSERT_EQ(file.size(), 6200u);
  for (std::size_t k = 0; k < file.size(); ++k) {
    // "A" is glyph 65 - 32 = 33 and a glyph takes 100 bytes, which gives 3300 to 3399. Byte 3345
    // is column 5, row 6, and so the pixel at 65, 76.
    const bool inA = k >= 3300 && k < 3400;
    const int i = static_cast<int>(k % 100 / 10) + 1, j = static_cast<int>(k % 10) + 1;
    ASSERT_EQ(file[k], inA ? Gradient(60 + i, 70 + j) : 0) << "offset " << k;
  }
}

// SAVE's outcomes, in-process so that the display can be seen during the closing pause.
class KeysHost final : public Platform::Host {
 public:
  explicit KeysHost(std::string keys) : keys_(std::move(keys)) {}
  Bytes atPause;   // the display during the 1500 ms pause
  void MousePolled() override {}
  void KeyboardEmpty() override {
    // When the keys run out the program is halted with 255. A prompt the test didn't expect then
    // shows up as a wrong exit code instead of a wait without end.
    if (next_ == keys_.size()) Platform::Runtime::Halt(255);
    // Hands over one key each time the program finds the keyboard empty, so each prompt gets its
    // own key in the order of the string.
    Platform::Keyboard::Push({static_cast<std::uint8_t>(keys_[next_++]), 0});
  }
  void KeyTested() override {}
  void Delay(std::uint32_t ms) override {
    // The pixels are copied, because the display memory goes on changing after the pause. 64000 is
    // 320 x 200 at one byte a pixel. With no such pause, atPause stays empty and the size check in
    // the test fails.
    if (ms == 1500) atPause.assign(Platform::Display::Graphics(), Platform::Display::Graphics() + 64000);
  }
  void Tone(std::uint32_t) override {}
  void ModeSet(std::uint8_t) override {}
  void PointerMoved(int, int) override {}

 private:
  std::string keys_;
  std::size_t next_ = 0;
};

class InFolder {
 public:
  // The old folder is stored before the body changes it, as members are initialised first. The
  // current folder belongs to the whole process, so the destructor must put it back, also when an
  // exception leaves the scope.
  explicit InFolder(const fs::path& p) : back_(fs::current_path()) { fs::current_path(p); }
  ~InFolder() { fs::current_path(back_); }

 private:
  fs::path back_;
};

TEST(SaveCommand, FailuresAreReportedAndTheProgramGoesOn) {
  // ReadOnly and Old both put a FONT of three bytes in place; ReadOnly then takes away the right
  // to write it.
  enum class Prep { None, ReadOnly, Directory, Old };
  struct Case {
    const char* what;
    Prep prep;
    const char* name;
    // Whether the replace question is expected. It decides both if a Y is supplied and if the
    // question is drawn on the expected screen.
    bool asked;
    long long writable;   // bytes that can be written before the disk is full, or -1
    const char* line1;
    const char* line2;
  } const cases[] = {
      {"written", Prep::None, "FONT", false, -1, "FILE HAS BEEN WRITTEN TO DISK", ""},
      {"read-only target", Prep::ReadOnly, "FONT", true, -1, "FILE NOT WRITTEN", "ACCESS DENIED"},
      {"a directory", Prep::Directory, "FONT", false, -1, "FILE NOT WRITTEN", "ACCESS DENIED"},
      {"missing directory", Prep::None, "NODIR/FONT", false, -1, "FILE NOT WRITTEN", "PATH NOT FOUND"},
      {"disk full", Prep::Old, "FONT", true, 1000, "FILE NOT WRITTEN", "DISK FULL"},
  };
  const Bytes old = {'o', 'l', 'd'};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.AddDemoFiles();
    if (c.prep == Prep::ReadOnly || c.prep == Prep::Old) dir.Write("FONT", old);
    if (c.prep == Prep::ReadOnly) fs::permissions(dir.path() / "FONT", fs::perms::owner_read);
    if (c.prep == Prep::Directory) fs::create_directory(dir.path() / "FONT");

    // "\r" ends the name. The Y is added only where the question comes up.
    KeysHost host(std::string(c.name) + "\r" + (c.asked ? "Y" : ""));
    Platform::RunResult result;
    {
      // The inner scope returns to the former folder before the results are checked; the checks
      // use paths from dir.
      InFolder in(dir.path());
      result = Platform::RunProgram(host, {}, [&] {
        Vidro2::Init();
        Runica5::Setup();
        // Set after Setup, so that the limit applies to SAVE alone, and lifted afterwards so that
        // it doesn't carry over into later cases.
        Platform::Dos::InjectWriteFailureAfter(c.writable);
        Runica5::Save_the_font();
        Platform::Dos::InjectWriteFailureAfter(-1);
      });
    }
    // Zero means the body ran to its end: SAVE returned after the failure and didn't stop the
    // program or ask for more keys.
    EXPECT_EQ(result.exitCode, 0) << result.errorMessage;

    Canvas want(dir.Read("SMALL.FON"));
    want.Letter(5, 2, "WHAT WOULD YOU LIKE TO CALL THE FONT :");
    want.Letter(236, 2, c.name);
    if (c.asked) want.Letter(5, 20, "FILE EXISTS. REPLACE? (Y/N)");
    want.Letter(5, 100, c.line1);
    want.Letter(5, 110, c.line2);
    ASSERT_EQ(host.atPause.size(), 64000u);
    TestSupport::VgaShot shot;
    // Only the pixels are filled in, as the comparison here is of the screen's rows and no palette
    // was recorded.
    shot.pixels = host.atPause;
    ExpectRows(shot, want);

    if (c.prep == Prep::None && std::string(c.line2).empty()) {
      EXPECT_EQ(dir.Read("FONT").size(), 6200u);
    }
    // A failed SAVE must leave the old font intact. With a full disk the failure comes after 1000
    // of 6200 bytes, so writing straight over the old file would already have destroyed it.
    if (c.prep == Prep::ReadOnly || c.prep == Prep::Old) {
      EXPECT_EQ(dir.Read("FONT"), old);
    }
    if (c.prep == Prep::Directory) {
      EXPECT_TRUE(fs::is_directory(dir.path() / "FONT"));
    }
    // Nothing but the data files and the target is left in the folder.
    for (const auto& n : Names(dir)) EXPECT_TRUE(n == "FONT" || n == "SMALL.FON" || n == "PALLETTE.COL" || n == "SAMPLE.CEL") << n;
  }
}

// ---- QUIT -----------------------------------------------------------------------------

TEST(QuitCommand, EndsInTextModeWithTheSignOffAndWritesNothing) {
  ScratchDir dir;
  dir.AddDemoFiles();
  dir.Write("A.CEL", GradientCel());
  // Taken after A.CEL is written, so the comparison at the end covers just what the program itself
  // adds or removes.
  const auto before = Names(dir);
  // A letter captured and never saved: QUIT asks nothing.
  const auto r = RunScript(dir, LoadCel(2) + Capture(60, 70, "A") + Choose(kOtherTitle, kBand2), {.demoFiles = false});
  EXPECT_EQ(r.exitCode, 0) << r.stderrText;
  // The next line subtracts 2 from an unsigned size, which would wrap round on a shorter log.
  ASSERT_GE(r.log.size(), 2u);
  // Text mode must be the last thing set before the exit, so that the user isn't left in graphics
  // mode.
  EXPECT_EQ(r.log[r.log.size() - 2], "mode 3");
  EXPECT_EQ(r.log.back(), "exit 0");
  EXPECT_EQ(Names(dir), before);
  std::string signOff;
  for (const char* line : {"Runica 5.000 - font grabber", "Thank you for using Runica.", "", ""}) {
    std::string padded(line);
    // Each line is filled with spaces to 76 characters and ended with CR LF. The two empty lines
    // are written out in full as well, so the four lines make 4 * 78 = 312 bytes.
    padded.resize(76, ' ');
    signOff += padded + "\r\n";
  }
  EXPECT_EQ(r.stdoutText, signOff);
}

}  // namespace
