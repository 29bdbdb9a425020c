// SPDX-License-Identifier: MIT
// The PC model under the program: keyboard, exit steps, program end, run-time errors, heap,
// colour table, console, the CEL file's bytes, and the scripted host's reading of scripts.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <regex>
#include <string>
#include <vector>

#include "platform/core/cel_format.h"
#include "platform/core/colour_table.h"
#include "platform/core/console.h"
#include "platform/core/display.h"
#include "platform/core/keyboard.h"
#include "platform/core/machine.h"
#include "platform/core/runtime.h"
#include "platform/script/script_host.h"

namespace {

using namespace Platform;

// EXPECT_TRUE is used because the ASSERT macros return without a value and so can't stand in a
// function that returns one. After a failed parse the caller still gets whatever steps were filled
// in, along with a recorded failure.
std::vector<ScriptHost::Step> Parse(const std::string& text) {
  std::vector<ScriptHost::Step> steps;
  std::string error;
  EXPECT_TRUE(ScriptHost::ParseScript(text, steps, error)) << error;
  return steps;
}

// Runs a lambda as the program while the host feeds it the parsed script. Checks inside the lambda
// therefore see the PC model's state while the program is running, and the returned Outcome tells
// how it ended.
ScriptHost::Outcome RunSteps(const std::string& script, const std::function<void()>& program,
                             Config config = {}) {
  ScriptHost::Options options;
  options.config = config;
  return ScriptHost::Run(Parse(script), options, program);
}

TEST(Keyboard, TwoCodeKeysReadAsZeroThenScanCode) {
  std::string read;
  RunSteps("key up\nkey A\nkey shift-tab\nkey f1\nkey ctrl-c\nkey enter\n", [&] {
    for (int i = 0; i < 8; ++i) read.push_back(Keyboard::ReadKey());
  });
  // The length is given because the bytes contain zeros, at which a plain C string would stop. "A"
  // is a literal of its own since \x48A would be read as one hex escape.
  EXPECT_EQ(read, std::string("\0\x48" "A" "\0\x0F" "\0\x3B" "\x03\r", 8));
}

// The down arrow reads as 0 and then 80, so after the first read half a key is still pending.
// Asking twice shows that KeyPressed leaves the 80 in place.
TEST(Keyboard, KeyPressedSeesTheSecondCodeWithoutConsumingIt) {
  std::vector<bool> seen;
  RunSteps("key down\n", [&] {
    EXPECT_EQ(Keyboard::ReadKey(), 0);
    seen.push_back(Keyboard::KeyPressed());
    seen.push_back(Keyboard::KeyPressed());
    EXPECT_EQ(Keyboard::ReadKey(), 80);
    seen.push_back(Keyboard::KeyPressed());
  });
  EXPECT_EQ(seen, (std::vector<bool>{true, true, false}));
}

TEST(Keyboard, BufferHoldsFifteenKeysAndDropsTheRest) {
  RunSteps("", [] {
    // Pushes 'a' to 't'. The first fifteen, 'a' to 'o', stay and the newest five are dropped, so
    // the reads below must return the oldest keys in order.
    for (int i = 0; i < 20; ++i) Keyboard::Push({static_cast<std::uint8_t>('a' + i), 0});
    EXPECT_EQ(Keyboard::Buffered(), 15);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(Keyboard::ReadKey(), 'a' + i);
  });
}

TEST(Keyboard, TypedKeysBeyondTheBufferWaitAndNoneIsLost) {
  std::string read;
  RunSteps("type ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123\n", [&] {
    // The text is 26 letters, a space and 4 digits, 31 keys against a buffer of 15. The loop must
    // not read more than that, as a read after the script has ended ends the program with code
    // 255.
    for (int i = 0; i < 31; ++i) read.push_back(Keyboard::ReadKey());
  });
  EXPECT_EQ(read, "ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123");
}

// A host's probe takes the waiting keys as it put them, oldest first, and leaves the second
// code of a key the program has read half of for the program's next read.
TEST(Keyboard, TakeWaitingTakesTheBufferAndLeavesAHalfReadKey) {
  RunSteps("", [] {
    for (const Keyboard::Key k : {Keyboard::Key{0, 72}, Keyboard::Key{9, 15}, Keyboard::Key{0, 80}}) Keyboard::Push(k);
    // Takes the 0 of the first key and leaves its 72 pending. TakeWaiting must then hand out 9/15
    // and 0/80 and report nothing more, while the 72 still comes from the last ReadKey.
    EXPECT_EQ(Keyboard::ReadKey(), 0);
    Keyboard::Key k;
    ASSERT_TRUE(Keyboard::TakeWaiting(k));
    EXPECT_EQ(k.ascii, 9);
    EXPECT_EQ(k.scan, 15);
    ASSERT_TRUE(Keyboard::TakeWaiting(k));
    EXPECT_EQ(k.scan, 80);
    EXPECT_FALSE(Keyboard::TakeWaiting(k));
    EXPECT_EQ(Keyboard::ReadKey(), 72);
  });
}

// Shared by the two exit steps and the test: ExitA records 1 and ExitB records 2, in the order
// they run. InstallTwoExitSteps resets the count, without which a second case would write past the
// array.
int exitOrder[3];
int exitCount = 0;
Runtime::ExitStep savedA = nullptr, savedB = nullptr;
void ExitA() {
  exitOrder[exitCount++] = 1;
  // Putting back the step that was installed before is what lets the chain go on to it; a step
  // that left this out would cut off the older ones.
  Runtime::ExitProc = savedA;
}
void ExitB() {
  exitOrder[exitCount++] = 2;
  Runtime::ExitProc = savedB;
}
void InstallTwoExitSteps() {
  exitCount = 0;
  savedA = Runtime::ExitProc;
  Runtime::ExitProc = ExitA;
  // At this point ExitProc is ExitA, so ExitB will restore ExitA, and ExitA in turn whatever was
  // there before both. Saving must come before the assignment that follows.
  savedB = Runtime::ExitProc;
  Runtime::ExitProc = ExitB;
}

TEST(ProgramEnd, ExitStepsRunLastInstalledFirstAtEveryKindOfEnd) {
  struct Case {
    const char* name;
    std::string script;
    std::function<void()> end;
    int code;
  };
  const Case cases[] = {
      {"halt", "", [] { Runtime::Halt(0); }, 0},
      {"return", "", [] {}, 0},
      {"run-time error", "", [] { Runtime::RunError(100); }, 100},
      {"ctrl-break", "key ctrl-break\n", [] { Keyboard::SetBreakChecking(true); Keyboard::ReadKey(); }, 255},
      {"script ended", "", [] { Keyboard::ReadKey(); }, 255},
  };
  for (const auto& c : cases) {
    const auto outcome = RunSteps(c.script, [&] {
      InstallTwoExitSteps();
      c.end();
    });
    EXPECT_EQ(outcome.exitCode, c.code) << c.name;
    // Fatal, so that the order is looked at only when both steps have run and both entries belong
    // to this case.
    ASSERT_EQ(exitCount, 2) << c.name;
    EXPECT_EQ(exitOrder[0], 2) << c.name;
    EXPECT_EQ(exitOrder[1], 1) << c.name;
  }
}

TEST(ProgramEnd, RunTimeErrorNamesItsNumberAndAStableCallSite) {
  // One lambda serves both runs so that the error is raised at the same call site, which makes the
  // two messages comparable down to the address.
  auto fail = [] { Runtime::RunError(203); };
  const auto first = RunSteps("", fail);
  const auto second = RunSteps("", fail);
  EXPECT_EQ(first.exitCode, 203);
  EXPECT_EQ(first.errorMessage, second.errorMessage);
  EXPECT_TRUE(std::regex_match(first.errorMessage, std::regex("Runtime error 203 at [0-9A-F]{4}:[0-9A-F]{4}\\.")))
      << first.errorMessage;
}

TEST(ProgramEnd, RunTimeErrorIsWrittenOnTheTextScreen) {
  RunSteps("", [] {
    try {
      Runtime::RunError(2);
    } catch (const Runtime::ProgramEnd&) {
      // The screen is looked at while the program's end is still on its way to the host. A cell is
      // a character byte followed by its attribute, here the "R" of the message in attribute 7;
      // the rethrow lets the end carry on.
      const std::uint8_t* text = Display::TextMemory(Display::kColourTextSegment);
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(text), 1), "R");
      EXPECT_EQ(text[1], 7);
      throw;
    }
  });
}

TEST(Heap, BlocksHaveHandlesAndTheCapacityEndsWithError203) {
  Config small;
  small.heapBytes = 100000;
  std::uint16_t segment = 0;
  const auto outcome = RunSteps("", [&] {
    auto* a = static_cast<std::uint8_t*>(Runtime::GetMem(64000));
    segment = Runtime::SegmentOf(a);
    std::size_t available = 0;
    EXPECT_EQ(Runtime::Resolve(segment, &available), a);
    EXPECT_EQ(available, 64000u);
    // Segments are 16 bytes apart as in real mode, so the next one points 16 bytes into the block
    // and leaves 63984 of its 64000 bytes.
    EXPECT_EQ(Runtime::Resolve(static_cast<std::uint16_t>(segment + 1), &available), a + 16);
    EXPECT_EQ(available, 64000u - 16);
    EXPECT_EQ(Runtime::Resolve(0xA000, &available), Display::Graphics());
    Runtime::FreeMem(a, 64000);
    EXPECT_EQ(Runtime::Resolve(segment, &available), nullptr);
    Runtime::GetMem(64000);
    Runtime::GetMem(63488);  // past the 100000 bytes
  }, small);
  EXPECT_EQ(outcome.exitCode, 203);
  EXPECT_NE(segment, 0);
}

TEST(ColourTable, KeepsSixBitsAndModeThirteenRestoresThePowerOnPalette) {
  RunSteps("", [] {
    // Index 255 starts at byte 255 * 3 = 765, and three data writes fill red, green and blue. Only
    // the low six bits count: 0xFF becomes 63, 64 becomes 0 and 63 stays.
    ColourTable::OutIndex(255);
    ColourTable::OutData(0xFF);
    ColourTable::OutData(64);
    ColourTable::OutData(63);
    EXPECT_EQ(ColourTable::Entries()[765], 63);
    EXPECT_EQ(ColourTable::Entries()[766], 0);
    EXPECT_EQ(ColourTable::Entries()[767], 63);
    Display::SetVideoMode(0x13);
    EXPECT_EQ(ColourTable::Entries(), ColourTable::PowerOnPalette());
    // A few known entries of the VGA default palette.
    const auto& p = ColourTable::PowerOnPalette();
    EXPECT_EQ(p[7 * 3], 42);
    EXPECT_EQ(p[15 * 3 + 2], 63);
    EXPECT_EQ(p[32 * 3 + 0], 0);
    EXPECT_EQ(p[32 * 3 + 2], 63);
    EXPECT_EQ(p[40 * 3 + 0], 63);   // red of the first ring
    EXPECT_EQ(p[40 * 3 + 2], 0);
    EXPECT_EQ(p[255 * 3], 0);
  });
}

// Callers hand the writer what they have: the file is always 64800 bytes, the pixels it
// is not given are 0 and those past 64000 are left out.
TEST(CelFormat, WritesAWholeFileWhateverNumberOfPixelsItIsGiven) {
  std::array<std::uint8_t, 768> palette{};
  for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<std::uint8_t>(i % 64);
  for (const std::size_t given : {std::size_t{0}, std::size_t{1}, std::size_t{63999}, std::size_t{64000}, std::size_t{64001}}) {
    SCOPED_TRACE(given);
    // The filler is 7, not 0, so that given pixels can be told from padding. The palette starts at
    // byte 32 and the pixels at 32 + 768 = 800, which with 64000 pixels makes 64800.
    const std::vector<std::uint8_t> pixels(given, 7);
    const std::vector<std::uint8_t> file = CelFormat::CelFileBytes(palette, pixels);
    ASSERT_EQ(file.size(), 64800u);
    EXPECT_TRUE(std::equal(palette.begin(), palette.end(), file.begin() + 32));
    for (std::size_t p = 0; p < 64000; ++p) {
      ASSERT_EQ(file[800 + p], p < given ? 7 : 0) << "pixel " << p;
    }
  }
}

TEST(Console, WritesAtTheCursorScrollsAndReadsALineWithBackspace) {
  std::string line;
  RunSteps("type abcX\nkey backspace\ntype d\nkey up\nkey enter\n", [&] {
    Console::TextAttr = 0x1E;
    Console::ClrScr();
    for (int i = 0; i < 25; ++i) Console::WriteLn("line " + std::to_string(i));
    const std::uint8_t* t = Display::TextMemory(Display::kColourTextSegment);
    EXPECT_EQ(t[0], 'l');
    EXPECT_EQ(t[10], '1');   // "line 0" scrolled away
    EXPECT_EQ(t[1], 0x1E);
    Console::Write("> ");
    line = Console::ReadLn();
  });
  // Backspace removes the X before d is typed. The up arrow must add nothing, although its second
  // code, 72, is also the letter H.
  EXPECT_EQ(line, "abcd");
}

// Of the 300 typed characters the last 45 are discarded, and Enter still finishes the line.
TEST(Console, LineInputStopsAt255Characters) {
  std::string line;
  RunSteps("type " + std::string(300, 'x') + "\nkey enter\n", [&] { line = Console::ReadLn(); });
  EXPECT_EQ(line, std::string(255, 'x'));
}

TEST(Script, RejectsLinesItCannotRead) {
  for (const char* bad : {"jump 1 2", "move 1", "move a b", "key nosuchkey", "click middle", "idle -1", "shot"}) {
    std::vector<ScriptHost::Step> steps;
    std::string error;
    EXPECT_FALSE(ScriptHost::ParseScript(bad, steps, error)) << bad;
    EXPECT_NE(error.find("line 1"), std::string::npos) << error;
  }
  // The comment, the empty line and the line of blanks give no step, and the carriage return
  // before a line end is accepted, which leaves the move and the idle.
  EXPECT_EQ(Parse("# comment\n\n  \nmove 1 2\r\nidle 3\n").size(), 2u);
}

}  // namespace
