// SPDX-License-Identifier: MIT
// tests/browser_test.cpp — the text-mode file browser as a user works it: the drive prompt,
// the list and its flags, cursor walks, directories, the quit and delete questions, erase
// refusals, and lists that are full, empty or of a path that does not exist.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "browser/dirstuf.h"
#include "browser/newgtxt.h"
#include "mouse/newrat.h"
#include "platform/core/console.h"
#include "platform/core/display.h"
#include "platform/core/dos_files.h"
#include "platform/core/host.h"
#include "platform/core/keyboard.h"
#include "platform/core/machine.h"
#include "platform/core/runtime.h"
#include "platform/script/script_host.h"
#include "support/script_run.h"

namespace {

namespace fs = std::filesystem;
using TestSupport::ReadTextShot;
using TestSupport::ScratchDir;
using TestSupport::TextShot;

// The tests find the cursor by this attribute, so no other row of the list may be drawn in it.
constexpr std::uint8_t kHighlight = 47;

// The start-up steps the browser needs, then text mode, as the picture command leaves it.
void StartBrowser() {
  // Must run inside the program's run, as both callers do, and after the host root is set.
  NewRat::Init();
  NewGTxt::Init();
  DirStuf::Init();
  Platform::Display::SetVideoMode(3);
}

// "C:\..." naming a host folder while the host root is "/", with the final backslash.
std::string DosPath(const fs::path& p) {
  std::string s = "C:";
  for (char c : p.string()) s.push_back(c == '/' ? '\\' : c);
  if (s.back() != '\\') s.push_back('\\');
  return s;
}

// The temporary stream closes at the end of the statement, so the file is complete before the next
// step.
void Touch(const fs::path& p) { std::ofstream(p) << "x"; }

// Clears all three write bits and leaves the others, so a folder treated this way can still be
// read.
void MakeReadOnly(const fs::path& p) {
  fs::permissions(p, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
}

// `returned` is set only after Browse comes back. While it is false, the run ended inside the
// browser, and the empty `result` says nothing about a choice, so tests check `returned` first.
struct Browsed {
  ScriptHost::Outcome outcome;
  bool returned = false;
  std::string result;
};

// Runs the browser on the scripted host with shots in dir.out(). With `asRoot` the folder
// is the root "C:\" of the host for the run.
Browsed RunBrowser(const ScratchDir& dir, const std::string& script, bool asRoot,
                   const std::string& mask = "*.cel", const std::function<void()>& before = {}) {
  std::vector<ScriptHost::Step> steps;
  std::string error;
  // A script that does not parse fails the test here, but the run still takes place with the steps
  // that were read.
  EXPECT_TRUE(ScriptHost::ParseScript(script, steps, error)) << error;
  ScriptHost::Options options;
  options.shotsDir = dir.out().string();
  Browsed b;
  b.outcome = ScriptHost::Run(steps, options, [&] {
    // The root comes first so that everything the browser does already sees the scratch folder as
    // C:\.
    if (asRoot) Platform::Dos::SetHostRoot(dir.path().string());
    StartBrowser();
    // Runs after the start-up steps, so what it plants in the browser's lists is still there when
    // Browse begins.
    if (before) before();
    b.result = DirStuf::Browse(mask);
    b.returned = true;
  });
  // The root is shared by the whole process, so it is put back for the next test.
  Platform::Dos::SetHostRoot("/");
  return b;
}

// Window row r (1..20) of the list is screen row r + 2; columns 2..20.
std::string ListRow(const TextShot& s, int r) { return s.row(r + 2).substr(1, 19); }

// The name takes the first 14 columns of a row. On a blank row the search finds nothing and npos +
// 1 wraps to 0, which gives an empty name.
std::string NameOn(const TextShot& s, int r) {
  std::string name = s.row(r + 2).substr(1, 14);
  return name.substr(0, name.find_last_not_of(' ') + 1);
}

// One cell per row is enough to find the cursor. The result is 0 when no row is highlighted, as
// when the cursor stands on the end marker.
int HighlightedRow(const TextShot& s) {
  for (int r = 1; r <= 20; ++r)
    if (s.attr(2, r + 2) == kHighlight) return r;
  return 0;
}

// A list row that holds no entry: blank in the list window's fill (13) as the browser
// screen was first drawn, or in black (0) once the window was cleared for a new reading.
constexpr std::uint8_t kFilled = 13;
constexpr std::uint8_t kCleared = 0;
// Both character and attribute count: a blank left in an entry's colour is not an empty row.
bool RowIsBlank(const TextShot& s, int r, std::uint8_t attr) {
  for (int c = 2; c <= 20; ++c)
    if (s.ch(c, r + 2) != ' ' || s.attr(c, r + 2) != attr) return false;
  return true;
}

// Columns count from 1 as on the screen, while the row's string counts from 0.
std::string Text(const TextShot& s, int column, int row, std::size_t length) {
  return s.row(row).substr(static_cast<std::size_t>(column - 1), length);
}

// The name must not exceed 14 characters, or the unsigned padding length wraps. "RO.CEL" gets 8
// blanks, then the five flag columns, which makes the 19 columns of ListRow.
std::string FileRow(const std::string& name, const std::string& flags) {
  return name + std::string(14 - name.size(), ' ') + flags;
}

// F01.CEL .. Fnn.CEL in a root folder.
void NumberedFiles(const ScratchDir& dir, int count) {
  // Two digits keep the order of names equal to the order of numbers: F02 comes before F10.
  for (int i = 1; i <= count; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%02d.CEL", i);
    Touch(dir.path() / name);
  }
}

// Reads the number in the first row's name, so F06.CEL gives 6. It works only on folders from
// NumberedFiles; another name would make stoi throw.
int TopOf(const TextShot& s) { return std::stoi(NameOn(s, 1).substr(1, 2)); }

TEST(Prev, CutsThePathAfterItsPreviousBackslash) {
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\DOS\\SUB\\", "C:\\DOS\\"}, {"C:\\DOS\\", "C:\\"}, {"C:\\DOS", "C:\\"}, {"C:\\", "C:\\"},
      {"SUB\\", "SUB\\"},              {"", ""},            {"\\", "\\"},       {"A\\\\", "A\\"},
  };
  for (const auto& [path, prev] : cases) EXPECT_EQ(DirStuf::Prev(path), prev) << path;
}

TEST(Browser, ListsSubDirectoriesThenMatchingFilesWithTheirFlags) {
  ScratchDir dir;
  const fs::path sub = dir.path() / "SUB";
  fs::create_directories(sub / "A");
  fs::create_directories(sub / "B");
  fs::create_directories(sub / ".hid");
  // Read-only only after its creation; the flags column must then show R in place of <DIR>.
  MakeReadOnly(sub / "B");
  Touch(sub / "X.CEL");
  Touch(sub / "RO.CEL");
  MakeReadOnly(sub / "RO.CEL");
  Touch(sub / ".h.cel");
  Touch(sub / "NOTE.TXT");

  // The folder is typed as a full path and is not the root, so the list begins with "." and "..".
  const auto b = RunBrowser(dir, "type " + DosPath(sub) + "\nkey enter\nshot list\nkey esc\nkey Y\n", false);
  ASSERT_TRUE(b.returned);
  EXPECT_EQ(b.result, "");
  const auto s = ReadTextShot(dir, "list");

  EXPECT_EQ(ListRow(s, 1), FileRow(".", "<DIR>"));
  EXPECT_EQ(ListRow(s, 2), FileRow("..", "<DIR>"));
  EXPECT_EQ(ListRow(s, 3), FileRow("A", "<DIR>"));
  EXPECT_EQ(ListRow(s, 4), FileRow("B", "...R "));   // read-only sub-directory: 17
  // The short name is not fixed by this test, so only the flags and, below, the extension are
  // compared.
  EXPECT_EQ(ListRow(s, 5).substr(14), "A.H. ");       // the hidden file, under its short name
  EXPECT_NE(NameOn(s, 5).find(".CEL"), std::string::npos);
  EXPECT_EQ(ListRow(s, 6), FileRow("RO.CEL", "A..R "));
  EXPECT_EQ(ListRow(s, 7), FileRow("X.CEL", "A... "));
  for (int r = 8; r <= 20; ++r) EXPECT_TRUE(RowIsBlank(s, r, kFilled)) << r;
  // Seven entries fill slots 1 to 7, so the end marker sits in slot 8, and Bot is its index. Both
  // globals keep their values after the run.
  EXPECT_EQ(DirStuf::Bot, 8);
  EXPECT_EQ(DirStuf::FileList.Files[8], DirStuf::kEndMarker);

  // Colours: the cursor row, red directories, yellow for everything else, whole rows.
  const std::uint8_t rowAttr[] = {kHighlight, 4, 4, 14, 14, 14, 14};
  // Every column is checked, so a colour that covers only the name would fail. The read-only
  // folder B in row 4 is yellow, not red like the other directories.
  for (int r = 1; r <= 7; ++r)
    for (int c = 2; c <= 20; ++c) EXPECT_EQ(s.attr(c, r + 2), rowAttr[r - 1]) << c << "," << r;

  // The rest of the browser screen.
  EXPECT_EQ(s.row(1), std::string(24, ' ') + "Runica file browser 5.000" + std::string(31, ' '));
  EXPECT_EQ(s.row(25), std::string(80, ' '));
  for (int c = 1; c <= 80; ++c) {
    EXPECT_EQ(s.attr(c, 1), 29);
    EXPECT_EQ(s.attr(c, 25), 30);
  }
  // 218 and 217 are the upper left and lower right corners of a single-line frame in code page
  // 437. They place the list's frame at columns 1 to 21 and the right one at 25 to 78. The casts
  // are needed because char may be signed.
  EXPECT_EQ(static_cast<std::uint8_t>(s.ch(1, 2)), 218);
  EXPECT_EQ(static_cast<std::uint8_t>(s.ch(21, 23)), 217);
  EXPECT_EQ(static_cast<std::uint8_t>(s.ch(25, 2)), 218);
  EXPECT_EQ(static_cast<std::uint8_t>(s.ch(78, 23)), 217);
  EXPECT_EQ(s.attr(78, 23), 13);
  const std::string path = DosPath(sub);
  EXPECT_EQ(Text(s, 30, 3, path.size()), path);
  EXPECT_EQ(s.attr(30, 3), 29);
  EXPECT_FALSE(Platform::Display::CursorVisible());
  // rfind from position 0 tests the beginning only: the transcript must open with the prompt and
  // the typed path, whatever follows.
  EXPECT_EQ(Platform::Console::Transcript().rfind("Enter drive (eg. C:\\) :" + path, 0), 0u);
}

// A walk of cursor presses: `count` presses of Down ('d') or Up ('u'), each changing Top
// and Curs by the given steps.
struct Leg {
  char key;
  int count, topStep, cursStep;
};
// The legs run one after another, each from where the previous one ended, starting at Top 1 with
// the cursor on row 1.
struct Walk {
  int entries;
  std::vector<Leg> legs;
};

TEST(Browser, CursorKeysWalkAndScrollTheList) {
  // With 30 entries, 9 presses take the cursor to row 10, the next 10 scroll Top from 1 to 11
  // while it stays there, and 10 more take it to row 20, entry 11 + 20 - 1 = 30. Two further
  // presses change nothing. Going up mirrors this. Lists of up to 20 entries never scroll. The
  // last short leg of each direction tests the stop at the end.
  const Walk walks[] = {
      {5, {{'d', 4, 0, 1}, {'d', 2, 0, 0}, {'u', 4, 0, -1}, {'u', 2, 0, 0}}},
      {20, {{'d', 19, 0, 1}, {'d', 2, 0, 0}, {'u', 19, 0, -1}, {'u', 1, 0, 0}}},
      {30,
       {{'d', 9, 0, 1}, {'d', 10, 1, 0}, {'d', 10, 0, 1}, {'d', 2, 0, 0},
        {'u', 10, 0, -1}, {'u', 10, -1, 0}, {'u', 9, 0, -1}, {'u', 2, 0, 0}}},
  };
  for (const auto& w : walks) {
    SCOPED_TRACE(testing::Message() << w.entries << " entries");
    ScratchDir dir;
    NumberedFiles(dir, w.entries);
    // Shot w0 is the list before a key is pressed; shot wN follows press N, so each step can be
    // checked by itself.
    std::string script = "type C:\\\nkey enter\nshot w0\n";
    int presses = 0;
    for (const auto& leg : w.legs)
      for (int i = 0; i < leg.count; ++i)
        script += std::string(leg.key == 'd' ? "key down" : "key up") + "\nshot w" + std::to_string(++presses) + "\n";
    script += "key esc\nkey Y\n";
    ASSERT_TRUE(RunBrowser(dir, script, true).returned);

    // Top and cursor as the legs predict them, kept in step with the shots by `press`.
    int top = 1, curs = 1, press = 0;
    auto check = [&] {
      const auto s = ReadTextShot(dir, "w" + std::to_string(press));
      EXPECT_EQ(TopOf(s), top) << "after press " << press;
      EXPECT_EQ(HighlightedRow(s), curs) << "after press " << press;
    };
    check();
    for (const auto& leg : w.legs) {
      for (int i = 0; i < leg.count; ++i) {
        ++press;
        top += leg.topStep;
        curs += leg.cursStep;
        check();
      }
    }
  }
}

TEST(Browser, EntersAndLeavesDirectoriesAndReturnsTheChosenPath) {
  ScratchDir dir;
  fs::create_directories(dir.path() / "PICS" / "SUB");
  Touch(dir.path() / "PICS" / "LOGO.CEL");
  // The walk enters PICS, goes two rows down into SUB, leaves it by ".", then leaves PICS by "..".
  // The last line enters PICS again and goes three rows down to LOGO.CEL in row 4, which ends
  // Browse with its full path.
  const auto b = RunBrowser(dir,
                            "type C:\\\nkey enter\nshot root\n"
                            "key enter\nshot pics\n"
                            "key down\nkey down\nkey enter\nshot sub\n"
                            "key enter\nshot dot\n"
                            "key down\nkey enter\nshot dotdot\n"
                            "key enter\nkey down\nkey down\nkey down\nkey enter\n",
                            true);
  ASSERT_TRUE(b.returned);
  EXPECT_EQ(b.result, "C:\\PICS\\LOGO.CEL");

  struct Seen {
    const char* shot;
    std::string path;
    std::vector<std::string> names;
    std::uint8_t below;   // the rows under the list
  };
  // The root lists no "." or "..". Only the first reading still has the fill of the fresh screen
  // under the list; each later one follows a clearing of the window.
  const Seen seen[] = {
      {"root", "C:\\", {"PICS"}, kFilled},
      {"pics", "C:\\PICS\\", {".", "..", "SUB", "LOGO.CEL"}, kCleared},
      {"sub", "C:\\PICS\\SUB\\", {".", ".."}, kCleared},
      {"dot", "C:\\PICS\\", {".", "..", "SUB", "LOGO.CEL"}, kCleared},     // "." goes up as well
      {"dotdot", "C:\\", {"PICS"}, kCleared},
  };
  for (const auto& v : seen) {
    SCOPED_TRACE(v.shot);
    const auto s = ReadTextShot(dir, v.shot);
    EXPECT_EQ(Text(s, 30, 3, 33), v.path + std::string(33 - v.path.size(), ' '));
    EXPECT_EQ(s.attr(30, 3), 29);
    // The cell just behind the path must have the cleared attribute, not the path's own.
    EXPECT_EQ(s.attr(30 + static_cast<int>(v.path.size()), 3), 0);
    for (std::size_t i = 0; i < v.names.size(); ++i) EXPECT_EQ(NameOn(s, static_cast<int>(i) + 1), v.names[i]);
    EXPECT_TRUE(RowIsBlank(s, static_cast<int>(v.names.size()) + 1, v.below));
    // Each change of directory puts the cursor back on the first row.
    EXPECT_EQ(HighlightedRow(s), 1);
  }
}

TEST(Browser, EnterAloneSearchesTheCurrentDirectory) {
  ScratchDir dir;
  Touch(dir.path() / "X.CEL");
  const fs::path previous = fs::current_path();
  // The current directory belongs to the whole process. It is restored before the first ASSERT, so
  // a failed check does not leave later tests in a folder about to go.
  fs::current_path(dir.path());
  // The first Enter answers the prompt with nothing. The second falls on "." with no path to
  // shorten, and the same list must still be there, for two steps down reach X.CEL.
  const auto b = RunBrowser(dir, "key enter\nshot empty\nkey enter\nkey down\nkey down\nkey enter\n", false);
  fs::current_path(previous);
  ASSERT_TRUE(b.returned);
  // With no path typed the name comes back without one.
  EXPECT_EQ(b.result, "X.CEL");
  const auto s = ReadTextShot(dir, "empty");
  EXPECT_EQ(NameOn(s, 1), ".");
  EXPECT_EQ(NameOn(s, 3), "X.CEL");
  // With nothing typed, the path line stays blank and in the cleared attribute.
  EXPECT_EQ(Text(s, 30, 3, 33), std::string(33, ' '));
  EXPECT_EQ(s.attr(30, 3), 0);
}

TEST(Browser, EscThenNRedrawsTheScreenAndEscThenYLeaves) {
  ScratchDir dir;
  NumberedFiles(dir, 30);
  std::string script = "type C:\\\nkey enter\n";
  // Nine presses move the cursor to row 10 and the other five scroll the list.
  for (int i = 0; i < 14; ++i) script += "key down\n";   // Top 6, cursor on row 10
  // The last answer is a small y, so both cases of the letter are tried across these tests.
  script += "shot before\nkey esc\nshot asked\nkey N\nshot after\nkey esc\nkey y\n";
  const auto b = RunBrowser(dir, script, true);
  ASSERT_TRUE(b.returned);
  EXPECT_EQ(b.result, "");

  const auto asked = ReadTextShot(dir, "asked");
  EXPECT_EQ(Text(asked, 31, 11, 21), "Do you wish to Quit? ");
  EXPECT_EQ(asked.attr(31, 11), 13);
  const auto before = ReadTextShot(dir, "before");
  EXPECT_EQ(TopOf(before), 6);
  EXPECT_EQ(HighlightedRow(before), 10);
  // Comparing all cells shows that the question is gone and that neither Top nor the cursor moved.
  EXPECT_EQ(ReadTextShot(dir, "after").cells, before.cells);
}

TEST(Browser, DeleteAnsweredNErasesNothingAndLeavesTheQuestion) {
  ScratchDir dir;
  Touch(dir.path() / "X.CEL");
  Touch(dir.path() / "Y.CEL");
  // The shot is taken after the N, so the checks below show that the question stays on the screen
  // once it is answered. The small d also tests the lower case of the command.
  const auto b = RunBrowser(dir, "type C:\\\nkey enter\nkey d\nkey N\nshot asked\nkey esc\nkey Y\n", true);
  ASSERT_TRUE(b.returned);
  EXPECT_TRUE(dir.Has("X.CEL"));
  EXPECT_TRUE(dir.Has("Y.CEL"));
  const auto s = ReadTextShot(dir, "asked");
  EXPECT_EQ(Text(s, 31, 9, 25), "Are you sure you wish to ");
  EXPECT_EQ(Text(s, 31, 10, 13), "Delete X.CEL ");
  EXPECT_EQ(s.attr(31, 9), 14);    // the attribute of the last row drawn, Y.CEL's
  EXPECT_EQ(s.attr(31, 10), 14);
  EXPECT_EQ(HighlightedRow(s), 1);
}

TEST(Browser, DeleteAnsweredYErasesTheFileAndKeepsTheCursor) {
  ScratchDir dir;
  NumberedFiles(dir, 30);
  std::string script = "type C:\\\nkey enter\n";
  // Nine presses to row 10, ten that scroll to Top 11, five more to row 15: entry 11 + 15 - 1 =
  // 25.
  for (int i = 0; i < 24; ++i) script += "key down\n";   // Top 11, cursor on row 15: F25
  script += "shot before\nkey D\nkey Y\nshot erased\nkey esc\nkey Y\n";
  ASSERT_TRUE(RunBrowser(dir, script, true).returned);

  EXPECT_EQ(NameOn(ReadTextShot(dir, "before"), 15), "F25.CEL");
  EXPECT_FALSE(dir.Has("F25.CEL"));
  EXPECT_TRUE(dir.Has("F24.CEL"));
  EXPECT_TRUE(dir.Has("F26.CEL"));
  const auto s = ReadTextShot(dir, "erased");
  EXPECT_EQ(TopOf(s), 11);
  EXPECT_EQ(HighlightedRow(s), 15);
  // The entries behind the erased one move up by one, so the unmoved cursor now stands on F26. The
  // 29 that remain end in row 29 - 11 + 1 = 19, and row 20 becomes empty.
  EXPECT_EQ(NameOn(s, 15), "F26.CEL");
  EXPECT_EQ(NameOn(s, 19), "F30.CEL");
  EXPECT_TRUE(RowIsBlank(s, 20, kCleared));
  // Row 12 is where a refusal would be written; after a successful erase it is blank.
  EXPECT_EQ(Text(s, 31, 12, 47), std::string(47, ' '));
}

TEST(Browser, ErasingTheLastEntryLeavesTheCursorOnTheEndMarker) {
  ScratchDir dir;
  NumberedFiles(dir, 5);
  // Four steps down reach F05. After its erase come Enter, D and Y on the end marker, then a Down
  // to bring the cursor back onto an entry.
  const auto b = RunBrowser(dir,
                            "type C:\\\nkey enter\nkey down\nkey down\nkey down\nkey down\n"
                            "key D\nkey Y\nshot erased\n"
                            "key enter\nkey D\nkey Y\nshot marker\n"
                            "key down\nshot back\nkey esc\nkey Y\n",
                            true);
  ASSERT_TRUE(b.returned);
  EXPECT_EQ(b.result, "");   // Enter on the end marker chose nothing
  EXPECT_FALSE(dir.Has("F05.CEL"));
  // The D and Y pressed on the end marker must not have erased a neighbour either.
  for (int i = 1; i <= 4; ++i) EXPECT_TRUE(dir.Has("F0" + std::to_string(i) + ".CEL"));

  const auto erased = ReadTextShot(dir, "erased");
  // The cursor is in row 5, where the end marker now is, and that row is not drawn highlighted.
  EXPECT_EQ(HighlightedRow(erased), 0);
  EXPECT_EQ(NameOn(erased, 4), "F04.CEL");
  EXPECT_TRUE(RowIsBlank(erased, 5, kCleared));
  // Enter and D on the end marker do nothing: no new question, nothing else changes.
  EXPECT_EQ(ReadTextShot(dir, "marker").cells, erased.cells);
  const auto back = ReadTextShot(dir, "back");
  // With four entries left, Down puts the cursor on the last of them instead of moving further.
  EXPECT_EQ(HighlightedRow(back), 4);
}

TEST(Browser, AnEraseThatCannotBeDoneSaysWhyAndBrowsingGoesOn) {
  struct Case {
    const char* keys;       // after the drive prompt, to put the cursor on the entry
    const char* message;
  };
  // Directories come first, so the root shows NEST, SUB, LOCKED.CEL: one step down is SUB, two are
  // LOCKED.CEL. The last two cases enter NEST to reach "." and "..", which the root does not have.
  const Case cases[] = {
      {"key down\n", "Cannot delete SUB: it is a directory"},
      {"key down\nkey down\n", "Cannot delete LOCKED.CEL: it is read-only"},
      {"key enter\n", "Cannot delete .: it is a directory"},
      {"key enter\nkey down\n", "Cannot delete ..: it is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    ScratchDir dir;
    fs::create_directories(dir.path() / "NEST");
    fs::create_directories(dir.path() / "SUB");
    Touch(dir.path() / "LOCKED.CEL");
    MakeReadOnly(dir.path() / "LOCKED.CEL");
    // After the refusal, Esc and N redraw the screen, which must also wipe the message; the second
    // Esc with Y leaves.
    const auto b = RunBrowser(dir,
                              std::string("type C:\\\nkey enter\n") + c.keys +
                                  "shot before\nkey D\nkey Y\nshot refused\nkey esc\nkey N\nshot redrawn\nkey esc\nkey Y\n",
                              true);
    ASSERT_TRUE(b.returned);
    // A refused erase is no run-time error: the program ends normally.
    EXPECT_EQ(b.outcome.exitCode, 0);
    EXPECT_TRUE(fs::is_directory(dir.path() / "NEST"));
    EXPECT_TRUE(fs::is_directory(dir.path() / "SUB"));
    EXPECT_TRUE(dir.Has("LOCKED.CEL"));

    const auto before = ReadTextShot(dir, "before");
    const auto refused = ReadTextShot(dir, "refused");
    const std::string message = c.message;
    // The comparison covers all 47 columns, so nothing of an older text may remain behind the
    // message.
    EXPECT_EQ(Text(refused, 31, 12, 47), message + std::string(47 - message.size(), ' '));
    // The message takes the attribute of the question above it, whatever that was.
    EXPECT_EQ(refused.attr(31, 12), refused.attr(31, 9));
    // List and cursor must be just as before the attempt.
    for (int r = 1; r <= 20; ++r) EXPECT_EQ(ListRow(refused, r), ListRow(before, r)) << r;
    EXPECT_EQ(HighlightedRow(refused), HighlightedRow(before));
    const auto redrawn = ReadTextShot(dir, "redrawn");
    EXPECT_EQ(Text(redrawn, 26, 12, 52), std::string(52, ' '));
    // The redrawn window has its fill attribute again, not the message's.
    EXPECT_EQ(redrawn.attr(31, 12), 13);
  }
}

// A host that types keys and, between them, runs steps of the test.
class KeysAndSteps final : public Platform::Host {
 public:
  using Item = std::variant<Platform::Keyboard::Key, std::function<void()>>;
  explicit KeysAndSteps(std::vector<Item> items) : items_(std::move(items)) {}
  // Called when the program wants a key and has none. It runs the steps that are due and then
  // pushes a single key, so a step placed after a key runs once the program has dealt with that
  // key and asks for the next.
  void KeyboardEmpty() override {
    while (next_ < items_.size()) {
      // The index moves on before the item is used, so an item is not run twice.
      const Item& item = items_[next_++];
      if (const auto* key = std::get_if<Platform::Keyboard::Key>(&item)) {
        Platform::Keyboard::Push(*key);
        return;
      }
      std::get<std::function<void()>>(item)();
    }
    // Without keys the program would wait for ever; the halt ends it with a code the test can tell
    // from a normal end.
    Platform::Runtime::Halt(255);
  }
  void MousePolled() override {}
  void KeyTested() override {}
  void Delay(std::uint32_t) override {}
  void Tone(std::uint32_t) override {}
  void ModeSet(std::uint8_t) override {}
  void PointerMoved(int, int) override {}

 private:
  std::vector<Item> items_;
  std::size_t next_ = 0;
};

TEST(Browser, AnEntryThatVanishedCannotBeDeleted) {
  ScratchDir dir;
  Touch(dir.path() / "GONE.CEL");
  Touch(dir.path() / "KEEP.CEL");
  using Key = Platform::Keyboard::Key;
  std::string message;
  std::vector<std::string> rows;
  // Each Key is a character and its scan code: 13 with 28 is Enter, 27 with 1 is Esc. The file is
  // removed after the list has been read and before D, so the entry is still listed when its file
  // is gone.
  KeysAndSteps host({Key{'C', 0}, Key{':', 0}, Key{'\\', 0}, Key{13, 28},
                     std::function<void()>([&] { fs::remove(dir.path() / "GONE.CEL"); }),
                     Key{'D', 32}, Key{'Y', 21},
                     std::function<void()>([&] {
                       // Text memory has two bytes per cell, the character first. Row 12, column
                       // 31 is byte (11 * 80 + 30) * 2 = 1820. It is read here, during the run,
                       // while the message still stands.
                       const std::uint8_t* m = Platform::Display::TextMemory(0xB800);
                       for (int c = 31; c <= 77; ++c) message.push_back(static_cast<char>(m[(11 * 80 + c - 1) * 2]));
                       rows = {DirStuf::FileList.Files[1], DirStuf::FileList.Files[2], DirStuf::FileList.Files[3]};
                     }),
                     Key{27, 1}, Key{'Y', 21}});
  // A value Browse would not return, so the empty result below proves that it came back.
  std::string result = "unset";
  const auto run = Platform::RunProgram(host, Platform::Config{}, [&] {
    Platform::Dos::SetHostRoot(dir.path().string());
    StartBrowser();
    result = DirStuf::Browse("*.cel");
  });
  Platform::Dos::SetHostRoot("/");
  // Running out of keys would have given 255.
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(result, "");
  const std::string expected = "Cannot delete GONE.CEL: not found";
  EXPECT_EQ(message, expected + std::string(47 - expected.size(), ' '));
  // The refused erase leaves the list as it was, with the vanished file still in it.
  EXPECT_EQ(rows, (std::vector<std::string>{"GONE.CEL", "KEEP.CEL", DirStuf::kEndMarker}));
  EXPECT_TRUE(dir.Has("KEEP.CEL"));
}

TEST(Browser, AFullListKeepsTheFirst224EntriesAndEndsInSlot225) {
  ScratchDir dir;
  for (const char* d : {"D1", "D2", "D3"}) fs::create_directories(dir.path() / d);
  // Three digits keep name order and number order the same. With the three directories there are
  // 233 entries, more than the list holds.
  for (int i = 1; i <= 230; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%03d.CEL", i);
    Touch(dir.path() / name);
  }
  std::string script = "type C:\\\nkey enter\n";
  // More presses than there are entries, so the cursor is sure to reach the last one and stop.
  for (int i = 0; i < 240; ++i) script += "key down\n";
  script += "shot end\nkey enter\n";
  const auto b = RunBrowser(dir, script, true);
  ASSERT_TRUE(b.returned);
  // Directories take 3 of the 224 slots, which leaves room for 221 files; the last entry kept can
  // still be chosen.
  EXPECT_EQ(b.result, "C:\\F221.CEL");

  const auto& files = DirStuf::FileList.Files;
  EXPECT_EQ(files[1], "D1");
  EXPECT_EQ(files[3], "D3");
  EXPECT_EQ(files[4], "F001.CEL");
  EXPECT_EQ(files[224], "F221.CEL");
  EXPECT_EQ(files[225], DirStuf::kEndMarker);
  EXPECT_EQ(DirStuf::Bot, 225);
  const auto s = ReadTextShot(dir, "end");
  // Slot 205 holds file 205 - 3 = 202, and row 20 shows slot 224.
  EXPECT_EQ(NameOn(s, 1), "F202.CEL");   // Top 205
  EXPECT_EQ(HighlightedRow(s), 20);
  EXPECT_EQ(NameOn(s, 20), "F221.CEL");
}

TEST(Browser, AnEmptyListOrAMissingPathOffersNothingToChoose) {
  struct Case {
    const char* what;
    const char* typed;
  };
  const Case cases[] = {
      {"an empty root", "C:\\"},
      {"a path that does not exist", "C:\\NOSUCH\\"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    // Without this file the mask would not be tested: a list that ignored it would show one entry
    // here.
    Touch(dir.path() / "NOTE.TXT");   // not matching the mask
    // A stale entry is planted in slot 1 before Browse, which must replace it with the end marker.
    // Otherwise Enter could choose it and D could ask about it.
    const auto b = RunBrowser(
        dir,
        std::string("type ") + c.typed +
            "\nkey enter\nshot empty\nkey enter\nkey down\nkey up\nkey D\nkey Y\nshot keys\nkey esc\nkey Y\n",
        true, "*.cel", [] {
          // What an earlier reading may have left in the first slots.
          DirStuf::FileList.Files[1] = "STALE.CEL";
          DirStuf::FileList.Att[1] = 32;
        });
    ASSERT_TRUE(b.returned);
    EXPECT_EQ(b.result, "");
    // An empty list has its end marker in slot 1, and a path that does not exist gives the same
    // result as a folder without matches.
    EXPECT_EQ(DirStuf::Bot, 1);
    EXPECT_EQ(DirStuf::FileList.Files[1], DirStuf::kEndMarker);
    const auto s = ReadTextShot(dir, "empty");
    for (int r = 1; r <= 20; ++r) EXPECT_TRUE(RowIsBlank(s, r, kFilled)) << r;
    // Enter, the arrows, D and Y must not change a single cell, so not even the delete question
    // appears.
    EXPECT_EQ(ReadTextShot(dir, "keys").cells, s.cells);
    EXPECT_TRUE(dir.Has("NOTE.TXT"));
  }
}

}  // namespace
