// SPDX-License-Identifier: MIT
// tests/mouse_test.cpp — Moose and NewRat on the mouse driver model: the cursor counter
// through start-up and nested writes, press counts, position, no driver, the exit step.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "mouse/moose.h"
#include "mouse/newrat.h"
#include "platform/core/host.h"
#include "platform/core/machine.h"
#include "platform/core/mouse_driver.h"
#include "platform/core/runtime.h"


namespace {

namespace Driver = Platform::MouseDriver;
namespace Runtime = Platform::Runtime;

using Platform::NullHost;

// Runs body as a whole program on a NullHost, so start-up, the body and the exit steps all happen
// before it returns. Driver state stays readable afterwards, which the first test uses to see the
// counter after the exit steps. Passing false for mouse gives a machine without a driver.
Platform::RunResult OnPC(const std::function<void()>& body, bool mouse = true) {
  NullHost host;
  Platform::Config config;
  config.mouse = mouse;
  return Platform::RunProgram(host, config, body);
}

TEST(Mouse, StartUpLeavesTheCursorHiddenAndNestedWritesNeverShowIt) {
  OnPC([] {
    NewRat::Init();
    EXPECT_TRUE(NewRat::RatIn);
    EXPECT_EQ(Driver::CursorCounter(), 0);
    Moose::Init();
    EXPECT_TRUE(Moose::Mouse_Installed);
    EXPECT_EQ(Driver::CursorCounter(), -1);

    // A write inside a write, as DrawBox does around DirecWrite.
    NewRat::InvisibleRat();
    // The second hide must count as well: -1 goes to -2 and then -3, so an inner write cannot undo
    // the hide of the outer one.
    NewRat::InvisibleRat();
    EXPECT_EQ(Driver::CursorCounter(), -3);
    NewRat::VisibleRat();
    EXPECT_FALSE(Driver::CursorDrawn());
    // The two shows bring -3 to -2 and then back to -1, the value before the pair, and at -1 the
    // cursor is still not drawn.
    NewRat::VisibleRat();
    EXPECT_EQ(Driver::CursorCounter(), -1);
    EXPECT_FALSE(Driver::CursorDrawn());
  });
  EXPECT_EQ(Driver::CursorCounter(), -2) << "the exit step hides the cursor once more";
}

TEST(Mouse, ButtonPressedTellsOfAnyPressSinceTheLastCallAndUsesUpBothCounts) {
  struct Case { const char* name; int left, right; };
  const Case cases[] = {
      {"none", 0, 0}, {"left", 1, 0}, {"right", 0, 1}, {"double click", 2, 0}, {"both buttons", 1, 1}, {"many", 3, 4},
  };
  // All cases share one run, so a press left uncounted in one case would spill into the next.
  OnPC([&] {
    Moose::Init();
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      for (int i = 0; i < c.left; ++i) Driver::Press(0);
      for (int i = 0; i < c.right; ++i) Driver::Press(1);
      EXPECT_EQ(Moose::ButtonPressed(), c.left + c.right > 0);
      // The second call must find nothing. With 3 left and 4 right presses, one call has to use up
      // all seven; stopping once the left button answered would leave the right count to be
      // reported here.
      EXPECT_FALSE(Moose::ButtonPressed());
    }
  });
}

TEST(Mouse, PositionsPassThroughInDriverCoordinates) {
  OnPC([] {
    Moose::Init();
    // Start values that differ from the expected position, so a GetStats that wrote nothing would
    // fail.
    std::int16_t x = -1, y = -1;
    Driver::Move(639, 199);
    Moose::GetStats(x, y);
    EXPECT_EQ(x, 639);
    EXPECT_EQ(y, 199);
    Moose::PutMouse(80, 50);
    EXPECT_EQ(Driver::X(), 80);
    EXPECT_EQ(Driver::Y(), 50);
    Moose::GetStats(x, y);
    EXPECT_EQ(x, 80);
    EXPECT_EQ(y, 50);
  });
}

TEST(Mouse, WithoutADriverNothingHappensAndTheCallersValuesStay) {
  OnPC(
      [] {
        NewRat::Init();
        Moose::Init();
        EXPECT_FALSE(NewRat::RatIn);
        EXPECT_FALSE(Moose::Mouse_Installed);
        // Without a driver GetStats leaves its arguments as they were, so a caller has to
        // initialise them.
        std::int16_t x = 7, y = 9;
        Moose::GetStats(x, y);
        EXPECT_EQ(x, 7);
        EXPECT_EQ(y, 9);
        // The press goes to the driver model directly, yet ButtonPressed must still answer false.
        Driver::Press(0);
        EXPECT_FALSE(Moose::ButtonPressed());
        Moose::PutMouse(10, 10);
        NewRat::VisibleRat();
        NewRat::InvisibleRat();
      },
      false);
}

// The exit steps of a run, in the order they ran, and the cursor counter each one saw.
std::vector<std::string> ran;
Runtime::ExitStep savedByEarlierStep = nullptr;
// Records the counter, then puts the saved pointer back into ExitProc so that the chain goes on
// from there; the test expects it to end at nullptr.
void EarlierStep() {
  ran.push_back("earlier step, counter " + std::to_string(Driver::CursorCounter()));
  Runtime::ExitProc = savedByEarlierStep;
}

TEST(Mouse, TheExitStepHidesTheCursorThenHandsOnAtEveryEnd) {
  const std::vector<std::function<void()>> ends = {
      [] { Runtime::Halt(0); },
      [] { Runtime::RunError(100); },
      [] { Runtime::Halt(255); },
  };
  for (const auto& end : ends) {
    // The list outlives a run, so without this the second end would see two entries and the
    // comparison below would fail.
    ran.clear();
    const Platform::RunResult result = OnPC([&] {
      savedByEarlierStep = Runtime::ExitProc;
      // Hooked in before the mouse units start, so this step runs after theirs: start-up leaves
      // the counter at -1, their exit step takes it to -2, and -2 is what gets recorded.
      Runtime::ExitProc = EarlierStep;
      NewRat::Init();
      Moose::Init();
      end();
    });
    EXPECT_EQ(ran, std::vector<std::string>{"earlier step, counter -2"}) << "exit code " << result.exitCode;
    EXPECT_EQ(Runtime::ExitProc, nullptr);
  }
}

}  // namespace
