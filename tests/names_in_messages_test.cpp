// SPDX-License-Identifier: MIT
// tests/names_in_messages_test.cpp — a file name holding a newline, a terminal's escape or
// other control characters, or bytes that are no UTF-8, is shown escaped in every message of
// runica-convert and runica-script, so that each stays one line that does nothing to the
// terminal; the file itself keeps its real name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scripts/app_fixtures.h"
#include "support/script_run.h"

namespace {

using TestSupport::RunProgram;
using TestSupport::ScratchDir;

TEST(NamesInMessages, ControlCharactersAndStrayBytesAreShownEscapedOnOneLine) {
  const std::string convert = RUNICA_CONVERT_EXE, script = RUNICA_SCRIPT_EXE;
  struct Case {
    std::vector<std::string> args;
    std::string err;   // standard error, whole
    std::string out;   // standard output, whole
  } const cases[] = {
      {{convert, "view", "in\n.CEL", "out.png"}, "runica-convert: in\\n.CEL: No such file or directory\n", ""},
      {{convert, "view", "X.CEL", "no\rwhere\x1b[2J/out.png"},
       "runica-convert: no\\rwhere\\x1b[2J/out.png: No such file or directory\n", ""},
      {{convert, "palette", "X.CEL", "OUT.COL", "a\tb"},
       "runica-convert: palette: unexpected argument a\\tb (see runica-convert --help)\n", ""},
      {{convert, "view", "caf\xc3\xa9\xc2\x85\xe2\x80\xa8\xff\x7f.CEL", "out.png"},
       "runica-convert: caf\xc3\xa9\\u0085\\u2028\\xff\\x7f.CEL: No such file or directory\n", ""},
      {{convert, "palette", "X.CEL", "new\nname.COL"}, "", "wrote new\\nname.COL\n"},
      {{script, "s\n.script"}, "runica-script: s\\n.script: No such file or directory\n", ""},
      {{script, "bad.script"}, "runica-script: bad.script: line 2: unknown key: key \\x1b[31m\n", ""},
      {{script, "ok.script", "--log", "no\x1bwhere/log.txt"},
       "runica-script: no\\x1bwhere/log.txt: No such file or directory\n", ""},
      {{script, "ok.script", "--font", "f\nont", "--size", "2x2"}, "runica-script: f\\nont: No such file or directory\n",
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.err + c.out);
    ScratchDir dir;
    dir.AddDemoFiles();
    dir.Write("X.CEL", AppFixtures::GradientCel());
    dir.Write("ok.script", std::string("idle 1\n"));
    dir.Write("bad.script", std::string("idle 1\nkey \x1b[31m\n"));
    const auto r = RunProgram(dir.path(), dir.out(), c.args);
    EXPECT_EQ(r.exitCode, c.err.empty() ? 0 : 2);
    EXPECT_EQ(r.stderrText, c.err);
    EXPECT_EQ(r.stdoutText, c.out);
  }
  ScratchDir dir;
  dir.Write("X.CEL", AppFixtures::GradientCel());
  ASSERT_EQ(RunProgram(dir.path(), dir.out(), {convert, "palette", "X.CEL", "new\nname.COL"}).exitCode, 0);
  EXPECT_EQ(dir.Read("new\nname.COL").size(), 768u);
}

}  // namespace
