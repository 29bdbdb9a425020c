// SPDX-License-Identifier: MIT
// platform/script/main.cpp — runica-script SCRIPT [--shots DIR] [--log FILE] [--no-mouse]
// [--mono] [--heap BYTES] [--font FILE --size WxH]: Runica on the scripted, headless PC.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "app/runica5.h"
#include "app/saved_font.h"
#include "platform/core/console.h"
#include "platform/script/script_host.h"

namespace {

int Usage() {
  std::cerr << "usage: runica-script SCRIPT [--shots DIR] [--log FILE] [--no-mouse] [--mono] [--heap BYTES]"
               " [--font FILE --size WxH]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  ScriptHost::Options options;
  std::string scriptPath;
  std::string fontPath, fontSize;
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
      try {
        options.config.heapBytes = std::stoul(argv[++i]);
      } catch (...) {
        return Usage();
      }
    } else if (arg == "--font" && i + 1 < argc) {
      fontPath = argv[++i];
    } else if (arg == "--size" && i + 1 < argc) {
      fontSize = argv[++i];
    } else if (scriptPath.empty() && !arg.empty() && arg[0] != '-') {
      scriptPath = arg;
    } else {
      return Usage();
    }
  }
  if (scriptPath.empty() || fontPath.empty() != fontSize.empty()) return Usage();
  Runica5::SavedFont font;
  if (!fontPath.empty()) {
    std::string error;
    if (!Runica5::ReadSavedFont(fontPath, fontSize, font, error)) {
      std::cerr << "runica-script: " << error << '\n';
      return 2;
    }
  }

  std::ifstream in(scriptPath, std::ios::binary);
  if (!in) {
    std::cerr << "runica-script: cannot read " << scriptPath << '\n';
    return 2;
  }
  std::ostringstream text;
  text << in.rdbuf();
  std::vector<ScriptHost::Step> steps;
  std::string error;
  if (!ScriptHost::ParseScript(text.str(), steps, error)) {
    std::cerr << "runica-script: " << scriptPath << ": " << error << '\n';
    return 2;
  }

  const ScriptHost::Outcome outcome =
      fontPath.empty() ? ScriptHost::Run(steps, options, Runica5::Main)
                       : ScriptHost::Run(steps, options, [&font] { Runica5::MainWithFont(font); });
  if (!outcome.errorMessage.empty()) std::cerr << outcome.errorMessage << '\n';
  if (outcome.scriptEnded) std::cerr << "script ended\n";
  if (outcome.exitCode == 0) std::cout << Platform::Console::Transcript();
  return outcome.exitCode;
}
