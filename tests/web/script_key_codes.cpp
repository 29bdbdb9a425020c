// SPDX-License-Identifier: MIT
// tests/web/script_key_codes.cpp SCRIPT — the codes a program reads from runica-script's
// keyboard for the steps of SCRIPT, as decimal numbers between blanks, in the order read (a
// key without a character is its 0 and its scan code): runica-script's own host, under a
// program that only reads keys. The web tests hold the page's keys to it.
#include <fstream>
#include <iostream>
#include <string>

#include "platform/core/keyboard.h"
#include "platform/script/script_host.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: runica_script_key_codes SCRIPT\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  std::string error;
  if (!in || !ScriptHost::CheckScript(in, error)) {
    std::cerr << "runica_script_key_codes: " << argv[1] << ": " << (error.empty() ? "cannot be read" : error) << '\n';
    return 2;
  }
  in.clear();
  in.seekg(0);
  ScriptHost::ScriptSteps steps(in);
  std::string codes;
  const ScriptHost::Outcome outcome = ScriptHost::Run(steps, ScriptHost::Options{}, [&] {
    for (;;) {
      if (!codes.empty()) codes += ' ';
      codes += std::to_string(static_cast<unsigned char>(Platform::Keyboard::ReadKey()));
    }
  });
  // The run ends where the program asks for a key past the last step.
  if (!outcome.scriptEnded) {
    std::cerr << "runica_script_key_codes: the run ended with exit code " << outcome.exitCode << '\n';
    return 1;
  }
  std::cout << codes << '\n';
  return 0;
}
