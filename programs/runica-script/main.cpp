// SPDX-License-Identifier: MIT
// programs/runica-script/main.cpp — runica-script SCRIPT [--shots DIR] [--log FILE] [--no-mouse]
// [--mono] [--heap BYTES] [--font FILE [--size WxH] | --last]: Runica on the scripted,
// headless PC.
#include <charconv>
#include <iostream>
#include <string>

#include "app/runica5.h"
#include "app/saved_font.h"
#include "platform/core/console.h"
#include "platform/core/shown_names.h"
#include "platform/core/state_record.h"
#include "platform/core/stop_signals.h"
#include "platform/script/script_host.h"

namespace {

// The most heap --heap gives: the 640 KB of a PC's conventional memory.
constexpr std::size_t kLargestHeap = 655360;

// One line on standard error and exit code 2; the names in it are shown escaped, so that it
// stays one line whatever they hold.
int Fail(const std::string& message) {
  std::cerr << "runica-script: " << Platform::ShownName(message) << '\n';
  return 2;
}

int Usage() {
  std::cerr << "usage: runica-script SCRIPT [--shots DIR] [--log FILE] [--no-mouse] [--mono] [--heap BYTES]"
               " [--font FILE [--size WxH] | --last]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // From the start: a signal that comes before the run ends it at its first poll.
  Platform::StopSignals::Install();
  ScriptHost::Options options;
  std::string scriptPath;
  std::string fontPath, fontSize;
  bool last = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--shots" && i + 1 < argc) {
      options.shotsDir = argv[++i];
    } else if (arg == "--log" && i + 1 < argc) {
      options.logPath = argv[++i];
    } else if (arg == "--no-mouse") {
      options.config.mouse = false;
    } else if (arg == "--mono") {
      options.config.mono = true;
    } else if (arg == "--heap" && i + 1 < argc) {
      // A whole decimal number of bytes and nothing else: no sign, no base, no suffix.
      const std::string text = argv[++i];
      std::size_t bytes = 0;
      const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), bytes);
      const bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
      if (!digits || error != std::errc() || end != text.data() + text.size() || bytes > kLargestHeap) {
        return Fail("--heap takes a whole number of bytes from 0 to " + std::to_string(kLargestHeap) + ", not '" +
                    text + "'");
      }
      options.config.heapBytes = bytes;
    } else if (arg == "--font" && i + 1 < argc) {
      fontPath = argv[++i];
    } else if (arg == "--size" && i + 1 < argc) {
      fontSize = argv[++i];
    } else if (arg == "--last") {
      last = true;
    } else if (scriptPath.empty() && !arg.empty() && arg[0] != '-') {
      scriptPath = arg;
    } else {
      return Usage();
    }
  }
  if (scriptPath.empty() || (!fontSize.empty() && fontPath.empty()) || (last && !fontPath.empty())) return Usage();
  Runica5::Resumed resumed;
  bool withFont = false;
  if (!fontPath.empty()) {
    std::string error;
    if (!Runica5::ResumeFont(fontPath, fontSize, resumed, error)) return Fail(error);
    withFont = true;
  } else if (last) {
    std::string error;
    withFont = Runica5::ResumeLast(resumed, error);
    if (!withFont && !error.empty()) {
      std::cerr << "runica-script: the font saved last is not taken: " << Platform::ShownName(error) << '\n';
    }
  }
  // The font and the picture and palette it brings are inputs: no shot or log replaces them.
  for (const std::string* input : {&resumed.font.path, &resumed.picture, &resumed.palette}) {
    const std::string host = input == &resumed.font.path ? *input : Platform::StateRecord::HostPathOf(*input);
    if (ScriptHost::FileId id; !host.empty() && ScriptHost::IdentityOf(host, id)) options.inputs.push_back(id);
  }

  // The script is checked whole and then run as it is read, so that a script of any length
  // runs in the memory of one line; it is read twice, so it is a regular file.
  ScriptHost::ScriptFile file;
  std::string error;
  if (!file.Open(scriptPath, error)) return Fail(error);
  options.inputs.push_back(file.id());
  std::istream& script = file.stream();
  if (!ScriptHost::CheckScript(script, error)) return Fail(scriptPath + ": " + error);
  script.clear();
  script.seekg(0);
  ScriptHost::ScriptSteps steps(script);
  Platform::StateRecord::RecordEverySave(
      [] { return Platform::StateRecord::ProgramState{Runica5::XSize, Runica5::Ysize, Runica5::PallFile}; });
  const Runica5::SavedFont* font = withFont ? &resumed.font : nullptr;
  const ScriptHost::Outcome outcome = ScriptHost::Run(steps, options, [&] {
    if (font != nullptr && !resumed.picture.empty()) {
      Runica5::MainWithPicture(font, resumed.picture, resumed.palette);
    } else if (font != nullptr) {
      Runica5::MainWithFont(*font);
    } else {
      Runica5::Main();
    }
  });
  if (!outcome.hostError.empty()) return Fail(outcome.hostError);
  if (!outcome.errorMessage.empty()) std::cerr << outcome.errorMessage << '\n';
  if (outcome.scriptEnded) std::cerr << "script ended\n";
  if (outcome.exitCode == 0) {
    std::cout << Platform::Console::Transcript() << std::flush;
    if (!std::cout) return Fail("standard output: cannot be written");
  }
  return outcome.exitCode;
}
