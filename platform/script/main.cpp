// SPDX-License-Identifier: MIT
// platform/script/main.cpp — runica-script SCRIPT [--shots DIR] [--log FILE] [--no-mouse]
// [--mono] [--heap BYTES] [--font FILE [--size WxH] | --last]: Runica on the scripted,
// headless PC.
#include <charconv>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "app/runica5.h"
#include "app/saved_font.h"
#include "platform/core/console.h"
#include "platform/core/state_record.h"
#include "platform/core/stop_signals.h"
#include "platform/script/script_host.h"

namespace {

// The most heap --heap gives: the 640 KB of a PC's conventional memory.
constexpr std::size_t kLargestHeap = 655360;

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
        std::cerr << "runica-script: --heap takes a whole number of bytes from 0 to " << kLargestHeap << ", not '"
                  << text << "'\n";
        return 2;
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
    if (!Runica5::ResumeFont(fontPath, fontSize, resumed, error)) {
      std::cerr << "runica-script: " << error << '\n';
      return 2;
    }
    withFont = true;
  } else if (last) {
    std::string error;
    withFont = Runica5::ResumeLast(resumed, error);
    if (!withFont && !error.empty()) std::cerr << "runica-script: the font saved last is not taken: " << error << '\n';
  }

  // A script file is read twice, checked whole and then run as it is read, so that a
  // script of any length runs in little memory; what is not a regular file (a pipe) can be
  // read only once, and is kept in memory.
  std::error_code regularError;
  const bool regular = std::filesystem::is_regular_file(scriptPath, regularError);
  std::ifstream file(scriptPath, std::ios::binary);
  if (!file) {
    std::cerr << "runica-script: cannot read " << scriptPath << '\n';
    return 2;
  }
  std::istringstream kept;
  if (!regular) {
    std::ostringstream text;
    text << file.rdbuf();
    kept.str(text.str());
  }
  std::istream& script = regular ? static_cast<std::istream&>(file) : kept;
  std::string error;
  if (!ScriptHost::CheckScript(script, error)) {
    std::cerr << "runica-script: " << scriptPath << ": " << error << '\n';
    return 2;
  }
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
  if (!outcome.errorMessage.empty()) std::cerr << outcome.errorMessage << '\n';
  if (outcome.scriptEnded) std::cerr << "script ended\n";
  if (outcome.exitCode == 0) std::cout << Platform::Console::Transcript();
  return outcome.exitCode;
}
