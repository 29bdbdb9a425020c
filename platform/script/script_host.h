// SPDX-License-Identifier: MIT
// platform/script/script_host.h — the scripted, headless host: a script of steps drives
// the mouse and keyboard, shots dump the screen, the log records modes, tones and pauses.
#pragma once
#include <cstddef>
#include <functional>
#include <istream>
#include <string>
#include <vector>

#include "platform/core/host.h"
#include "platform/core/machine.h"
#include "platform/script/script_files.h"

namespace ScriptHost {

struct Options {
  std::string shotsDir = ".";   // where `shot NAME` writes NAME.png and NAME.vga / NAME.txt
  std::string logPath;          // empty: no log
  Platform::SafeFiles::Inputs inputs;   // the files the run reads (the script, --font): never written
  Platform::Config config;
};

// A parsed step; `line` is the script line it came from (1-based), for messages.
struct Step {
  enum class Kind { Move, Mouse, Click, Key, Type, Idle, Shot } kind;
  int x = 0, y = 0;             // move: display pixel (driver x is 2x); mouse: driver position
  int button = 0;               // click: 0 left, 1 right
  int count = 0;                // click: how many presses
  int passes = 0;               // idle: how many steps pass doing nothing
  std::vector<unsigned char> keys;  // key: one entry of two bytes (ascii, scan); type: pairs
  bool ctrlBreak = false;
  std::string name;             // shot name
  int line = 0;
};

// The longest script line, in bytes without its line end; a longer one is refused.
constexpr std::size_t kLongestLine = 65536;

// Parses a script; on a line it cannot read, returns false and says which in `error`.
bool ParseScript(const std::string& text, std::vector<Step>& steps, std::string& error);
// Reads a whole script and keeps nothing: false, with the line in `error`, where one cannot
// be read. A script is checked this way before it runs, so a bad line refuses it whole.
bool CheckScript(std::istream& in, std::string& error);

// Where a run takes its steps from, one at a time.
class StepSource {
 public:
  virtual ~StepSource() = default;
  // The next step; false at the end of the script.
  virtual bool Next(Step& step) = 0;
};

// The steps of a checked script, parsed as the run reaches them: a script of any length
// runs in the memory of one line.
class ScriptSteps final : public StepSource {
 public:
  explicit ScriptSteps(std::istream& in) : in_(in) {}
  bool Next(Step& step) override;

 private:
  std::istream& in_;
  int number_ = 0;
  std::string buffer_;
  std::string error_;
};

struct Outcome {
  int exitCode = 0;
  bool scriptEnded = false;     // the program asked for input after the last step
  std::string errorMessage;     // the run-time error message, if any
  std::string hostError;        // a log or shot that could not be written ("FILE: REASON"); exit code 2
};

// Runs `program` on the scripted host until it ends or asks for input past the last step.
Outcome Run(const std::vector<Step>& steps, const Options& options, const std::function<void()>& program);
Outcome Run(StepSource& steps, const Options& options, const std::function<void()>& program);

}  // namespace ScriptHost
