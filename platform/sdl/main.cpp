// SPDX-License-Identifier: MIT
// platform/sdl/main.cpp — runica: the font grabber in a window.
#include <cstdio>
#include <iostream>
#include <string>

#include "app/runica5.h"
#include "platform/core/console.h"
#include "platform/core/machine.h"
#include "platform/screen/cp437.h"
#include "platform/sdl/sdl_host.h"

namespace {

// The console's last text for the terminal: UTF-8, line ends without the carriage return.
std::string ForTerminal(const std::string& transcript) {
  std::string text = Platform::Cp437::ToUtf8(transcript);
  std::string out;
  out.reserve(text.size() + 1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out.push_back(text[i]);
  }
  if (!out.empty() && out.back() != '\n') out.push_back('\n');
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  (void)argv;
  if (argc > 1) {
    std::fprintf(stderr, "runica: takes no arguments; run it in the folder that holds SMALL.FON and PALLETTE.COL\n");
    return 2;
  }
  SdlHost::Host host;
  std::string error;
  if (!host.Open(error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  const Platform::RunResult result = Platform::RunProgram(host, Platform::Config{}, Runica5::Main);
  host.Close();
  if (result.runtimeError) std::fprintf(stderr, "%s\n", result.errorMessage.c_str());
  if (result.exitCode == 0) std::cout << ForTerminal(Platform::Console::Transcript()) << std::flush;
  return result.exitCode;
}
