// SPDX-License-Identifier: MIT
// platform/script/script_host.cpp — steps, shots and the log of the scripted host.
#include "platform/script/script_host.h"

#include <cctype>
#include <deque>
#include <sstream>

#include "platform/core/colour_table.h"
#include "platform/core/display.h"
#include "platform/core/keyboard.h"
#include "platform/core/mouse_driver.h"
#include "platform/core/runtime.h"
#include "platform/core/stop_signals.h"
#include "platform/screen/png_file.h"
#include "platform/screen/screen_image.h"

namespace ScriptHost {
namespace {

using Platform::Keyboard::Key;

// The exit code of a run the host could not carry on: a log or shot not written.
constexpr int kHostFailed = 2;

// A key named in a script: one of the keyboard's named keys, or ctrl-a .. ctrl-z.
bool ScriptKey(const std::string& name, Key& key) {
  // The size test leaves exactly one letter after "ctrl-", and a lower-case one: "ctrl-c" is taken
  // here, while "ctrl-C" goes on to the named keys.
  if (name.size() == 6 && name.compare(0, 5, "ctrl-") == 0 && name[5] >= 'a' && name[5] <= 'z') {
    key = Platform::Keyboard::CtrlLetter(name[5]);
    return true;
  }
  return Platform::Keyboard::KeyNamed(name, key);
}

// Takes an optional minus and digits, nothing else: "+5", "-" and "3x" are refused and leave
// `value` as it was. The limit of nine characters keeps the result between -99999999 and
// 999999999, so std::stoi cannot throw.
bool ParseInt(const std::string& word, int& value) {
  if (word.empty() || word.size() > 9) return false;
  std::size_t i = word[0] == '-' ? 1 : 0;
  if (i == word.size()) return false;
  for (std::size_t j = i; j < word.size(); ++j) {
    // isdigit is undefined for a negative char, so bytes above 127 are made unsigned first.
    if (!std::isdigit(static_cast<unsigned char>(word[j]))) return false;
  }
  value = std::stoi(word);
  return true;
}

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// The steps of a parsed script, one after the other.
class StoredSteps final : public StepSource {
 public:
  explicit StoredSteps(const std::vector<Step>& steps) : steps_(steps) {}
  bool Next(Step& step) override {
    if (next_ >= steps_.size()) return false;
    step = steps_[next_++];
    return true;
  }

 private:
  // A reference, not a copy: the vector must outlive this source and stay unchanged while the run
  // goes on.
  const std::vector<Step>& steps_;
  std::size_t next_ = 0;
};

enum class LineRead { Step, Nothing, Error };

// The program itself drives the script: its polls of the mouse and keyboard call in here, and a
// poll that needs input takes the next step on the spot.
class Scripted final : public Platform::Host {
 public:
  Scripted(StepSource& steps, const Options& options, LogFile& log) : steps_(steps), options_(options), log_(log) {}

  void MousePolled() override { TakeStep(); }
  void KeyboardEmpty() override {
    // Keys left over from an earlier `type` go in first, so that no step is used up while some
    // still wait. The loop below then ends when a step has buffered a key, or by the halt in
    // TakeStep.
    Feed();
    while (Platform::Keyboard::Buffered() == 0) TakeStep();
  }
  void KeyTested() override {
    Feed();
    // With a mouse configured a key test uses up no step. Without one, a test that finds nothing
    // takes a step, so a program that loops on testing still moves the script on.
    if (!options_.config.mouse && Platform::Keyboard::Buffered() == 0) TakeStep();
  }
  // The pause is logged and not waited for.
  void Delay(std::uint32_t ms) override { Log("delay " + std::to_string(ms)); }
  void Tone(std::uint32_t hz) override { Log(hz == 0 ? "silence" : "tone " + std::to_string(hz)); }
  void ModeSet(std::uint8_t mode) override { Log("mode " + std::to_string(mode)); }
  void PointerMoved(int, int) override {}

  // A log that cannot be written ends the run at the next step, where a signal would.
  void Log(const std::string& line) {
    // Notes the first failure and does not halt, since Run also logs through here once the program
    // is over.
    if (!log_.Write(line) && failure_.empty()) failure_ = log_.error();
  }
  bool scriptEnded() const { return scriptEnded_; }
  const std::string& failure() const { return failure_; }

 private:
  // Keys of a `type` wait here while the keyboard buffer is full.
  void Feed() {
    while (!pending_.empty() && Platform::Keyboard::Push(pending_.front())) pending_.pop_front();
  }

  void TakeStep() {
    Platform::StopSignals::EndRunIfAsked();   // also while a key read waits through idle steps
    // Comes before the next step is fetched, so nothing more of the script is carried out once the
    // log has failed.
    if (!failure_.empty()) Platform::Runtime::Halt(kHostFailed);
    Feed();
    if (idleLeft_ > 0) {
      --idleLeft_;
      return;
    }
    if (!steps_.Next(step_)) {
      // Set before the halt, because the code below counts on Halt not returning. It also tells
      // this ending from a program that exits with 255 by itself.
      scriptEnded_ = true;
      Platform::Runtime::Halt(255);
    }
    const Step& s = step_;
    switch (s.kind) {
      case Step::Kind::Move:
        // `move 100 50` puts the driver at 200, 50; `mouse 100 50` puts it at 100, 50.
        Platform::MouseDriver::Move(s.x * 2, s.y);
        break;
      case Step::Kind::Mouse:
        Platform::MouseDriver::Move(s.x, s.y);
        break;
      case Step::Kind::Click:
        for (int i = 0; i < s.count; ++i) Platform::MouseDriver::Press(s.button);
        break;
      case Step::Kind::Key:
      case Step::Kind::Type:
        if (s.ctrlBreak) Platform::Keyboard::Break();
        // `keys` holds pairs of ascii and scan: the four bytes of `type ab` become two keys. A
        // ctrl-break step has none, so the loop adds nothing. What the keyboard buffer cannot take
        // now stays in `pending_` for a later Feed.
        for (std::size_t i = 0; i + 1 < s.keys.size(); i += 2) pending_.push_back({s.keys[i], s.keys[i + 1]});
        Feed();
        break;
      case Step::Kind::Idle:
        // The call that reads the step is itself the first idle pass: `idle 3` leaves 2, so three
        // calls in all do nothing. The test covers a step with no passes built by the caller, as
        // ParseLine yields none.
        idleLeft_ = s.passes > 0 ? s.passes - 1 : 0;
        break;
      case Step::Kind::Shot:
        Shot(s.name);
        break;
    }
  }

  // The dump and the picture of the screen, both or neither.
  void Shot(const std::string& name) {
    const std::string base = options_.shotsDir + "/" + name;
    ShotFile dump;
    if (Platform::Display::InGraphicsMode()) {
      const auto& dac = Platform::ColourTable::Entries();
      // The graphics dump is the screen bytes followed directly by the colour table, with no
      // header.
      dumped_.assign(reinterpret_cast<const char*>(Platform::Display::Graphics()), Platform::Display::kGraphicsBytes);
      dumped_.append(reinterpret_cast<const char*>(dac.data()), dac.size());
      dump.path = base + ".vga";
    } else {
      dumped_.assign(reinterpret_cast<const char*>(Platform::Display::TextMemory(Platform::Display::ShownTextSegment())),
                     Platform::Display::kTextBytes);
      dump.path = base + ".txt";
    }
    // Run later, inside WriteShotFiles, so `dumped_` and `image_` must stay as they are until that
    // returns.
    dump.fill = [this](const std::string& temporary, std::string& error) { return FillFile(temporary, dumped_, error); };
    // Being static, this loads the font at the first shot and not again for later shots or runs in
    // the same process.
    static bool fontLoaded = Platform::ScreenImage::LoadTextFont();
    (void)fontLoaded;
    Platform::ScreenImage::Render(image_, true, true);
    const ShotFile picture{base + ".png", [this](const std::string& temporary, std::string& error) {
                             return Platform::Png::WritePngFile(Platform::Png::ScreenPng(image_), temporary, error);
                           }};
    std::string error;
    if (!WriteShotFiles({picture, dump}, options_.inputs, error)) {
      // Kept before the halt, so that Run can hand the reason on as hostError.
      failure_ = error;
      Platform::Runtime::Halt(kHostFailed);
    }
  }

  StepSource& steps_;
  Step step_;
  const Options& options_;
  LogFile& log_;
  std::string failure_;             // why the host cannot go on: a log or shot not written
  std::string dumped_;              // the raw dump of the shot being taken
  Platform::ScreenImage::Image image_;
  std::deque<Key> pending_;
  int idleLeft_ = 0;
  bool scriptEnded_ = false;
};

}  // namespace

LineRead ParseLine(std::string line, int number, Step& s, std::string& error) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // A comment needs its # in the first column: after leading blanks it is read as a verb and
  // refused as an unknown step.
  if (line.empty() || line[0] == '#') return LineRead::Nothing;
  const auto words = Words(line);
  if (words.empty()) return LineRead::Nothing;
  const std::string& verb = words[0];
  // Callers pass the same step for line after line, and ParseScript has moved from it, so nothing
  // of the last line may remain.
  s = Step{};
  s.line = number;
  auto fail = [&](const std::string& why) {
    error = "line " + std::to_string(number) + ": " + why + ": " + line;
    return LineRead::Error;
  };
  if (verb == "move" || verb == "mouse") {
    if (words.size() != 3 || !ParseInt(words[1], s.x) || !ParseInt(words[2], s.y)) return fail("expected two numbers");
    s.kind = verb == "move" ? Step::Kind::Move : Step::Kind::Mouse;
  } else if (verb == "click") {
    s.kind = Step::Kind::Click;
    s.count = 1;
    std::size_t i = 1;
    // Button and count are both optional, in that order: `click` is one left press and `click
    // right 3` three right ones. In `click 3 left` the 3 is taken as the count and "left" is one
    // word too many.
    if (i < words.size() && (words[i] == "left" || words[i] == "right")) s.button = words[i++] == "right" ? 1 : 0;
    if (i < words.size() && (!ParseInt(words[i++], s.count) || s.count < 0)) return fail("expected a count");
    if (i != words.size()) return fail("too many words");
  } else if (verb == "key") {
    s.kind = Step::Kind::Key;
    if (words.size() != 2) return fail("expected one key");
    const std::string& k = words[1];
    if (k.size() == 1 && static_cast<unsigned char>(k[0]) > 32 && static_cast<unsigned char>(k[0]) < 127) {
      s.keys = {static_cast<unsigned char>(k[0]), 0};
    } else if (k == "ctrl-break") {
      // Ctrl-break is no key with codes of its own but a flag, for which TakeStep calls Break.
      s.ctrlBreak = true;
    } else if (Key named; ScriptKey(k, named)) {
      s.keys = {named.ascii, named.scan};
    } else {
      return fail("unknown key");
    }
  } else if (verb == "type") {
    s.kind = Step::Kind::Type;
    // Only blanks can stand before the verb, so the first "type" found is the verb itself.
    const std::size_t at = line.find("type") + 4;
    // Drops the one character after the verb and keeps all other spacing: `type  a b`, with two
    // blanks, types " a b". A bare `type` gives a step without keys.
    const std::string rest = at < line.size() ? line.substr(at + 1) : std::string();
    for (unsigned char c : rest) {
      s.keys.push_back(c);
      s.keys.push_back(0);
    }
  } else if (verb == "idle") {
    s.kind = Step::Kind::Idle;
    if (words.size() != 2 || !ParseInt(words[1], s.passes) || s.passes < 0) return fail("expected a count");
    // `idle 0` is checked like any other line but yields no step, so it costs the program no poll.
    if (s.passes == 0) return LineRead::Nothing;
  } else if (verb == "shot") {
    s.kind = Step::Kind::Shot;
    if (words.size() != 2) return fail("expected a name");
    s.name = words[1];
    // Without a slash the name stays a file directly in the shots directory.
    if (s.name.find('/') != std::string::npos) return fail("a shot name is a plain file name");
  } else {
    return fail("unknown step");
  }
  return LineRead::Step;
}

namespace {

enum class LineGot { Line, End, Refused };

// The next line of `in`, its newline taken off, read through `buffer` (kept between calls,
// so that it is made once): a line longer than kLongestLine, or a read that fails, is
// refused with its number in `error`.
LineGot ReadLine(std::istream& in, std::string& buffer, std::string& line, int number, std::string& error) {
  // One byte more than the longest line, for the null that getline adds: a line of exactly 65536
  // bytes still fits.
  if (buffer.size() < kLongestLine + 1) buffer.resize(kLongestLine + 1);
  in.getline(buffer.data(), static_cast<std::streamsize>(kLongestLine + 1));
  const auto got = static_cast<std::size_t>(in.gcount());
  // Tested first because fail() is also true for a bad stream, and a read error would pass for a
  // long line.
  if (in.bad()) {
    error = "line " + std::to_string(number) + ": cannot be read";
    return LineGot::Refused;
  }
  // The buffer filled up before a newline came. At the end of the file getline also fails when it
  // reads nothing, hence the eof test.
  if (in.fail() && !in.eof()) {
    error = "line " + std::to_string(number) + ": longer than " + std::to_string(kLongestLine) + " bytes";
    return LineGot::Refused;
  }
  // An empty line counts its newline, so `got` is 1 there; zero at the end means that no line is
  // left. A file ending in a newline thus gives no extra empty line.
  if (got == 0 && in.eof()) return LineGot::End;
  // The newline counts in gcount; a last line without one ends at the end of the file.
  line.assign(buffer.data(), in.eof() ? got : got - 1);
  return LineGot::Line;
}

}  // namespace

// Adds to `steps` without clearing it; on failure the steps from the lines before the bad one are
// still there.
bool ParseScript(const std::string& text, std::vector<Step>& steps, std::string& error) {
  std::istringstream in(text);
  std::string buffer, line;
  int number = 0;
  Step s;
  // `number` goes up only once a line has been read, so ReadLine is given the number of the line
  // it is about to read.
  for (LineGot got; (got = ReadLine(in, buffer, line, number + 1, error)) != LineGot::End;) {
    if (got == LineGot::Refused) return false;
    switch (ParseLine(line, ++number, s, error)) {
      case LineRead::Step: steps.push_back(std::move(s)); break;
      case LineRead::Nothing: break;
      case LineRead::Error: return false;
    }
  }
  return true;
}

// Leaves `in` at its end, so it must be taken back to the start before ScriptSteps can read the
// same stream.
bool CheckScript(std::istream& in, std::string& error) {
  std::string buffer, line;
  int number = 0;
  Step s;
  for (LineGot got; (got = ReadLine(in, buffer, line, number + 1, error)) != LineGot::End;) {
    if (got == LineGot::Refused) return false;
    if (ParseLine(line, ++number, s, error) == LineRead::Error) return false;
  }
  return true;
}

// False stands alike for the end of the script, a refused line and one that does not parse;
// Scripted ends the run in the same way for each.
bool ScriptSteps::Next(Step& step) {
  std::string line;
  while (ReadLine(in_, buffer_, line, number_ + 1, error_) == LineGot::Line) {
    switch (ParseLine(line, ++number_, step, error_)) {
      case LineRead::Step: return true;
      case LineRead::Nothing: break;
      case LineRead::Error: return false;  // the script changed since it was checked
    }
  }
  return false;
}

Outcome Run(const std::vector<Step>& steps, const Options& options, const std::function<void()>& program) {
  StoredSteps stored(steps);
  return Run(stored, options, program);
}

Outcome Run(StepSource& steps, const Options& options, const std::function<void()>& program) {
  Outcome outcome;
  LogFile log;
  // A log that cannot be opened ends the run here, before the program has started.
  if (!options.logPath.empty() && !log.Open(options.logPath, options.inputs, outcome.hostError)) {
    outcome.exitCode = kHostFailed;
    return outcome;
  }
  Scripted host(steps, options, log);
  const auto result = Platform::RunProgram(host, options.config, program);
  // Logged through the host, so that a failure on this last line too is in failure() when it is
  // read below.
  host.Log("exit " + std::to_string(result.exitCode));
  outcome.exitCode = result.exitCode;
  outcome.scriptEnded = host.scriptEnded();
  outcome.errorMessage = result.errorMessage;
  outcome.hostError = host.failure();
  // Closing writes what is still buffered and so can be the first thing to fail; an earlier reason
  // is kept.
  if (!log.Close() && outcome.hostError.empty()) outcome.hostError = log.error();
  // A host failure outweighs the program's own result: a program that exits with 0 while its log
  // cannot be written gives 2.
  if (!outcome.hostError.empty()) {
    outcome.exitCode = kHostFailed;
    outcome.scriptEnded = false;
  }
  return outcome;
}

}  // namespace ScriptHost
