// SPDX-License-Identifier: MIT
// programs/runica-web/main.cpp — Runica on a web page: the font grabber on the page's canvas,
// drive C: in the browser's storage (the page mounts it at /C before main runs), and the
// entries the page's panel calls.
#include <emscripten.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/runica5.h"
#include "app/saved_font.h"
#include "convert/cel_commands.h"
#include "convert/command_line.h"
#include "convert/base/convert_files.h"
#include "convert/base/gimp_palette.h"
#include "convert/font_export.h"
#include "convert/fonts/export_formats.h"
#include "convert/grab_command.h"
#include "platform/core/dos_files.h"
#include "platform/core/dos_names.h"
#include "platform/core/fit_names.h"
#include "platform/core/keyboard.h"
#include "platform/core/machine.h"
#include "platform/core/state_record.h"
#include "platform/web/page_calls.h"
#include "convert/pictures/page_decoder.h"
#include "platform/web/web_host.h"
#include "programs/start_entry.h"

namespace {

// Where drive C: lies in the page's file system; pre.js mounts the browser's storage there.
constexpr char kDrive[] = "/C";
// The page's record of where the user left off, on drive C: and hidden from the program's
// browser: last-font as the desktop keeps it, and last-picture, the picture opened last
// while no font has been saved since (its CEL and palette, in the same lines).
constexpr char kRecordFolder[] = "/C/.runica";
constexpr char kLastPicture[] = "/C/.runica/last-picture";
constexpr char kRecordHeader[] = "runica state 1";
constexpr std::int64_t kPictureBytes = 64800;
constexpr std::int64_t kPaletteBytes = 768;
// The characters of a DOS name before its extension.
constexpr std::size_t kDosNameChars = 8;

WebHost::Host host;

// The converter's subcommand `name` with the arguments of `args`, one a line, as its main
// runs it: "0" and its output lines, or "2" and its one line of failure.
const char* Converted(const char* name, const char* args) {
  static std::string answer;
  std::vector<std::string> words = {name};
  for (const char* p = args;; ++p) {
    const char* end = p + std::strcspn(p, "\n");
    words.emplace_back(p, end);
    if (*end == '\0') break;
    p = end;
  }
  Convert::BeginCommand();
  try {
    const Convert::Command command = Convert::ParseCommandLine(words);
    std::vector<std::string> lines;
    if (const auto* font = std::get_if<Convert::FontExportOptions>(&command)) {
      lines = Convert::ExportFont(*font);
    } else if (const auto* picture = std::get_if<Convert::PictureCommand>(&command)) {
      lines = Convert::RunPicture(*picture);
    } else if (const auto* grab = std::get_if<Convert::GrabCommand>(&command)) {
      lines = Convert::RunGrab(*grab);
    } else {
      throw Convert::UsageError("only `font`, `picture` and `grab` run here");
    }
    answer = "0";
    for (const std::string& line : lines) answer += line + "\n";
  } catch (const Convert::UsageError& e) {
    answer = std::string("2runica-convert: ") + e.what() + " (see runica-convert --help)";
  } catch (const Convert::Error& e) {
    answer = std::string("2runica-convert: ") + e.what();
  } catch (const std::bad_alloc&) {
    answer = "2runica-convert: out of memory";
  }
  return answer.c_str();
}
// What the next run starts with, once the page has asked for a font or opened a picture
// (its NAME.CEL and NAME.COL on drive C:), and whether the glyphs it takes over from this
// run are unsaved.
std::optional<StartEntry::Start> nextStart;
bool nextUnsaved = false;
bool running = false;
// The run started with a font, and the glyphs it took over unsaved from the run before
// (MainWithPicture starts with nothing unsaved); a SAVE or CLEAR since settles them.
bool runWithFont = false;
bool carriedUnsaved = false;

// Whether the glyph store holds a glyph.
bool StoreHoldsGlyph() {
  if (Runica5::Sp == nullptr) return false;
  for (const Runica5::SpType& cell : *Runica5::Sp) {
    for (const auto& column : cell) {
      for (const std::uint8_t pixel : column) {
        if (pixel != 0) return true;
      }
    }
  }
  return false;
}

// Glyphs stored since the last SAVE, in this run or taken over from the one before; a CLEAR
// empties the store of them.
bool GlyphsUnsaved() { return Runica5::GlyphsUnsaved || (carriedUnsaved && StoreHoldsGlyph()); }

// The glyph store and the box size as SAVE would write them, for a start that keeps them.
Runica5::SavedFont StoreAsFont() {
  Runica5::SavedFont font;
  font.width = Runica5::XSize;
  font.height = Runica5::Ysize;
  for (int c = Runica5::kFirstChar; c <= Runica5::kLastChar; ++c) {
    const Runica5::SpType& cell = Runica5::Cell(static_cast<char>(c));
    for (int i = 0; i < font.width; ++i) {
      for (int j = 0; j < font.height; ++j) font.bytes.push_back(cell[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]);
    }
  }
  return font;
}

// The DOS path of the file at `hostPath` on drive C: while it is a regular file of `bytes`
// bytes; empty otherwise.
std::string StillThere(const std::string& hostPath, std::int64_t bytes) {
  struct stat st {};
  if (hostPath.empty() || ::stat(hostPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != bytes) return {};
  return Platform::StateRecord::DosPathOf(hostPath);
}

// Keeps the picture and palette a run starts with (names of files at drive C:'s root) in
// last-picture, whole or not at all; one that cannot be written is left as it was.
void RecordPicture(const std::string& picture, const std::string& palette) {
  std::string text = std::string(kRecordHeader) + "\n";
  for (const auto& [key, name] : {std::pair{"picture", &picture}, std::pair{"palette", &palette}}) {
    if (!name->empty() && name->find_first_of("/\n") == std::string::npos) {
      text += std::string(key) + "=" + kDrive + "/" + *name + "\n";
    }
  }
  if (::mkdir(kRecordFolder, 0700) != 0 && errno != EEXIST) return;
  const std::string temp = std::string(kLastPicture) + ".new";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return;
  bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ok = ::close(fd) == 0 && ok;
  if (!ok || ::rename(temp.c_str(), kLastPicture) != 0) ::unlink(temp.c_str());
}

// The picture and palette last-picture keeps, where they are still there: false for none
// (no such record, or a damaged one, or neither file left).
bool LastPicture(std::string& picture, std::string& palette) {
  std::FILE* in = std::fopen(kLastPicture, "rb");
  if (in == nullptr) return false;
  char buffer[4096];
  const std::size_t n = std::fread(buffer, 1, sizeof buffer, in);
  const bool whole = std::feof(in) != 0;
  std::fclose(in);
  const std::string text(buffer, n);
  if (!whole || text.empty() || text.back() != '\n' || text.compare(0, sizeof kRecordHeader, std::string(kRecordHeader) + "\n") != 0) {
    return false;
  }
  picture.clear();
  palette.clear();
  for (std::size_t at = sizeof kRecordHeader; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    if (line.compare(0, 8, "picture=") == 0) {
      picture = StillThere(line.substr(8), kPictureBytes);
    } else if (line.compare(0, 8, "palette=") == 0) {
      palette = StillThere(line.substr(8), kPaletteBytes);
    } else {
      return false;
    }
  }
  return !picture.empty() || !palette.empty();
}

// Every start of the page goes on where the user left off, as `runica --last` does: the
// font saved last at its box size with its picture and palette, or the picture opened
// since, or with neither the program as it starts.
StartEntry::Start FirstStart() {
  Platform::Start::Options options;
  options.last = true;
  StartEntry::Start start;
  StartEntry::Notes notes;
  if (!StartEntry::Prepare(options, start, notes).empty()) start = {};
  if (!notes.fontNotTaken.empty()) {
    std::fprintf(stderr, "runica: the font saved last is not taken: %s\n", notes.fontNotTaken.c_str());
  }
  std::string picture, palette;
  if (LastPicture(picture, palette)) {
    start.resumed.picture = picture;
    start.resumed.palette = palette;
  }
  return start;
}

// Converted, with the Worker's answer for the picture that is its first argument.
const char* ConvertedWithPicture(const char* name, const char* args, const std::uint8_t* answer, int size) {
  const std::string in(args, std::strcspn(args, "\n"));
  Convert::PageDecoder::Hand(in, size > 0 ? answer[0] : 0,
                             size > 1 ? std::vector<std::uint8_t>(answer + 1, answer + size) : std::vector<std::uint8_t>());
  const char* result = Converted(name, args);
  Convert::PageDecoder::Forget();
  return result;
}

// The name of a regular file at drive C:'s root that `hostPath` names; empty for any other.
std::string NameOnDrive(const std::string& hostPath) {
  const std::string root = std::string(kDrive) + "/";
  struct stat st {};
  if (hostPath.compare(0, root.size(), root) != 0 || hostPath.find('/', root.size()) != std::string::npos ||
      ::stat(hostPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    return {};
  }
  return hostPath.substr(root.size());
}

}  // namespace

// The entries of the page. None of them waits, so the page may call them directly while
// the program's loop is suspended.
extern "C" {

// Glyphs stored since the last SAVE: the leave-page question asks while they are.
EMSCRIPTEN_KEEPALIVE int runica_glyphs_unsaved() { return GlyphsUnsaved() ? 1 : 0; }

// The box size ("WxH") the font at `path` is taken at without one being given: the size
// recorded with it, or the only one its length fits; "" when the size must be asked.
EMSCRIPTEN_KEEPALIVE const char* runica_font_box_size(const char* path) {
  static std::string size;
  Runica5::Resumed resumed;
  std::string error;
  size = Runica5::ResumeFont(path, "", resumed, error)
             ? std::to_string(resumed.font.width) + "x" + std::to_string(resumed.font.height)
             : std::string();
  return size.c_str();
}

// What Export starts from: the font saved last (its name on drive C:), a tab, the box size
// recorded at its SAVE ("WxH"), a tab, the palette its picture's colours are in: the GIMP
// palette beside the recorded palette where there is one, else that palette, else "". ""
// when no font saved is recorded or it is no longer on drive C:.
EMSCRIPTEN_KEEPALIVE const char* runica_last_saved_font() {
  static std::string answer;
  answer.clear();
  Platform::StateRecord::Record record;
  if (!Platform::StateRecord::Read(record)) return answer.c_str();
  const std::string font = NameOnDrive(record.font);
  if (font.empty()) return answer.c_str();
  std::string palette;
  if (!record.palette.empty()) {
    palette = NameOnDrive(Convert::GimpPaletteNameBeside(record.palette));
    if (palette.empty()) palette = NameOnDrive(record.palette);
  }
  answer = font + "\t" + std::to_string(record.width) + "x" + std::to_string(record.height) + "\t" + palette;
  return answer.c_str();
}

// Starts Runica again with the font at `path` (a path of the page's file system), saved at
// box size `size` ("WxH", or "" for the size runica_font_box_size gives), as
// `runica --font FILE [--size WxH]` does, with the picture and palette recorded with it.
// "" when it will; else the one line saying why not, and the run goes on.
EMSCRIPTEN_KEEPALIVE const char* runica_go_on_with_font(const char* path, const char* size) {
  static std::string error;
  error.clear();
  StartEntry::Start start;
  if (!running) {
    error = "Runica has ended: reload the page to start it again";
  } else if (Runica5::ResumeFont(path, size, start.resumed, error)) {
    start.withFont = true;
    nextStart = std::move(start);
    nextUnsaved = false;
    host.EndRun();
  }
  return error.c_str();
}

// `runica-convert font` with the arguments of `args`, one a line ("IN\n--size\nWxH\nOUT..."),
// the same C++ as the command's: "0" and its output lines, or "2" and its one line of
// failure ("runica-convert: FILE: REASON").
EMSCRIPTEN_KEEPALIVE const char* runica_convert_font(const char* args) { return Converted("font", args); }

// Opens the picture at `path` (the page's file system; its frame decoded by the Worker into
// `answer`: its kind byte and what follows, `size` bytes) as `runica PICTURE` does: converted into NAME.CEL
// and NAME.COL on drive C: (named as the window names them, never over another file), then
// Runica starts again with it shown, keeping the glyph store and the box size where a font
// was gone on with or a glyph stored (as `runica PICTURE --font FILE` does; glyphs not
// saved stay unsaved). "0" and what was done, or "2" and the one line saying why not; the
// run goes on then.
EMSCRIPTEN_KEEPALIVE const char* runica_open_picture(const char* path, const char* fit, int dither,
                                                     const std::uint8_t* answer, int size) {
  static std::string result;
  Platform::Fit fitting = Platform::Fit::Pad;
  if (!running) {
    result = "2Runica has ended: reload the page to start it again";
  } else if (!Platform::ParseFit(fit, fitting)) {
    result = "2--fit takes " + Platform::FitNameList() + ", not " + fit;
  } else {
    Convert::PageDecoder::Hand(path, size > 0 ? answer[0] : 0,
                               size > 1 ? std::vector<std::uint8_t>(answer + 1, answer + size) : std::vector<std::uint8_t>());
    Convert::BeginCommand();
    StartEntry::Start start;
    std::string how;
    if (const std::string refusal = StartEntry::WritePicture(path, fitting, dither != 0, kDrive, start, how);
        !refusal.empty()) {
      result = "2runica: " + refusal;
    } else {
      result = "0" + start.resumed.picture + " and " + start.resumed.palette + " (" + how + ")";
      if (runWithFont || StoreHoldsGlyph()) {
        start.resumed.font = StoreAsFont();
        start.withFont = true;
      }
      nextUnsaved = GlyphsUnsaved();
      RecordPicture(start.resumed.picture, start.resumed.palette);
      nextStart = std::move(start);
      host.EndRun();
    }
    Convert::PageDecoder::Forget();
  }
  return result.c_str();
}

// `runica-convert grab` with the arguments of `args` (the sheet first, then as
// runica_convert_font), its sheet decoded by the page's Worker into `answer` as for
// runica_open_picture, where the command would fork its decoding child (a CEL sheet is read
// as it is, and `size` may then be 0).
EMSCRIPTEN_KEEPALIVE const char* runica_convert_grab(const char* args, const std::uint8_t* answer, int size) {
  return ConvertedWithPicture("grab", args, answer, size);
}

// The DOS name the page gives a file it names from the user's words (the font a sheet is
// cut into): the DOS characters of `text`, upper-cased, at most 8 of them, as the window
// names a picture it starts with; "" when none is left.
EMSCRIPTEN_KEEPALIVE const char* runica_dos_name(const char* text) {
  static std::string name;
  name = Platform::Dos::Names::DosCharacters(text);
  if (name.size() > kDosNameChars) name.resize(kDosNameChars);
  return name.c_str();
}

// The export formats, one a line in the converter's order: the extension without its dot, a
// tab, what it is used for, a tab, what it keeps. The page's format choice is made of them.
EMSCRIPTEN_KEEPALIVE const char* runica_export_formats() {
  static std::string lines;
  lines.clear();
  for (const Convert::ExportFormat& format : Convert::ExportFormats()) {
    lines.append(format.extension.substr(1)).append("\t").append(format.usedFor).append("\t");
    lines.append(format.keeps).append("\n");
  }
  return lines.c_str();
}

// The codes the program would read for the keys waiting in the keyboard buffer, taken out of
// it, as decimal numbers between blanks ("97 0 72 9"): a key without a character is its 0 and
// its scan code. The program reads no key while a menu is open, so that keys wait there; the
// page's tests hold the page's keys to runica-script's with it.
EMSCRIPTEN_KEEPALIVE const char* runica_take_waiting_keys() {
  static std::string codes;
  codes.clear();
  Platform::Keyboard::Key key;
  while (Platform::Keyboard::TakeWaiting(key)) {
    if (!codes.empty()) codes += ' ';
    codes += std::to_string(key.ascii);
    if (key.ascii == 0) codes += ' ' + std::to_string(key.scan);
  }
  return codes.c_str();
}

// The list of fonts saved (`ours`, this tab's copy of /C/.runica/fonts, of `oursSize` bytes)
// merged with the copy another tab put in the browser's storage meanwhile (`theirs`), as
// Platform::StateRecord::MergeFontLists merges them; the drive's write puts the merged list
// in place of both. Ends with a NUL, which the list never holds.
EMSCRIPTEN_KEEPALIVE const char* runica_merge_font_lists(const char* theirs, int theirsSize, const char* ours,
                                                         int oursSize) {
  static std::string merged;
  const auto text = [](const char* bytes, int size) {
    return bytes == nullptr || size <= 0 ? std::string() : std::string(bytes, static_cast<std::size_t>(size));
  };
  merged = Platform::StateRecord::MergeFontLists(text(theirs, theirsSize), text(ours, oursSize));
  return merged.c_str();
}

}  // extern "C"

int main() {
  // Emscripten starts a program with a umask of 0777, under which every new file would have
  // no permission bits (and its own dup, which opens the file again, would be refused): the
  // usual one, as a desktop session has.
  ::umask(022);
  Platform::Dos::SetHostRoot(kDrive);
  if (::chdir(kDrive) != 0) {
    WebHost::PageCalls::Ended(1, "runica: drive C: is missing");
    return 1;
  }
  // The record of each SAVE, kept on drive C: where the program never sees it; a font
  // saved is the latest work, before any picture opened earlier.
  Platform::StateRecord::KeepRecordIn(kRecordFolder);
  Platform::Dos::HideHostEntry(kRecordFolder);
  Platform::StateRecord::RecordEverySave([] {
    carriedUnsaved = false;
    ::unlink(kLastPicture);
    return Platform::StateRecord::ProgramState{Runica5::XSize, Runica5::Ysize, Runica5::PallFile};
  });
  host.Open();
  running = true;
  StartEntry::Start start = FirstStart();
  for (;;) {
    runWithFont = start.withFont;
    const Platform::RunResult result = Platform::RunProgram(host, Platform::Config{}, StartEntry::Program(start));
    if (host.TakeEndedRun() && nextStart) {
      // The page asked for another start: the program again, from the font or the picture.
      start = std::move(*nextStart);
      nextStart.reset();
      carriedUnsaved = nextUnsaved;
      continue;
    }
    running = false;
    WebHost::PageCalls::Ended(result.exitCode, result.runtimeError ? result.errorMessage : std::string());
    return result.exitCode;
  }
}
