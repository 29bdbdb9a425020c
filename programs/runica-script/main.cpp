// SPDX-License-Identifier: MIT
// programs/runica-script/main.cpp — runica-script SCRIPT [--shots DIR] [--log FILE] [--no-mouse]
// [--mono] [--heap BYTES] [PICTURE [--fit pad|crop|scale] [--dither]] [--font FILE
// [--size WxH] | --last]: Runica on the scripted, headless PC, started as runica starts.
#include <charconv>
#include <iostream>
#include <string>
#include <vector>

#include "app/runica5.h"
#include "platform/core/console.h"
#include "platform/core/shown_names.h"
#include "platform/core/state_record.h"
#include "platform/core/stop_signals.h"
#include "platform/frontend/start_options.h"
#include "platform/script/script_host.h"
#include "programs/start_entry.h"

namespace {

// The most heap --heap gives: the 640 KB of a PC's conventional memory.
constexpr std::size_t kLargestHeap = 655360;

// One line on standard error and exit code 2; the names in it are shown escaped, so that it
// stays one line whatever they hold.
int Fail(const std::string& message) {
  std::cerr << "runica-script: " << Platform::ShownName(message) << '\n';
  return 2;
}

const char kUsage[] =
    "usage: runica-script SCRIPT [--shots DIR] [--log FILE] [--no-mouse] [--mono] [--heap BYTES]\n"
    "                     [PICTURE [--fit pad|crop|scale] [--dither]] [--font FILE [--size WxH] | --last]\n";

// A line that means nothing: why, then the usage, and exit code 2.
int Usage(const std::string& why) {
  std::cerr << "runica-script: " << Platform::ShownName(why) << '\n' << kUsage;
  return 2;
}

// The options of runica-script's own, beside the start options every host's program takes.
constexpr Platform::Start::OwnOption kOwn[] = {
    {"--shots", true}, {"--log", true}, {"--no-mouse", false}, {"--mono", false}, {"--heap", true}};

}  // namespace

int main(int argc, char** argv) {
  // From the start: a signal that comes before the run ends it at its first poll.
  Platform::StopSignals::Install();
  const Platform::Start::CommandLine line =
      Platform::Start::ReadCommandLine(std::vector<std::string>(argv + 1, argv + argc), kOwn, 1);
  if (line.help) {
    std::cout << kUsage;
    return 0;
  }
  if (!line.refusal.empty()) return Usage(line.refusal);
  if (line.operands.empty()) return Usage("no SCRIPT given");
  const std::string& scriptPath = line.operands.front();
  ScriptHost::Options options;
  for (const auto& [name, value] : line.own) {
    if (name == "--shots") {
      options.shotsDir = value;
    } else if (name == "--log") {
      options.logPath = value;
    } else if (name == "--no-mouse") {
      options.config.mouse = false;
    } else if (name == "--mono") {
      options.config.mono = true;
    } else if (name == "--heap") {
      // A whole decimal number of bytes and nothing else: no sign, no base, no suffix.
      std::size_t bytes = 0;
      const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), bytes);
      const bool digits = !value.empty() && value.find_first_not_of("0123456789") == std::string::npos;
      if (!digits || error != std::errc() || end != value.data() + value.size() || bytes > kLargestHeap) {
        return Fail("--heap takes a whole number of bytes from 0 to " + std::to_string(kLargestHeap) + ", not '" +
                    value + "'");
      }
      options.config.heapBytes = bytes;
    }
  }

  // The script is checked whole before anything is written, and then run as it is read, so
  // that a script of any length runs in the memory of one line; it is read twice, so it is
  // a regular file.
  ScriptHost::ScriptFile file;
  std::string error;
  if (!file.Open(scriptPath, error)) return Fail(error);
  options.inputs.Add(file.id());
  std::istream& script = file.stream();
  if (!ScriptHost::CheckScript(script, error)) return Fail(scriptPath + ": " + error);
  script.clear();
  script.seekg(0);

  // The font taken up again, and the picture written here as NAME.CEL and NAME.COL.
  StartEntry::Start start;
  StartEntry::Notes notes;
  if (const std::string refusal = StartEntry::Prepare(line.start, start, notes); !refusal.empty()) {
    return Fail(refusal);
  }
  if (!notes.fontNotTaken.empty()) {
    std::cerr << "runica-script: the font saved last is not taken: " << notes.fontNotTaken << '\n';
  }
  // Standard output is the screen's transcript: how the picture is shown goes beside the
  // other messages.
  if (!notes.fontFound.empty()) std::cerr << "runica-script: " << notes.fontFound << '\n';
  if (!notes.shown.empty()) std::cerr << "runica-script: " << notes.shown << '\n';
  // The font, the picture given, the picture and palette shown and the GIMP palette beside
  // them are inputs: no shot or log replaces them.
  // (A recorded picture is a DOS path of the record's; one written now is a name here.)
  const auto hostPath = [](const std::string& dos) {
    const std::string host = Platform::StateRecord::HostPathOf(dos);
    return host.empty() ? dos : host;
  };
  const Runica5::Resumed& resumed = start.resumed;
  for (const std::string& host :
       {resumed.font.path, line.start.picture, hostPath(resumed.picture), hostPath(resumed.palette), start.gimpPalette}) {
    if (!host.empty()) options.inputs.Add(host);
  }

  ScriptHost::ScriptSteps steps(script);
  Platform::StateRecord::RecordEverySave(
      [] { return Platform::StateRecord::ProgramState{Runica5::XSize, Runica5::Ysize, Runica5::PallFile}; },
      [](const std::string& why) { std::cerr << "runica-script: " << Platform::ShownName(why) << '\n'; });
  const ScriptHost::Outcome outcome = ScriptHost::Run(steps, options, StartEntry::Program(start));
  if (!outcome.hostError.empty()) return Fail(outcome.hostError);
  if (!outcome.errorMessage.empty()) std::cerr << outcome.errorMessage << '\n';
  if (outcome.scriptEnded) std::cerr << "script ended\n";
  if (outcome.exitCode == 0) {
    std::cout << Platform::Console::Transcript() << std::flush;
    if (!std::cout) return Fail("standard output: cannot be written");
  }
  return outcome.exitCode;
}
