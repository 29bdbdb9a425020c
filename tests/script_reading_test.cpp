// SPDX-License-Identifier: MIT
// How runica-script reads its script: a regular file only, checked whole before the run, then
// run as it is read, each line at most 64 KiB.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "support/script_run.h"

namespace {

using TestSupport::RunProgram;
using TestSupport::RunScript;
using TestSupport::ScratchDir;

TEST(ScriptReading, ABadLineAnywhereRefusesTheScriptBeforeAnythingRuns) {
  ScratchDir dir;
  const auto r = RunScript(dir, "idle 1\nshot before\nmove 10 10\nidle 2\nkey nosuchkey\n");
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.stderrText.find("line 5: unknown key: key nosuchkey"), std::string::npos) << r.stderrText;
  EXPECT_FALSE(TestSupport::fs::exists(dir.out() / "before.png"));
  EXPECT_TRUE(r.log.empty());
}

// The script is read twice (checked, then run), so it must be a regular file: anything else
// is refused in one line before it is read or, for a device, opened, and a FIFO without a
// writer is not waited for.
TEST(ScriptReading, WhatIsNotARegularFileIsRefusedInOneLineWithNothingRun) {
  ScratchDir dir;
  dir.AddDemoFiles();
  const auto out = dir.out();
  ASSERT_EQ(::mkfifo((out / "writerless").c_str(), 0600), 0);
  TestSupport::fs::create_directory(out / "folder");
  TestSupport::fs::create_symlink("/dev/zero", out / "zero.script");
  struct Case {
    std::vector<std::string> command;   // what runs in place of SCRIPT: a shell line or the name itself
    std::string says;
  } const cases[] = {
      {{(out / "writerless").string()}, "writerless: a FIFO, not a regular file"},
      {{"/dev/zero"}, "/dev/zero: a character device, not a regular file"},
      {{(out / "zero.script").string()}, "zero.script: a character device, not a regular file"},
      {{(out / "folder").string()}, "folder: a directory, not a regular file"},
      {{(out / "missing.script").string()}, "missing.script: No such file or directory"},
      {{"sh", "-c", "echo 'shot piped' | \"$0\" /dev/stdin --shots \"$1\" --log \"$1/log.txt\"", RUNICA_SCRIPT_EXE,
        out.string()},
       "/dev/stdin: a FIFO, not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command.back());
    std::vector<std::string> args = {"timeout", "20"};
    if (c.command.size() == 1) {
      args.insert(args.end(), {RUNICA_SCRIPT_EXE, c.command[0], "--shots", out.string(), "--log",
                               (out / "log.txt").string()});
    } else {
      args.insert(args.end(), c.command.begin(), c.command.end());
    }
    const auto r = RunProgram(dir.path(), out, args);
    EXPECT_EQ(r.exitCode, 2) << r.stderrText;
    EXPECT_EQ(r.stderrText.rfind("runica-script: ", 0), 0u) << r.stderrText;
    EXPECT_EQ(r.stderrText.find('\n'), r.stderrText.size() - 1) << "not one line: " << r.stderrText;
    EXPECT_NE(r.stderrText.find(c.says), std::string::npos) << r.stderrText;
    EXPECT_FALSE(TestSupport::fs::exists(out / "log.txt"));
    EXPECT_FALSE(TestSupport::fs::exists(out / "piped.png"));
  }
}

// A line may hold 64 KiB; one byte more refuses the script, naming the line.
TEST(ScriptReading, ALineLongerThan64KiBIsRefusedWithItsNumber) {
  ScratchDir dir;
  const std::string longest = "#" + std::string(65535, 'x') + "\n";
  const auto kept = RunScript(dir, "idle 1\n" + longest + "shot kept\n");
  EXPECT_EQ(kept.exitCode, 255) << kept.stderrText;
  EXPECT_TRUE(TestSupport::fs::exists(dir.out() / "kept.png"));

  for (const std::string& tooLong : {"#" + std::string(65536, 'x') + "\n", "type " + std::string(1 << 20, 'A')}) {
    ScratchDir refused;
    const auto r = RunScript(refused, "idle 1\nshot before\n" + tooLong + "idle 1\n");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.stderrText.substr(r.stderrText.find(": line")), ": line 3: longer than 65536 bytes\n");
    EXPECT_FALSE(TestSupport::fs::exists(refused.out() / "before.png"));
    EXPECT_TRUE(r.log.empty());
  }
}

}  // namespace
