// SPDX-License-Identifier: MIT
// How runica-script reads its script: checked whole before the run, then run as it is read,
// from a file or from a pipe alike.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/script_run.h"

namespace {

using TestSupport::ReadVgaShot;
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

TEST(ScriptReading, AScriptFromAPipeRunsAsTheSameScriptFromAFile) {
  ScratchDir dir;
  const std::string script = "idle 1\nmove 100 80\nidle 1\nshot seen\n";
  const auto fromFile = RunScript(dir, script);
  ASSERT_EQ(fromFile.exitCode, 255) << fromFile.stderrText;
  const auto fileShot = ReadVgaShot(dir, "seen");

  ScratchDir piped;
  piped.AddDemoFiles();
  {
    std::ofstream out(piped.out() / "piped.script");
    out << script;
  }
  const auto r = RunProgram(piped.path(), piped.out(),
                            {"sh", "-c", "cat \"$1/piped.script\" | \"$0\" /dev/stdin --shots \"$1\"", RUNICA_SCRIPT_EXE,
                             piped.out().string()});
  EXPECT_EQ(r.exitCode, 255) << r.stderrText;
  EXPECT_EQ(ReadVgaShot(piped, "seen").pixels, fileShot.pixels);
}

}  // namespace
