// SPDX-License-Identifier: MIT
// The monkey: long random streams of pointer moves, clicks, keys and typed names, run
// through the scripted host in a scratch folder, and what must hold whatever the user does:
// the program ends only in its regular ways, the box size stays within 2..31, every font
// file written has the length of the box size current at its SAVE, the cells of "[", "\"
// and "]" stay 0, and nothing outside the scratch folder changes.
//
// RUNICA_MONKEY_SEEDS and RUNICA_MONKEY_STEPS set how many streams and how many steps each
// (30 and 2000 by default); RUNICA_MONKEY_FIRST_SEED the first seed (1). A failing stream
// is written out as a script, with the folder it ran in described beside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/runica5.h"
#include "browser/dirstuf.h"
#include "platform/core/font_sizes.h"
#include "platform/core/host.h"
#include "platform/core/machine.h"
#include "platform/script/script_host.h"
#include "scripts/app_fixtures.h"
#include "support/script_run.h"

namespace {

namespace fs = std::filesystem;
using TestSupport::ScratchDir;

long EnvNumber(const char* name, long fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return fallback;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  return (end != nullptr && *end == '\0' && value > 0) ? value : fallback;
}

// ---- the random user --------------------------------------------------------------------

// The browser takes any typed drive or path ("C:\" is the host's root) and erases what the
// user confirms, and SAVE writes wherever its name points. Without these four characters a
// typed path or name can only name something inside the current folder, and the browser's
// ".." never climbs above the path typed at its prompt.
constexpr std::string_view kNeverTyped = ":\\/.";

bool Typeable(int c) { return kNeverTyped.find(static_cast<char>(c)) == std::string_view::npos; }

class Monkey {
 public:
  explicit Monkey(std::uint32_t seed) : rng_(seed) {
    for (int c = 33; c <= 126; ++c) {
      if (!Typeable(c)) continue;
      (c <= 90 ? captureKeys_ : otherKeys_).push_back(std::string(1, static_cast<char>(c)));
    }
    for (const char* k : {"left", "right", "home", "end", "pgup", "pgdn", "ins", "del"}) namedKeys_.push_back(k);
    for (int i = 1; i <= 12; ++i) namedKeys_.push_back("f" + std::to_string(i));
    for (char c = 'a'; c <= 'z'; ++c) namedKeys_.push_back(std::string("ctrl-") + c);
  }

  std::string Script(long steps) {
    std::string script;
    for (long i = 0; i < steps; ++i) script += Step() + "\n";
    return script;
  }

 private:
  int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  bool Chance(double p) { return std::bernoulli_distribution(p)(rng_); }
  int Weighted(std::initializer_list<double> weights) { return std::discrete_distribution<int>(weights)(rng_); }
  std::string Pick(const std::vector<std::string>& from) {
    return from[static_cast<std::size_t>(Int(0, static_cast<int>(from.size()) - 1))];
  }
  static std::string Pos(const char* verb, int x, int y) {
    return std::string(verb) + " " + std::to_string(x) + " " + std::to_string(y);
  }

  // Half the steps are single random steps; the others come in short gestures that mean
  // something in some state of the program (open a menu and press an entry, type a name,
  // walk the browser, capture a letter), so that the commands are reached often, whatever
  // state the gesture actually meets.
  std::string Step() {
    if (planned_.empty()) {
      if (Chance(0.5)) return Single();
      switch (Weighted({40, 15, 20, 25})) {
        case 0: MenuGesture(); break;
        case 1: NameGesture(); break;
        case 2: BrowserGesture(); break;
        default: CaptureGesture(); break;
      }
    }
    std::string step = planned_.front();
    planned_.erase(planned_.begin());
    return step;
  }

  std::string Single() {
    if (Chance(1.0 / 20000)) return "key ctrl-break";
    if (Chance(1.0 / 500)) return "shot s" + std::to_string(shots_++ % 4);
    // move anywhere (also off the screen), mouse anywhere, the top strip, the menu bar's
    // row, the drop-downs' rows, a click, a key, a typed name, an idle stretch
    switch (Weighted({12, 5, 8, 8, 10, 17, 35, 4, 1})) {
      case 0: return Pos("move", Int(-5, 330), Int(-5, 205));
      case 1: return Pos("mouse", Int(-10, 650), Int(-5, 205));
      case 2: return Pos("move", Int(0, 319), Int(0, 5));
      case 3: return Pos("move", BarX(), Int(2, 8));
      case 4: return Pos("move", Int(0, 319), DropDownRow());
      case 5: return Click();
      case 6: return "key " + Key();
      case 7: return "type " + Text(Int(1, 20));
      default: return "idle " + std::to_string(Int(1, 5));
    }
  }

  std::string Click() {
    const int n = Chance(0.7) ? 1 : Int(2, 3);
    return std::string("click ") + (Chance(0.3) ? "right " : "left ") + std::to_string(n);
  }

  // A title, RETURN, a separator or anywhere along the bar.
  int BarX() {
    static const int kBarX[] = {20, 90, 160, 220, 300, 55, 130, 195, 255};
    return Chance(0.8) ? kBarX[Int(0, 8)] : Int(0, 319);
  }

  // A row of the drop-downs. Rows 16..22 hold QUIT, which ends the stream, in the OTHER
  // drop-down (and OLD PAL, LOAD GIF and LETTERS' LOAD in the others): pressed less often.
  int DropDownRow() {
    const int y = Int(11, 46);
    return y >= 16 && y <= 22 && !Chance(0.2) ? Int(23, 46) : y;
  }

  void MenuGesture() {
    // Back to the capture loop from wherever the menus are: a press at the bottom right
    // is RETURN in a drop-down and in the bar, and nothing in the capture loop.
    if (Chance(0.8)) {
      for (int i = 0; i < 2; ++i) {
        planned_.push_back("move 300 199");
        planned_.push_back("click");
      }
    }
    planned_.push_back(Pos("move", Int(0, 319), Int(0, 5)));
    planned_.push_back(Click());
    // A title (SCREEN, PALLETTE, LETTERS, OTHER), or RETURN, a separator, anywhere.
    static const int kTitleX[] = {20, 90, 160, 220};
    const int title = Chance(0.85) ? Int(0, 3) : -1;
    const int x = title >= 0 ? kTitleX[title] : BarX();
    planned_.push_back(Pos("move", x, Int(2, 8)));
    planned_.push_back("click");
    // An entry's band (the bands' middle rows), a separator row, or any row.
    static const int kBandY[] = {13, 19, 25, 31, 37, 43};
    int band = Int(0, 5);
    if (title == 3 && band == 1 && !Chance(0.05)) band = Int(2, 5);   // QUIT ends the stream
    const int y = Chance(0.8) ? kBandY[band] : Chance(0.5) ? 10 + 6 * Int(1, 5) : DropDownRow();
    planned_.push_back(Pos("move", x, y));
    planned_.push_back(Click());
    // What the command asks next: a file in the browser, CLEAR's question, SAVE's name.
    if (Chance(0.7) && y == kBandY[0] && (title == 0 || title == 1)) BrowserGesture();
    if (Chance(0.7) && y == kBandY[0] && title == 2) planned_.push_back("key " + Pick({"Y", "N"}));
    if (Chance(0.7) && y == kBandY[2] && title == 2) NameGesture();
    if (Chance(0.3)) {
      planned_.push_back(Pos("move", 300, Int(0, 8)));
      planned_.push_back("click");
    }
  }

  // Names come back now and then, so that SAVE also meets a file it must ask to replace;
  // one the file system refuses ("A*B") gets "FILE NOT WRITTEN". Stale keys are wiped
  // first, as at the drive prompt.
  void NameGesture() {
    if (Chance(0.6)) {
      for (int i = 0; i < 16; ++i) planned_.push_back("key backspace");
    }
    planned_.push_back("type " + (Chance(0.5) ? Pick({"FONT", "A", "MY FONT", "Z9", "A*B"}) : Text(Int(1, 12))));
    if (Chance(0.3)) planned_.push_back("key backspace");
    planned_.push_back("key enter");
    if (Chance(0.5)) planned_.push_back("key " + Pick({"Y", "N", "y", "n"}));
  }

  // The drive prompt, then a few rounds of cursor keys and Enter (into a folder, or a file
  // chosen), D (erase) or Esc, each with its answer. Keys typed while the menus were open
  // wait in the buffer and land in the prompt's line; Backspace wipes them (as many as the
  // buffer holds), so that the browser also starts in the current folder, not only under a
  // typed prefix that names nothing.
  void BrowserGesture() {
    if (Chance(0.6)) {
      for (int i = 0; i < 16; ++i) planned_.push_back("key backspace");
    }
    if (Chance(0.1)) planned_.push_back("type " + Text(Int(1, 6)));
    planned_.push_back("key enter");
    for (int round = Int(1, 3); round > 0; --round) {
      // Mostly a few rows down; now and then far enough to scroll a long list.
      for (int downs = Chance(0.8) ? Int(0, 4) : Int(5, 25); downs > 0; --downs) {
        planned_.push_back(Chance(0.85) ? "key down" : "key up");
      }
      switch (Weighted({6, 2, 2})) {
        case 0: planned_.push_back("key enter"); break;
        case 1: planned_.push_back("key D"); planned_.push_back("key " + Pick({"Y", "N"})); break;
        default: planned_.push_back("key esc"); planned_.push_back("key " + Pick({"Y", "N"})); break;
      }
    }
  }

  void CaptureGesture() {
    planned_.push_back(Pos("move", Int(0, 319), Int(0, 199)));
    for (int n = Int(0, 3); n > 0; --n) planned_.push_back("key " + Pick({"`", "~", "tab", "shift-tab"}));
    planned_.push_back("key " + Pick(captureKeys_));
    planned_.push_back("key " + Pick({"Y", "N", "y", "n"}));
  }

  std::string Key() {
    static const std::vector<std::string> kSize = {"`", "~", "tab", "shift-tab"};
    static const std::vector<std::string> kAnswers = {"Y", "N", "y", "n"};
    static const std::vector<std::string> kBrowse = {"enter", "enter", "enter", "down", "down", "down", "up",
                                                     "up", "esc", "esc", "backspace", "space", "D", "d"};
    switch (Weighted({20, 20, 30, 15, 5, 8})) {
      case 0: return Pick(kSize);
      case 1: return Pick(kAnswers);
      case 2: return Pick(kBrowse);
      case 3: return Pick(captureKeys_);
      case 4: return Pick(otherKeys_);
      default: return Pick(namedKeys_);
    }
  }

  // Letters of both cases, digits, blanks, the other printable characters and now and then
  // a byte above 127; never one of kNeverTyped.
  std::string Text(int length) {
    std::string text;
    while (static_cast<int>(text.size()) < length) {
      int c;
      if (Chance(0.05)) {
        c = Int(128, 255);
      } else if (Chance(0.6)) {
        c = Chance(0.5) ? Int('A', 'Z') : Int('a', 'z');
      } else {
        c = Int(32, 126);
      }
      if (Typeable(c)) text.push_back(static_cast<char>(c));
    }
    return text;
  }

  std::mt19937 rng_;
  std::vector<std::string> captureKeys_, otherKeys_, namedKeys_;
  std::vector<std::string> planned_;
  int shots_ = 0;
};

// ---- what a folder holds ------------------------------------------------------------------

struct Entry {
  bool directory = false;
  std::uintmax_t size = 0;
  fs::file_time_type mtime{};
  bool operator==(const Entry&) const = default;
};
using Listing = std::map<std::string, Entry>;   // by path relative to the listed folder

// Directories by name alone (their times change with their contents); files by size and time.
Listing List(const fs::path& folder, bool recursive) {
  Listing out;
  std::error_code ec;
  auto add = [&](const fs::directory_entry& e) {
    Entry entry;
    entry.directory = e.is_directory(ec);
    if (!entry.directory) {
      entry.size = e.file_size(ec);
      entry.mtime = e.last_write_time(ec);
    }
    out[fs::relative(e.path(), folder, ec).string()] = entry;
  };
  if (recursive) {
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) add(*it);
  } else {
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) add(*it);
  }
  return out;
}

// What changed from `before` to `after`, one line an entry; empty when nothing did. The
// program can make no folder, so new folders (other tools at work beside the test) do not
// count when `newFolders` is false.
std::string Changes(const Listing& before, const Listing& after, bool newFolders) {
  std::ostringstream s;
  for (const auto& [name, e] : before) {
    const auto now = after.find(name);
    if (now == after.end()) {
      s << "  " << name << " vanished\n";
    } else if (!(now->second == e)) {
      s << "  " << name << " changed\n";
    }
  }
  for (const auto& [name, e] : after) {
    if (before.find(name) == before.end() && (newFolders || !e.directory)) s << "  " << name << " appeared\n";
  }
  return s.str();
}

// The scratch folder: the demo files, and sub-folders with pictures, palettes and files of
// the wrong size for the browser to walk, load and erase.
void Furnish(const ScratchDir& dir) {
  using AppFixtures::GradientCel;
  using AppFixtures::OddPalette;
  dir.AddDemoFiles();
  fs::create_directories(dir.path() / "PICS" / "DEEP");
  fs::create_directories(dir.path() / "EMPTY");
  dir.Write("PICS/GRADIENT.CEL", GradientCel(7));
  dir.Write("PICS/Long picture name.cel", GradientCel(40));
  dir.Write("PICS/lower.cel", GradientCel(90));
  dir.Write("PICS/SHORT.CEL", GradientCel(0, 2300));
  dir.Write("PICS/WARM.COL", OddPalette());
  dir.Write("PICS/LOCKED.CEL", GradientCel(200));
  fs::permissions(dir.path() / "PICS" / "LOCKED.CEL", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  dir.Write("PICS/DEEP/B.CEL", GradientCel(123));
  dir.Write("PICS/DEEP/DEEP.PAL", std::vector<std::uint8_t>(768, 21));
  // More entries than the list window shows, so that the browser scrolls.
  fs::create_directories(dir.path() / "MANY");
  for (int i = 1; i <= 24; ++i) {
    dir.Write("MANY/F" + std::to_string(i) + ".CEL", std::vector<std::uint8_t>(static_cast<std::size_t>(i), 1));
  }
}

// ---- watching a run -------------------------------------------------------------------------

// Sits between the program and the scripted host, so that every mouse poll, key wait and
// pause passes it first: there it checks the editor state, and at each pause (a SAVE ends
// with one) the files the program wrote since the last.
class Watch final : public Platform::Host {
 public:
  Watch(Platform::Host& host, fs::path folder)
      : host_(host), folder_(std::move(folder)), known_(List(folder_, true)) {}

  void MousePolled() override {
    CheckState();
    host_.MousePolled();
  }
  void KeyboardEmpty() override {
    CheckState();
    host_.KeyboardEmpty();
  }
  void KeyTested() override {
    CheckState();
    host_.KeyTested();
  }
  void Delay(std::uint32_t ms) override {
    CheckState();
    CheckWrites(true);
    if (ms == 1500) ++longPauses;
    host_.Delay(ms);
  }
  void Tone(std::uint32_t hz) override { host_.Tone(hz); }
  void ModeSet(std::uint8_t mode) override { host_.ModeSet(mode); }
  void PointerMoved(int x, int y) override { host_.PointerMoved(x, y); }

  // After the run: nothing may have been written since the last pause.
  void Finish() { CheckWrites(false); }

  std::string fault;        // the first broken invariant, empty while all hold
  int fontsChecked = 0;
  int longPauses = 0;       // the 1500 ms pauses after a stored letter or a SAVE

 private:
  void Fault(const std::string& what) {
    if (fault.empty()) fault = what;
  }

  // The glyph store exists from Setup until QUIT gives it back.
  void CheckState() {
    if (Runica5::Sp == nullptr) return;
    using Runica5::XSize;
    using Runica5::Ysize;
    if (!Platform::FontSizes::IsSide(XSize) || !Platform::FontSizes::IsSide(Ysize)) {
      Fault("box size " + std::to_string(XSize) + "x" + std::to_string(Ysize));
    }
    for (char c : {'[', '\\', ']'}) {
      for (const auto& column : Runica5::Cell(c)) {
        if (std::any_of(column.begin(), column.end(), [](std::uint8_t b) { return b != 0; })) {
          Fault(std::string("the cell of ") + c + " holds pixels");
        }
      }
    }
  }

  // Files new or changed since the last look must be font files in the folder itself, of
  // 62 x XSize x Ysize bytes when `saving`, and there must be none otherwise. Files may
  // vanish (the browser erases them); folders may not.
  void CheckWrites(bool saving) {
    const Listing now = List(folder_, true);
    for (const auto& [name, e] : now) {
      const auto was = known_.find(name);
      if (was != known_.end() && was->second == e) continue;
      const std::uintmax_t want = 62u * static_cast<std::uintmax_t>(Runica5::XSize * Runica5::Ysize);
      if (!saving) {
        Fault(name + " was written with no SAVE to confirm it");
      } else if (e.directory || fs::path(name).has_parent_path()) {
        Fault(name + " appeared where SAVE cannot write");
      } else if (e.size != want) {
        Fault("font file " + name + " has " + std::to_string(e.size) + " bytes, the box is " +
              std::to_string(Runica5::XSize) + "x" + std::to_string(Runica5::Ysize));
      } else {
        ++fontsChecked;
      }
    }
    for (const auto& [name, e] : known_) {
      if (e.directory && now.find(name) == now.end()) Fault("the folder " + name + " vanished");
    }
    known_ = now;
  }

  Platform::Host& host_;
  fs::path folder_;
  Listing known_;
};

// Runs with the scratch folder as the current directory, and goes back afterwards.
class InFolder {
 public:
  explicit InFolder(const fs::path& folder) : saved_(fs::current_path()) { fs::current_path(folder); }
  ~InFolder() { fs::current_path(saved_); }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;

 private:
  fs::path saved_;
};

// Writes a failing stream where it outlives the scratch folder, with what it needs to be
// run again.
void KeepStream(std::uint32_t seed, const Platform::Config& config, const std::string& script) {
  const fs::path keep = fs::path(::testing::TempDir()) / ("runica-monkey-" + std::to_string(seed) + ".script");
  std::ofstream(keep) << "# monkey seed " << seed << ", run in a folder laid out like this:\n"
                      << "#   SMALL.FON PALLETTE.COL SAMPLE.CEL, EMPTY/, PICS/ (GRADIENT.CEL,\n"
                      << "#   Long picture name.cel, lower.cel, SHORT.CEL of 2300 bytes, WARM.COL,\n"
                      << "#   LOCKED.CEL read-only), PICS/DEEP/ (B.CEL, DEEP.PAL),\n"
                      << "#   MANY/ (F1.CEL .. F24.CEL of 1 .. 24 bytes)\n"
                      << (config.mouse ? "" : "# with --no-mouse\n") << (config.mono ? "# with --mono\n" : "")
                      << script;
  ADD_FAILURE() << "the stream is in " << keep;
}

// Some streams run without a mouse driver, some on a monochrome adapter.
Platform::Config ConfigFor(std::uint32_t seed) {
  Platform::Config config;
  config.mouse = seed % 8 != 7;
  config.mono = seed % 8 == 3;
  return config;
}

struct Tally {
  int runs = 0, toTheEnd = 0, quit = 0, broken = 0, fileNotFound = 0, fonts = 0, pauses = 0;
};

// One stream in a fresh scratch folder, with every check; failures name the seed.
void RunStream(std::uint32_t seed, long steps, Tally& tally) {
  SCOPED_TRACE("seed " + std::to_string(seed));
  const std::string script = Monkey(seed).Script(steps);
  std::vector<ScriptHost::Step> parsed;
  std::string error;
  ASSERT_TRUE(ScriptHost::ParseScript(script, parsed, error)) << error;

  ScratchDir dir;
  Furnish(dir);
  const fs::path home = fs::current_path();
  const Listing homeBefore = List(home, false);
  const Listing parentBefore = List(dir.path().parent_path(), false);

  ScriptHost::Options options;
  options.shotsDir = dir.out().string();
  options.config = ConfigFor(seed);
  Platform::RunResult result;
  std::string fault;
  int fonts = 0, pauses = 0;
  ScriptHost::Outcome outcome;
  {
    InFolder in(dir.path());
    outcome = ScriptHost::Run(parsed, options, [&] {
      Watch watch(Platform::CurrentHost(), fs::current_path());
      result = Platform::RunProgram(watch, options.config, Runica5::Main);
      watch.Finish();
      fault = watch.fault;
      fonts = watch.fontsChecked;
      pauses = watch.longPauses;
    });
  }

  // How the program may end here: QUIT, the end of the script or Ctrl-Break, or run-time
  // error 2 when a file was chosen under a typed path that names no folder (the browser
  // lists "ABC*.*" for "ABC" and returns "ABC" + the chosen name, which does not exist).
  const bool quit = result.exitCode == 0 && !result.runtimeError;
  const bool ended = result.exitCode == 255 && !result.runtimeError;
  const bool choseUnderPrefix = result.runtimeError && result.exitCode == 2 && !DirStuf::Path.empty() &&
                                DirStuf::Path.back() != '\\';
  const bool endedWell = quit || ended || choseUnderPrefix;
  EXPECT_TRUE(endedWell) << "exit code " << result.exitCode << " " << result.errorMessage << " (browser path \""
                         << DirStuf::Path << "\")";
  EXPECT_EQ(fault, "");
  const bool storeKept = quit || Runica5::Sp != nullptr;
  EXPECT_TRUE(storeKept) << "the glyph store is gone although QUIT did not run";
  const std::string homeChanges = Changes(homeBefore, List(home, false), false);
  EXPECT_EQ(homeChanges, "") << "the test's own folder changed";
  const std::string parentChanges = Changes(parentBefore, List(dir.path().parent_path(), false), true);
  EXPECT_EQ(parentChanges, "") << "the scratch folder's parent changed";

  if (!endedWell || !fault.empty() || !storeKept || !homeChanges.empty() || !parentChanges.empty()) {
    KeepStream(seed, options.config, script);
  }

  ++tally.runs;
  tally.toTheEnd += outcome.scriptEnded ? 1 : 0;
  tally.quit += quit ? 1 : 0;
  tally.broken += ended && !outcome.scriptEnded ? 1 : 0;
  tally.fileNotFound += choseUnderPrefix ? 1 : 0;
  tally.fonts += fonts;
  tally.pauses += pauses;
}

TEST(Monkey, RandomStreamsKeepTheProgramsPromises) {
  const long seeds = EnvNumber("RUNICA_MONKEY_SEEDS", 30);
  const long steps = EnvNumber("RUNICA_MONKEY_STEPS", 2000);
  const long first = EnvNumber("RUNICA_MONKEY_FIRST_SEED", 1);
  std::cout << "monkey: " << seeds << " streams of " << steps << " steps from seed " << first << std::endl;
  Tally tally;
  const auto start = std::chrono::steady_clock::now();
  for (long i = 0; i < seeds; ++i) {
    RunStream(static_cast<std::uint32_t>(first + i), steps, tally);
  }
  const auto seconds =
      std::chrono::duration_cast<std::chrono::duration<double>>(std::chrono::steady_clock::now() - start).count();
  std::cout << "monkey: " << tally.runs << " runs in " << seconds << " s: " << tally.toTheEnd
            << " reached the end of their script, " << tally.quit << " quit, " << tally.broken << " ctrl-break, "
            << tally.fileNotFound << " chose a file that does not exist; " << tally.pauses
            << " letters stored or fonts saved, " << tally.fonts << " font files checked" << std::endl;
}

// The same kind of streams through the runica-script program itself, in a process of its
// own as a user's test runs it, judged by what it leaves: its exit code and its files.
TEST(Monkey, StreamsThroughTheScriptProgram) {
  const long steps = EnvNumber("RUNICA_MONKEY_STEPS", 2000);
  const long first = EnvNumber("RUNICA_MONKEY_FIRST_SEED", 1) + 100000;
  std::set<std::uintmax_t> fontSizes;
  for (int w = Platform::FontSizes::kSmallestSide; w <= Platform::FontSizes::kLargestSide; ++w) {
    for (int h = Platform::FontSizes::kSmallestSide; h <= Platform::FontSizes::kLargestSide; ++h) {
      fontSizes.insert(Platform::FontSizes::FileBytes(w, h));
    }
  }
  for (long i = 0; i < 2; ++i) {
    const auto seed = static_cast<std::uint32_t>(first + i);
    SCOPED_TRACE("seed " + std::to_string(seed));
    ScratchDir dir;
    Furnish(dir);
    const Listing before = List(dir.path(), true);
    const Listing parentBefore = List(dir.path().parent_path(), false);
    const Platform::Config config = ConfigFor(seed);
    const std::string script = Monkey(seed).Script(steps);
    const auto r = TestSupport::RunScript(dir, script, {.noMouse = !config.mouse, .mono = config.mono, .demoFiles = false});

    const bool endedWell = r.exitCode == 0 || r.exitCode == 255 ||
                           (r.exitCode == 2 && r.stderrText.find("Runtime error 2 at ") != std::string::npos);
    EXPECT_TRUE(endedWell) << "exit code " << r.exitCode << ": " << r.stderrText;
    std::string written;
    for (const auto& [name, e] : List(dir.path(), true)) {
      const auto was = before.find(name);
      if (was != before.end() && was->second == e) continue;
      if (e.directory || fs::path(name).has_parent_path() || fontSizes.count(e.size) == 0) {
        written += "  " + name + " " + std::to_string(e.size) + "\n";
      }
    }
    EXPECT_EQ(written, "") << "files that are no font file of a box size from 2x2 to 31x31";
    const std::string parentChanges = Changes(parentBefore, List(dir.path().parent_path(), false), true);
    EXPECT_EQ(parentChanges, "") << "the scratch folder's parent changed";
    if (!endedWell || !written.empty() || !parentChanges.empty()) KeepStream(seed, config, script);
  }
}

}  // namespace
