// SPDX-License-Identifier: MIT
// programs/runica/main.cpp — runica [PICTURE [--fit pad|crop|scale] [--dither]] [--font FILE
// [--size WxH] | --last] [--show-errors]: the font grabber in a window.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "app/runica5.h"
#include "platform/core/console.h"
#include "platform/core/dos_files.h"
#include "platform/core/machine.h"
#include "platform/core/shown_names.h"
#include "platform/core/state_record.h"
#include "platform/frontend/start_options.h"
#include "platform/screen/cp437.h"
#include "platform/sdl/ending.h"
#include "platform/sdl/sdl_host.h"
#include "programs/start_entry.h"

namespace {

const char kUsage[] =
    "usage: runica [PICTURE [--fit pad|crop|scale] [--dither]] [--font FILE [--size WxH] | --last]\n"
    "              [--show-errors]\n"
    "Run it in the folder that holds SMALL.FON and PALLETTE.COL (runica-prepare makes one;\n"
    "runica-launch prepares ~/Runica and starts Runica there).\n"
    "  PICTURE                 start with it shown in its own colours: any picture runica-convert\n"
    "                          picture takes (or a CEL), written here as NAME.CEL and NAME.COL\n"
    "  --fit, --dither         how PICTURE is fitted and reduced, as in runica-convert picture\n"
    "  --font FILE             start with the glyphs of a saved font (its name in any case)\n"
    "  --size WxH              the box size it was saved at; left out, the recorded or only one\n"
    "  --last                  start with the font saved last, its picture and palette\n"
    "  --show-errors           also show a failure to start in a message box\n"
    "The font saved last is recorded in $XDG_STATE_HOME/runica (~/.local/state/runica).\n";

const char kRefusedTitle[] = "Runica could not start";

// A refusal before the window: one line on standard error, and with --show-errors the
// same in a message box, before the exit with 2.
int Refuse(const std::string& refusal, bool showErrors, const std::string& more = {}) {
  // The names in it are shown escaped, so that it stays one line whatever they hold.
  const std::string line = Platform::ShownName(refusal);
  std::fprintf(stderr, "runica: %s\n%s", line.c_str(), more.c_str());
  if (showErrors) SdlHost::Ending::ShowError(nullptr, kRefusedTitle, line + (more.empty() ? "" : "\n\n" + more));
  return 2;
}

int Usage(bool showErrors, const std::string& why) { return Refuse(why, showErrors, kUsage); }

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

bool SameName(const std::string& a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i) {
    if (Runica5::UpCase(a[i]) != b[i]) return false;
  }
  return i == a.size() && b[i] == '\0';
}

// A folder as a shell word.
std::string Quoted(const std::string& path) {
  if (path.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/._-+~") ==
      std::string::npos) {
    return path;
  }
  std::string out = "'";
  for (char c : path) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// The line that follows a run-time error on one of the data files the start-up reads: which
// file, where it was looked for, and what to do. Empty for every other error. Started by
// the launcher, it does not point to the launcher again.
std::string DataFileHint(const Platform::RunResult& result, bool byLauncher) {
  if (!result.runtimeError) return {};
  const char* file = SameName(result.lastFileName, "SMALL.FON")      ? "SMALL.FON"
                     : SameName(result.lastFileName, "PALLETTE.COL") ? "PALLETTE.COL"
                                                                     : nullptr;
  if (file == nullptr) return {};
  std::error_code ec;
  const std::string folder = std::filesystem::current_path(ec).string();
  const std::string where = ec ? std::string("the folder Runica was started in") : folder;
  const std::string prepare = ec ? std::string("runica-prepare") : "runica-prepare " + Quoted(folder);
  const std::string launch =
      byLauncher ? std::string() : " (or start runica-launch, which prepares ~/Runica and starts Runica there)";
  switch (result.exitCode) {
    case Platform::Dos::kFileNotFound:
    case Platform::Dos::kPathNotFound:
      return std::string("runica: ") + file + " is missing in " + where +
             ": Runica reads its data files from the folder it is started in; `" + prepare +
             "` puts them there" + launch;
    case Platform::Dos::kReadPastEnd:
      return std::string("runica: ") + file + " in " + where + " is too short: remove it and run `" + prepare +
             "` for a fresh copy" + launch;
    case Platform::Dos::kAccessDenied:
      return std::string("runica: ") + file + " in " + where + " cannot be read: make it readable, or remove it and run `" +
             prepare + "` for a fresh copy" + launch;
    default: return {};
  }
}

// `text` with its lines broken between words to at most `width` characters, for a box.
std::string Wrapped(const std::string& text, std::size_t width) {
  std::string out, line;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find_first_of(" \n", start), text.size());
    const std::string word = text.substr(start, end - start);
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      out += line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    if (end == text.size() || text[end] == '\n') {
      out += line + (end == text.size() ? "" : "\n");
      line.clear();
    }
    start = end + 1;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  bool showErrors = false;
  for (int i = 1; i < argc && std::string(argv[i]) != "--"; ++i) {
    if (std::string(argv[i]) == "--show-errors") showErrors = true;
  }
  static constexpr Platform::Start::OwnOption kOwn[] = {{"--show-errors", false}};
  const Platform::Start::CommandLine line = Platform::Start::ReadCommandLine(std::vector<std::string>(argv + 1, argv + argc), kOwn);
  if (line.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (!line.refusal.empty()) return Usage(showErrors, line.refusal);

  StartEntry::Start start;
  StartEntry::Notes notes;
  if (const std::string refusal = StartEntry::Prepare(line.start, start, notes); !refusal.empty()) {
    return Refuse(refusal, showErrors);
  }
  if (!notes.fontNotTaken.empty()) {
    std::fprintf(stderr, "runica: the font saved last is not taken: %s\n", notes.fontNotTaken.c_str());
  }
  if (!notes.fontFound.empty()) std::printf("runica: %s\n", notes.fontFound.c_str());
  if (!notes.shown.empty()) {
    std::printf("runica: %s\n", notes.shown.c_str());
    std::fflush(stdout);
  }
  std::string error;

  SdlHost::Host host;
  if (!host.Open(error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  host.SetUnsavedQuery([] { return Runica5::GlyphsUnsaved; });
  // The font in the glyph store: the one saved last in this run, else the one started with.
  host.SetFontNameQuery([font = start.withFont ? start.resumed.font.path : std::string()] {
    const std::string saved = Platform::StateRecord::SavedThisRun();
    const std::string& path = saved.empty() ? font : saved;
    return std::filesystem::path(path).filename().string();
  });
  // A record that cannot be written is said once, at the SAVE it first fails for, and with
  // --show-errors again in a box at the end.
  std::string notRecorded;
  Platform::StateRecord::RecordEverySave(
      [] { return Platform::StateRecord::ProgramState{Runica5::XSize, Runica5::Ysize, Runica5::PallFile}; },
      [&notRecorded](const std::string& why) {
        notRecorded = Platform::ShownName(why);
        std::fprintf(stderr, "runica: %s\n", notRecorded.c_str());
      });
  const Platform::RunResult result = Platform::RunProgram(host, Platform::Config{}, StartEntry::Program(start));
  if (result.runtimeError) {
    const std::string hint = DataFileHint(result, showErrors);
    std::fprintf(stderr, "%s\n", result.errorMessage.c_str());
    if (!hint.empty()) std::fprintf(stderr, "%s\n", hint.c_str());
    if (showErrors) {
      host.ShowError("Runica could not go on",
                     result.errorMessage + (hint.empty() ? "" : "\n\n" + Wrapped(hint.substr(8), 72)));
    }
  }
  if (showErrors && !notRecorded.empty()) host.ShowError("Runica could not keep its record", Wrapped(notRecorded, 72));
  host.Close();
  if (result.exitCode == 0) std::cout << ForTerminal(Platform::Console::Transcript()) << std::flush;
  return result.exitCode;
}
