// SPDX-License-Identifier: MIT
// platform/frontend/start_options.cpp — reading the start options and the program's own.
#include "platform/frontend/start_options.h"

#include <algorithm>
#include <cstring>

namespace Platform::Start {
namespace {

// Sorts the words of a command line into start options, the program's own options, operands and a
// picture, in one pass from left to right. Find looks each word up in the caller's table until
// "--" is met. A refusal is a text that ends the pass; the fit name and Disagreement are checked
// only after it, so options may come in any order.
const OwnOption* Find(std::span<const OwnOption> own, const std::string& name) {
  const auto it = std::find_if(own.begin(), own.end(), [&](const OwnOption& o) { return name == o.name; });
  return it == own.end() ? nullptr : &*it;
}

// What the options say together, once each has been read: empty when they agree.
std::string Disagreement(const Options& s) {
  // fitGiven is tested because fit holds Pad both by default and when asked for.
  if (s.picture.empty() && (s.fitGiven || s.dither)) return "--fit and --dither go with a PICTURE";
  if (!s.fontSize.empty() && s.fontPath.empty()) return "--size goes with --font";
  if (s.last && !s.fontPath.empty()) return "--last and --font cannot both be given";
  return {};
}

}  // namespace

CommandLine ReadCommandLine(const std::vector<std::string>& args, std::span<const OwnOption> own,
                            std::size_t operands) {
  CommandLine line;
  Options& s = line.start;
  std::string fit;
  bool options = true;
  for (std::size_t i = 0; i < args.size() && line.refusal.empty(); ++i) {
    const std::string& arg = args[i];
    const OwnOption* mine = options ? Find(own, arg) : nullptr;
    if (options && arg == "--") {
      options = false;
    } else if (options && arg == "--help") {
      line.help = true;
      // Returns before the later checks, so options that disagree give no refusal beside --help.
      return line;
    } else if (options && (arg == "--font" || arg == "--size" || arg == "--fit" || (mine && mine->takesValue))) {
      if (i + 1 >= args.size()) {
        line.refusal = arg + " needs a value";
      } else if (mine) {
        // The value is taken whatever it looks like, a leading dash included, and ++i keeps it
        // from being read again as a word.
        line.own.emplace_back(arg, args[++i]);
      } else {
        (arg == "--font" ? s.fontPath : arg == "--size" ? s.fontSize : fit) = args[++i];
      }
    } else if (options && arg == "--dither") {
      s.dither = true;
    } else if (options && arg == "--last") {
      s.last = true;
    } else if (mine) {
      // An option without a value is stored with an empty one.
      line.own.emplace_back(arg, std::string());
    } else if (options && arg.size() > 1 && arg[0] == '-') {
      line.refusal = "unknown option " + arg;
    } else if (arg.empty()) {
      line.refusal = "an empty argument names no file";
    } else if (line.operands.size() < operands) {
      // With operands = 1, the words a b c make a the operand and b the picture, and c is refused.
      line.operands.push_back(arg);
    } else if (s.picture.empty()) {
      s.picture = arg;
    } else {
      line.refusal = "one picture at most (" + arg + ")";
    }
  }
  if (!line.refusal.empty()) return line;
  if (!fit.empty()) {
    s.fitGiven = true;
    if (!Platform::ParseFit(fit, s.fit)) {
      line.refusal = "--fit takes " + Platform::FitNameList() + ", not " + fit;
      return line;
    }
  }
  line.refusal = Disagreement(s);
  return line;
}

}  // namespace Platform::Start
