// SPDX-License-Identifier: MIT
// The menu bar and its drop-downs, worked with the mouse as a user does: what each one
// draws, where the cross cursor may go, and what a press on each row does.
#include <gtest/gtest.h>

#include <filesystem>

#include "scripts/app_fixtures.h"
#include "support/script_run.h"

namespace {

using namespace AppFixtures;
using TestSupport::ReadTextShot;
using TestSupport::ReadVgaShot;
using TestSupport::RunScript;
using TestSupport::ScratchDir;
using Menu = Canvas::Menu;

TEST(MenuBar, OpensWithTheCrossAt2_2ThenFollowsTheMouseWithinRows2To8) {
  ScratchDir dir;
  RunScript(dir, "move 100 3\nclick\nshot open\nmove 150 0\nshot top\nmove 317 100\nshot low\n");
  const Bytes font = dir.Read("SMALL.FON");
  const struct {
    const char* shot;
    int x, y;
  } cases[] = {{"open", 2, 2}, {"top", 150, 2}, {"low", 317, 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shot);
    Canvas want(font);
    want.Bar(false);
    want.Cross(c.x, c.y);
    ExpectRows(ReadVgaShot(dir, c.shot), want);
  }
}

TEST(MenuBar, SeparatorsDoNothingAndPastTheLastOneTheBarIsLeft) {
  for (int x : {55, 130, 195, 255, 256}) {
    SCOPED_TRACE(x);
    const bool leaves = x == 256;
    ScratchDir dir;
    RunScript(dir, "move 20 3\nclick\n" + ClickAt(x, 3) + "shot s\nidle 1\nshot t\n");
    const Bytes font = dir.Read("SMALL.FON");
    Canvas bar(font);
    bar.Bar(false);
    bar.Cross(x, 3);
    // Leaving restores nothing: the bar stays until the capture loop next redraws.
    ExpectRows(ReadVgaShot(dir, "s"), bar);
    Canvas box(font);
    box.Box(x, 3, 10, 10);
    ExpectRows(ReadVgaShot(dir, "t"), leaves ? box : bar);
  }
}

TEST(DropDowns, DrawThemselvesAndHoldTheCrossWithinTheirLimits) {
  const struct {
    int title;
    Menu menu;
    int moveX, moveY, crossX, crossY;
  } cases[] = {
      {kScreenTitle, Menu::Screen, 319, 199, 54, 46},       // arms on column 55 and row 47
      {kPalletteTitle, Menu::Pallette, 0, 199, 55, 26},     // left arm on column 54
      {kLettersTitle, Menu::Letters, 319, 0, 195, 11},
      {kOtherTitle, Menu::Other, 100, 100, 195, 26},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    ScratchDir dir;
    RunScript(dir, OpenDropDown(c.title) + "move " + std::to_string(c.moveX) + " " + std::to_string(c.moveY) +
                       "\nshot s\nmove " + std::to_string(c.crossX) + " 12\nshot t\n");
    Canvas want(dir.Read("SMALL.FON"));
    want.Bar(false);
    want.DropDown(c.menu);
    Canvas moved = want;
    want.Cross(c.crossX, c.crossY);
    ExpectRows(ReadVgaShot(dir, "s"), want);
    // The pixels under the cross come back as they were.
    moved.Cross(c.crossX, 12);
    ExpectRows(ReadVgaShot(dir, "t"), moved);
  }
}

enum class Outcome { Open, Closed, Browser, Clear, Save, Quit };

// Checks what the shot "s" (or the exit) shows after a press in the drop-down of `title`
// with the cross at (x, y).
void ExpectOutcome(const ScratchDir& dir, const TestSupport::ScriptResult& r, Outcome o, Menu m, int x, int y) {
  const Bytes font = dir.Read("SMALL.FON");
  Canvas want(font);
  switch (o) {
    case Outcome::Open:
      want.Bar(false);
      want.DropDown(m);
      want.Cross(x, y);
      break;
    case Outcome::Closed:
      want.Bar(true);
      break;
    case Outcome::Clear:
      want.Letter(5, 2, "ARE YOU SURE YOU WISH TO CLEAR THE FONT? (Y/N)");
      break;
    case Outcome::Save:
      want.Letter(5, 2, "WHAT WOULD YOU LIKE TO CALL THE FONT :");
      break;
    case Outcome::Browser:
      EXPECT_EQ(ReadTextShot(dir, "s").row(1).substr(0, 23), "Enter drive (eg. C:\\) :");
      EXPECT_TRUE(LogHas(r, "mode 3"));
      return;
    case Outcome::Quit:
      EXPECT_EQ(r.exitCode, 0);
      return;
  }
  EXPECT_EQ(r.exitCode, 255);
  EXPECT_FALSE(LogHas(r, "mode 3"));
  ExpectRows(ReadVgaShot(dir, "s"), want);
}

TEST(DropDowns, EveryRowOfEveryDropDown) {
  using O = Outcome;
  const struct {
    int title;
    Menu menu;
    int row;
    Outcome outcome;
  } cases[] = {
      {kScreenTitle, Menu::Screen, 13, O::Browser},  // LOAD CEL
      {kScreenTitle, Menu::Screen, 16, O::Open},     {kScreenTitle, Menu::Screen, 19, O::Open},  // LOAD GIF
      {kScreenTitle, Menu::Screen, 22, O::Open},     {kScreenTitle, Menu::Screen, 25, O::Open},  // LOAD PCX
      {kScreenTitle, Menu::Screen, 28, O::Open},     {kScreenTitle, Menu::Screen, 31, O::Open},  // LOAD BMP
      {kScreenTitle, Menu::Screen, 34, O::Open},     {kScreenTitle, Menu::Screen, 37, O::Closed},  // CLR SCR
      {kScreenTitle, Menu::Screen, 40, O::Open},     {kScreenTitle, Menu::Screen, 43, O::Closed},  // RETURN
      {kPalletteTitle, Menu::Pallette, 13, O::Browser},  // LOAD PAL
      {kPalletteTitle, Menu::Pallette, 16, O::Open},     {kPalletteTitle, Menu::Pallette, 19, O::Closed},  // OLD PAL
      {kPalletteTitle, Menu::Pallette, 22, O::Open},     {kPalletteTitle, Menu::Pallette, 25, O::Closed},  // RETURN
      {kLettersTitle, Menu::Letters, 13, O::Clear},      {kLettersTitle, Menu::Letters, 16, O::Open},
      {kLettersTitle, Menu::Letters, 19, O::Closed},  // LOAD: reserved, but it closes
      {kLettersTitle, Menu::Letters, 22, O::Open},       {kLettersTitle, Menu::Letters, 25, O::Save},
      {kLettersTitle, Menu::Letters, 28, O::Open},       {kLettersTitle, Menu::Letters, 31, O::Open},  // TEST
      {kLettersTitle, Menu::Letters, 34, O::Open},       {kLettersTitle, Menu::Letters, 37, O::Closed},  // RETURN
      {kOtherTitle, Menu::Other, 13, O::Open},  // no label
      {kOtherTitle, Menu::Other, 16, O::Open},           {kOtherTitle, Menu::Other, 19, O::Quit},
      {kOtherTitle, Menu::Other, 22, O::Open},           {kOtherTitle, Menu::Other, 25, O::Closed},  // RETURN
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("title at " + std::to_string(c.title) + ", row " + std::to_string(c.row));
    ScratchDir dir;
    const auto r = RunScript(dir, Choose(c.title, c.row) + "shot s\n");
    ExpectOutcome(dir, r, c.outcome, c.menu, c.title, c.row);
  }
}

TEST(DropDowns, QuickSecondPressActsOnTheFirstEntry) {
  const struct {
    int title;
    Menu menu;
    Outcome outcome;
  } cases[] = {{kScreenTitle, Menu::Screen, Outcome::Browser},
               {kPalletteTitle, Menu::Pallette, Outcome::Browser},
               {kLettersTitle, Menu::Letters, Outcome::Clear},
               {kOtherTitle, Menu::Other, Outcome::Open}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    ScratchDir dir;
    // The drop-down's first pass pulls the cross from the bar down to row 11.
    const auto r = RunScript(dir, OpenDropDown(c.title) + "click\nshot s\n");
    ExpectOutcome(dir, r, c.outcome, c.menu, c.title, 11);
  }
}

TEST(MenuBar, FourthTitleReadsFilesAfterADropDownAndOtherWhenReopened) {
  ScratchDir dir;
  dir.AddDemoFiles();
  dir.Write("A.CEL", GradientCel());
  std::filesystem::remove(dir.path() / "SAMPLE.CEL");
  // CLR SCR: both buffers black, then the bar with FILES; the capture loop shows the box on
  // black; the bar opened again reads OTHER.
  RunScript(dir,
            LoadCel(2) + Choose(kScreenTitle, kBand5) + "shot cleared\n" + LeaveBar() + "move 100 100\nshot box\n" +
                "move 20 3\nclick\nidle 1\nshot reopened\n",
            {.demoFiles = false});
  const Bytes font = dir.Read("SMALL.FON");
  Canvas cleared(font), box(font), reopened(font);
  cleared.Bar(true);
  box.Box(100, 100, 10, 10);
  reopened.Bar(false);
  reopened.Cross(20, 3);
  ExpectRows(ReadVgaShot(dir, "cleared"), cleared);
  ExpectRows(ReadVgaShot(dir, "box"), box);
  ExpectRows(ReadVgaShot(dir, "reopened"), reopened);
}

TEST(MenuBar, KeysTypedWhileAMenuIsOpenWaitForTheNextReader) {
  ScratchDir dir;
  // "y" typed in the bar answers CLEAR at once; "A" typed in the bar opens the add-letter
  // question as soon as the capture loop reads the keyboard again.
  const auto r = RunScript(dir, "move 160 3\nclick\nkey y\nclick\n" + ClickAt(160, kBand1) + "shot s\nkey A\n" +
                                    LeaveBar() + "idle 1\nshot p\n");
  const Bytes font = dir.Read("SMALL.FON");
  Canvas closed(font);
  closed.Bar(true);
  ExpectRows(ReadVgaShot(dir, "s"), closed);
  EXPECT_TRUE(LogHas(r, "tone 200"));

  Canvas prompt(font);
  prompt.Fill(0, 0, 319, 10, 7);
  prompt.Letter(5, 2, "ADD LETTER A TO FILE? (Y/N)");
  prompt.Ring(140, 80, 151, 91, 32);
  ExpectRows(ReadVgaShot(dir, "p"), prompt);
}

}  // namespace
