// SPDX-License-Identifier: MIT
// platform/frontend/start_options.h — the command line every host's program shares: what
// Runica starts with (PICTURE [--fit pad|crop|scale] [--dither], --font FILE [--size WxH],
// --last), read beside the program's own options, with the refusals of a line that cannot
// mean anything. Whether the font and the picture are there is for the start itself.
#pragma once
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/fit_names.h"

namespace Platform::Start {

struct Options {
  std::string picture;                       // PICTURE, empty for none
  Platform::Fit fit = Platform::Fit::Pad;    // --fit
  bool fitGiven = false;
  bool dither = false;                       // --dither
  std::string fontPath, fontSize;            // --font FILE, --size WxH
  bool last = false;                         // --last
};

// An option of the program's own, beside the start options ("--shots" with a value,
// "--mono" without).
struct OwnOption {
  const char* name;
  bool takesValue;
};

struct CommandLine {
  Options start;
  std::vector<std::string> operands;                       // the program's own, before PICTURE
  std::vector<std::pair<std::string, std::string>> own;    // its own options, in order, with values
  bool help = false;                                       // --help: nothing else was read after it
  std::string refusal;                                     // why the line means nothing; empty when it does
};

// Reads `args` (the words after the program's name). The first `operands` words that are
// no option are the program's own (runica-script's SCRIPT), the next is PICTURE; "--" ends
// the options, after it every word is an operand. Reading stops at the first refusal, or at
// --help.
CommandLine ReadCommandLine(const std::vector<std::string>& args, std::span<const OwnOption> own,
                            std::size_t operands = 0);

}  // namespace Platform::Start
