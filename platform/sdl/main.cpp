// SPDX-License-Identifier: MIT
// platform/sdl/main.cpp — runica [--font FILE --size WxH] [--show-errors]: the font
// grabber in a window.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

#include "app/runica5.h"
#include "app/saved_font.h"
#include "platform/core/console.h"
#include "platform/core/dos_files.h"
#include "platform/core/machine.h"
#include "platform/core/shown_names.h"
#include "platform/screen/cp437.h"
#include "platform/sdl/sdl_host.h"

namespace {

const char kUsage[] =
    "usage: runica [--font FILE --size WxH] [--show-errors]\n"
    "Run it in the folder that holds SMALL.FON and PALLETTE.COL (runica-prepare makes one;\n"
    "runica-launch prepares ~/Runica and starts Runica there).\n"
    "  --font FILE --size WxH  start with the glyphs of a font saved at box size WxH\n"
    "  --show-errors           also show a failure to start in a message box\n";

// Returns the exit code as well as printing, so main can end with one return; a saved font that
// cannot be read ends with the same 2.
int Usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

// The console's last text for the terminal: UTF-8, line ends without the carriage return.
std::string ForTerminal(const std::string& transcript) {
  std::string text = Platform::Cp437::ToUtf8(transcript);
  std::string out;
  // One byte more than the text, for the line end that may be added below.
  out.reserve(text.size() + 1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only a carriage return directly before a line feed is dropped; a lone one stays. "A\r\nB"
    // comes out as "A\nB\n", the last line end added below.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out.push_back(text[i]);
  }
  // An empty transcript stays empty, so it prints no blank line.
  if (!out.empty() && out.back() != '\n') out.push_back('\n');
  return out;
}

// Compares without regard to case by raising only `a`, so `b` must be given in capitals. Both must
// end together: "small.fon" matches "SMALL.FON", "small.fo" does not.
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
  // Nothing can be escaped inside single quotes, so a quote in the path closes the string, adds an
  // escaped quote and opens it again: it's becomes 'it'\''s'.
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
  // With an error code current_path does not throw; if the folder cannot be found out, the hint
  // names it in words and gives the command without an argument.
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
  // `<=` lets an empty text, or one ending in a line end, take one last pass with an empty word;
  // the pass that reaches the end sets start to size + 1, which stops the loop.
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find_first_of(" \n", start), text.size());
    const std::string word = text.substr(start, end - start);
    // Counts the joining space: at width 5, "aa bb cc" keeps "aa bb" (2 + 1 + 2) and moves "cc" to
    // the next line. A word longer than the width is not split, and the test for an empty line
    // keeps a blank one from coming before it.
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      out += line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    // A line end in the text is kept and starts the count afresh, so paragraphs stay apart.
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
  std::string fontPath, fontSize;
  bool showErrors = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // An option given last, without its value, fails this test and falls through to the usage
    // message.
    if (arg == "--font" && i + 1 < argc) {
      fontPath = argv[++i];
    } else if (arg == "--size" && i + 1 < argc) {
      fontSize = argv[++i];
    } else if (arg == "--show-errors") {
      showErrors = true;
    } else if (arg == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    } else {
      return Usage();
    }
  }
  // The two options go together; an empty value counts as not given.
  if (fontPath.empty() != fontSize.empty()) return Usage();
  Runica5::SavedFont font;
  if (!fontPath.empty()) {
    std::string error;
    // Read before the window opens, so a bad font ends the run with only a message on the
    // terminal.
    if (!Runica5::ReadSavedFont(fontPath, fontSize, font, error)) {
      std::fprintf(stderr, "runica: %s\n", Platform::ShownName(error).c_str());
      return 2;
    }
  }

  SdlHost::Host host;
  std::string error;
  if (!host.Open(error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  // The flag is read at each call, not once here, so the answer follows the program's state.
  host.SetUnsavedQuery([] { return Runica5::GlyphsUnsaved; });
  const Platform::RunResult result =
      fontPath.empty() ? Platform::RunProgram(host, Platform::Config{}, Runica5::Main)
                       : Platform::RunProgram(host, Platform::Config{}, [&font] { Runica5::MainWithFont(font); });
  if (result.runtimeError) {
    // --show-errors doubles as the sign that the launcher started the program, which leaves the
    // launcher out of the advice.
    const std::string hint = DataFileHint(result, showErrors);
    std::fprintf(stderr, "%s\n", result.errorMessage.c_str());
    if (!hint.empty()) std::fprintf(stderr, "%s\n", hint.c_str());
    if (showErrors) {
      // substr(8) cuts the leading "runica: ", which every hint that is not empty begins with; the
      // box has a title instead.
      host.ShowError("Runica could not go on",
                     result.errorMessage + (hint.empty() ? "" : "\n\n" + Wrapped(hint.substr(8), 72)));
    }
  }
  host.Close();
  // Only a run that ended with 0 prints its transcript, and on stdout, apart from the errors on
  // stderr.
  if (result.exitCode == 0) std::cout << ForTerminal(Platform::Console::Transcript()) << std::flush;
  return result.exitCode;
}
