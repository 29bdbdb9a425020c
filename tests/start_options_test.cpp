// SPDX-License-Identifier: MIT
// tests/start_options_test.cpp — the command line every host's program reads: the start
// options beside the program's own, the operands before PICTURE, and each refusal of a line
// that cannot mean anything.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/frontend/start_options.h"

namespace {

using Platform::Start::CommandLine;
using Platform::Start::OwnOption;
using Platform::Start::ReadCommandLine;
using Platform::Fit;

// runica-script's own options and its one operand, SCRIPT.
constexpr OwnOption kScriptOwn[] = {{"--shots", true}, {"--mono", false}};

TEST(StartOptions, EachOptionIsReadBesideTheProgramsOwn) {
  const CommandLine line = ReadCommandLine({"run.script", "--shots", "out", "pic.png", "--fit", "scale", "--dither",
                                            "--mono", "--font", "F", "--size", "12x10"},
                                           kScriptOwn, 1);
  ASSERT_EQ(line.refusal, "");
  EXPECT_EQ(line.operands, std::vector<std::string>{"run.script"});
  EXPECT_EQ(line.start.picture, "pic.png");
  EXPECT_EQ(line.start.fit, Fit::Scale);
  EXPECT_TRUE(line.start.fitGiven);
  EXPECT_TRUE(line.start.dither);
  EXPECT_EQ(line.start.fontPath, "F");
  EXPECT_EQ(line.start.fontSize, "12x10");
  EXPECT_FALSE(line.start.last);
  const std::vector<std::pair<std::string, std::string>> own = {{"--shots", "out"}, {"--mono", ""}};
  EXPECT_EQ(line.own, own);
}

TEST(StartOptions, AfterTheEndOfOptionsEveryWordIsAnOperand) {
  // A value is the next word whatever it looks like; after "--" a word of dashes is a file.
  CommandLine line = ReadCommandLine({"--font", "--last", "--", "--dither"}, {});
  ASSERT_EQ(line.refusal, "");
  EXPECT_EQ(line.start.fontPath, "--last");
  EXPECT_FALSE(line.start.last);
  EXPECT_EQ(line.start.picture, "--dither");
  EXPECT_FALSE(line.start.dither);
  // A lone "-" is a name, not an option.
  line = ReadCommandLine({"-"}, {});
  EXPECT_EQ(line.refusal, "");
  EXPECT_EQ(line.start.picture, "-");
  // The fit names, each; none given is pad.
  for (const auto& [name, fit] : {std::pair{"pad", Fit::Pad}, {"crop", Fit::Crop}, {"scale", Fit::Scale}}) {
    line = ReadCommandLine({"p.png", "--fit", name}, {});
    EXPECT_EQ(line.refusal, "") << name;
    EXPECT_EQ(line.start.fit, fit) << name;
  }
  line = ReadCommandLine({"p.png"}, {});
  EXPECT_EQ(line.start.fit, Fit::Pad);
  EXPECT_FALSE(line.start.fitGiven);
}

TEST(StartOptions, HelpStopsTheReadingUnlessARefusalCameFirst) {
  EXPECT_TRUE(ReadCommandLine({"--help", "--bogus"}, {}).help);
  const CommandLine line = ReadCommandLine({"--bogus", "--help"}, {});
  EXPECT_FALSE(line.help);
  EXPECT_EQ(line.refusal, "unknown option --bogus");
  // After "--", --help is a picture.
  EXPECT_FALSE(ReadCommandLine({"--", "--help"}, {}).help);
}

TEST(StartOptions, ALineThatMeansNothingIsRefusedWithItsReason) {
  struct Case {
    std::vector<std::string> args;
    std::size_t operands;
    const char* refusal;
  } const cases[] = {
      {{"--fit"}, 0, "--fit needs a value"},
      {{"p.png", "--font"}, 0, "--font needs a value"},
      {{"s", "--shots"}, 1, "--shots needs a value"},
      {{"--show-errors"}, 0, "unknown option --show-errors"},   // runica's own, not the script's
      {{"-x"}, 0, "unknown option -x"},
      {{"a.png", "b.png"}, 0, "one picture at most (b.png)"},
      {{"s", "a.png", "b.png"}, 1, "one picture at most (b.png)"},
      {{""}, 0, "an empty argument names no file"},
      {{"p.png", "--fit", "stretch"}, 0, "--fit takes pad, crop or scale, not stretch"},
      {{"--fit", "scale"}, 0, "--fit and --dither go with a PICTURE"},
      {{"s", "--dither"}, 1, "--fit and --dither go with a PICTURE"},
      {{"--size", "10x10"}, 0, "--size goes with --font"},
      {{"--last", "--font", "F"}, 0, "--last and --font cannot both be given"},
      // The first fault found is the one given.
      {{"-x", "a", "b"}, 0, "unknown option -x"},
  };
  for (const Case& c : cases) {
    const CommandLine line = ReadCommandLine(c.args, kScriptOwn, c.operands);
    EXPECT_EQ(line.refusal, c.refusal) << c.args.front();
  }
}

}  // namespace
