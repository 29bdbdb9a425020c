// SPDX-License-Identifier: MIT
// convert/command_line.cpp — parsing runica-convert's arguments.
#include "convert/command_line.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <map>
#include <sstream>
#include <optional>
#include <system_error>
#include <tuple>
#include <utility>

#include "convert/base/gimp_palette.h"
#include "convert/fonts/export_formats.h"
#include "convert/fonts/font_file.h"
#include "convert/pictures/cel_file.h"
#include "convert/pictures/picture_decode.h"
#include "convert/pictures/picture_formats.h"
#include "convert/recorded_palette.h"
#include "platform/core/font_sizes.h"
#include "platform/core/state_record.h"
#include "platform/screen/cp437.h"

namespace Convert {

namespace {

// `text` without the README's backticks, in lines of at most 92 columns, each but the first
// indented by `indent` spaces.
std::string Wrapped(std::string_view text, std::size_t indent) {
  // out holds the finished lines and already the indent of the next one; line is the one being
  // filled. Reading word by word turns any run of blanks or line breaks in the source into one
  // space.
  std::string out, line;
  std::istringstream words{std::string(text)};
  for (std::string word; words >> word;) {
    // Removed before the width is measured, so that backticks do not count as columns.
    std::erase(word, '`');
    // The indent counts for the first line as well, because the caller has already printed that
    // many columns before it. With an indent of 13 a line holds up to 79 characters; a longer
    // single word is not cut and gets a line to itself.
    if (!line.empty() && indent + line.size() + 1 + word.size() > 92) {
      out += line + "\n" + std::string(indent, ' ');
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  // The last line has no newline of its own; the caller adds it.
  return out + line;
}

// The font subcommands' help, with the table of export formats in it.
std::string FontHelp() {
  std::string formats;
  for (const ExportFormat& format : ExportFormats()) {
    // Six spaces and the extension padded to 7 make the 13 columns passed to Wrapped, so
    // continuation lines stand under the description: ".ttf" gets three spaces, ".woff2" one. An
    // extension must not be longer than 7 characters, or the unsigned subtraction wraps.
    formats += "      " + std::string(format.extension) + std::string(7 - format.extension.size(), ' ') +
               Wrapped(format.keeps, 13) + "\n";
  }
  // The raw string is printed as it stands, indentation included. The table above and
  // ExportExtensions() are joined into it, so the formats listed follow the code; the options and
  // their ranges are typed by hand and must be changed together with the parsers below.
  return R"(  runica-convert font IN [--size WxH] OUT [--add FILE:KEY=CHAR]... [--palette P.COL] [--first N]
                   [--background N|auto] [--proportional] [--spacing N] [--space-width N]
                   [--baseline N|auto] [--colour|--no-colour] [--family NAME] [--copyright TEXT]
                   [--format text|xml]
    Font files written by SAVE (or grab) in the format OUT's extension picks (in any
    case), each keeping:
)" + formats + R"(    --size is the box size at SAVE (2..31 each); left out, a font Runica saved takes the
    size (and, without --palette, the palette) recorded at its SAVE. --first is the code of
    IN's first glyph (default 32); --add FILE:KEY=CHAR joins another font file of that size,
    the glyph grabbed with KEY at CHAR and the others beside it, e.g. lower case grabbed
    with the keys A to Z: --add LOWER.FNT:A=a; --add FILE:FIRST gives the code of its first
    glyph instead (repeatable; two files giving one code are refused). A cell never stored
    (every byte 0) is no glyph, so a glyph drawn wholly in colour 0 is left out too; space
    is always there. --palette gives the colours of the indices: a palette file, or a
    GIMP palette (its 8-bit colours as they are, known by its "GIMP Palette" line). Else,
    for a font file the record names with a palette, the NAME.gpl beside that palette
    where it rounds to it byte for byte: the result then depends on the record; else the
    power-on palette. The output line names the colours taken. --background auto (the
    default) takes the commonest colour of the glyphs' borders as the one that is no ink,
    named in the output line. --proportional trims each glyph to its ink (the columns from its first
    to its last not of the background): its advance is that width plus --spacing N (-W+1
    to 31, default 1; 0 without --proportional, where each advance is the width plus N);
    space advances --space-width N (default half the width, rounded up). PSF is fixed
    width. --baseline N puts N rows above the baseline; auto (the default) stands the
    digits and capitals on it. The TrueType font (.woff2: the same, compressed for a web
    page's @font-face) is named --family NAME (default: OUT's name), with --copyright
    TEXT; glyphs of one colour are plain outlines drawn in the text colour (CSS color),
    glyphs of more carry colour layers (COLR/CPAL) in those colours; --colour keeps the
    layers of one colour too, --no-colour leaves them out. A BMFont is OUT.fnt and its
    atlas OUT_0.png: the text flavour is read by LÖVE, --format xml by Phaser 3 and 4,
    and Godot, Pixi and the npm parsers read both.
      runica-convert font MYFONT --size 10x10 myfont.bdf
      runica-convert font MYFONT --size 8x16 myfont.png --palette PALLETTE.COL
      runica-convert font MYFONT --size 10x10 MyFont.ttf --palette PALLETTE.COL
      runica-convert font MYFONT --size 10x10 myfont.woff2 --family "My Font"
      runica-convert font UPPER.FNT --size 10x10 --add LOWER.FNT:A=a game.fnt --proportional

  runica-convert grab PICTURE --cell WxH OUT [--first C] [--columns N] [--origin X,Y]
                   [--gap X,Y] [--palette OUT.COL] [--only CHARS]
    A ready font sheet as a font file, as SAVE writes it: the picture (a CEL, or any
    picture `picture` takes, read whole at its own size) cut into cells of WxH
    (2..31 each) from X,Y (default 0,0) with X,Y pixels between them (default 0,0),
    --columns to a row (default: all that fit across). The first cell is code C (default
    32) and the next ones follow it; the font holds codes 32..93, the rest are left out.
    A cell not wholly inside the picture stays empty. A picture that is not a CEL needs
    --palette, the palette its colour indices refer to, written with OUT.gpl beside it as
    `picture` writes them (a --palette ending in .gpl is that GIMP palette alone). --only
    CHARS replaces just those glyphs of the font file OUT and keeps every other byte.
      runica-convert grab SAMPLE.CEL --cell 10x10 --origin 5,65 --gap 10,10 MYFONT
      runica-convert grab sheet.png --cell 8x16 MYFONT --palette MYFONT.COL
      runica-convert grab sheet.png --cell 8x16 MYFONT --palette MYFONT.COL --only "QR"

  runica-convert grab PICTURE --cell WxH OUT.ext [--first C | --chars TEXT | --chars-file FILE
                   | --code-page 437] [--background auto|#RRGGBB] [and font's options]
    Where OUT's extension is an export extension in lower case,
      )" + ExportExtensions() + R"(
    the sheet goes straight to that format: every cell (2..255 pixels a side) in the
    picture's own 8-bit colours, no palette file involved. A cell all of the background
    colour is left out; --background auto (the default) is the commonest colour of the
    cells' borders. The cells' characters run from --first C, or are --chars TEXT or the
    UTF-8 --chars-file FILE (one a cell in reading order; a cell past them is left out),
    or with --code-page 437 code page 437's characters (cell 1 is U+263A, cell 176 U+2591).
      runica-convert grab ascii.png --cell 8x16 game.fnt --proportional
      runica-convert grab cp437.png --cell 9x16 --code-page 437 term.psf

  runica-convert import FONT.bdf|FONT.psf OUT --ink N [--background N]
    A one-colour BDF or PSF font (or one gzipped, as the console's are) as a Runica font
    file: codes 32..93 at its cell size (2..31), its pixels in colour N, the rest in
    --background N (default 0).
      runica-convert import terminus.bdf TERM.FNT --ink 15
      runica-convert import default8x16.psf.gz VGA.FNT --ink 15

  runica-convert sample FONT --size WxH --text TEXT OUT.png [--scale N] [--palette P.COL]
                   [--first N] [--add FILE:KEY=CHAR]... [--proportional] [--spacing N]
                   [--space-width N]
    TEXT set in the font as a PNG in the glyphs' colours, each pixel N x N (1..16,
    default 1); characters the font does not hold are left out, with a note. --palette
    as for font, the record's default too.
      runica-convert sample MYFONT --size 10x10 --text "HELLO, WORLD" hello.png --scale 4
)";
}

}  // namespace

// Joins the picture, palette and view help with FontHelp's. PictureFormatList() fills in the
// readable formats; the rest is fixed text, separate from the usage strings in the subcommand
// tables, so a new option has to be added in both.
std::string HelpText() {
  return R"(runica-convert: your own pictures into Runica, its fonts out.

  runica-convert picture IN OUT.CEL [--palette OUT.COL] [--fit pad|crop|scale] [--dither]
                         [--free-ui-colours]
    A )" + PictureFormatList() + R"( picture as a full-screen CEL, and with --palette
    the palette file that shows it in its own colours, and OUT.gpl beside it: the same
    entries in the picture's exact 8-bit colours, a GIMP palette for other programs and
    for font's --palette (picture refuses --palette X.gpl). In Runica, LOAD PAL the
    palette, then LOAD CEL the picture.
      runica-convert picture letters.png LETTERS.CEL --palette LETTERS.COL
      runica-convert picture photo.jpg PHOTO.CEL --palette PHOTO.COL --fit scale --dither
    A paletted picture keeps its colour indices and their colours; a picture of up to 256
    colours keeps each colour; one of more is reduced to 256 (--dither: dithered).
    Entries 0 4 7 32 50 64 128, which Runica draws its menus in, and every entry no
    pixel uses keep PALLETTE.COL's colours while the picture leaves room; where a
    paletted picture uses those seven, --free-ui-colours moves its colours to free ones.
    --fit for other sizes than 320x200: pad (the default) puts it at the top left and
    cuts what exceeds; crop centres it and cuts evenly; scale shrinks or grows it to fit,
    centred. The rest of the frame is colour 0 (black for a true-colour picture).

  runica-convert palette IN.CEL OUT.COL
    The palette in a CEL's header as a palette file for LOAD PAL.
      runica-convert palette SAMPLE.CEL SAMPLE.COL

  runica-convert view IN.CEL OUT.png [--palette P.COL]
    A CEL as an 8-bit paletted PNG, indices kept, in its header's colours or those of
    a palette file.
      runica-convert view PHOTO.CEL photo.png
      runica-convert view SAMPLE.CEL sample.png --palette PALLETTE.COL

)" + FontHelp() + R"(
Each file written is named on standard output. On failure runica-convert prints
"runica-convert: FILE: REASON", exits with 2 and leaves no file half-written.
)";
}

namespace {

// Ends both of ParseCommandLine's messages about the subcommand. It is not derived from the
// tables, so a new subcommand must be added here by hand.
constexpr const char* kSubcommands = "picture, palette, view, font, grab, import or sample";

// One option a subcommand knows, with its dashes in the name. Split needs no more than this to
// tell a flag from an option with a value; what the value may be is left to the parser of the
// subcommand.
struct OptionSpec {
  std::string name;
  bool takesValue;
  // False makes Split refuse a second use, so that neither value is silently dropped.
  bool repeatable = false;
};

// What Split needs to check a command line by count and name. The length of operands is the exact
// number required, and its texts name a missing one in the message; usage is printed after
// "runica-convert ".
struct Subcommand {
  std::string name;
  std::string usage;
  std::vector<std::string> operands;
  std::vector<OptionSpec> options;
};

// The order of the operands here is the order in which ParsePicture reads them by index.
const Subcommand kPicture = {"picture",
                             "picture IN OUT.CEL [--palette OUT.COL] [--fit pad|crop|scale] [--dither]"
                             " [--free-ui-colours]",
                             {"IN", "OUT.CEL"},
                             {{"--palette", true}, {"--fit", true}, {"--dither", false}, {"--free-ui-colours", false}}};
// With an empty option list, anything that looks like an option is refused except "--".
const Subcommand kPalette = {"palette", "palette IN.CEL OUT.COL", {"IN.CEL", "OUT.COL"}, {}};
const Subcommand kView = {"view", "view IN.CEL OUT.png [--palette P.COL]", {"IN.CEL", "OUT.png"}, {{"--palette", true}}};
// The options of every export: how the glyphs are set, and the formats' own.
const std::vector<OptionSpec> kExportOptions = {
    {"--background", true}, {"--proportional", false}, {"--spacing", true}, {"--space-width", true},
    {"--baseline", true},   {"--colour", false},       {"--no-colour", false}, {"--family", true},
    {"--copyright", true},  {"--format", true}};

// The first list is taken by value and extended, so the shared list of export options is never
// changed.
std::vector<OptionSpec> With(std::vector<OptionSpec> options, const std::vector<OptionSpec>& more) {
  options.insert(options.end(), more.begin(), more.end());
  return options;
}

// Built when the program starts, by copying kExportOptions, which must therefore stay defined
// above: objects of one source file are initialized in the order they are written.
const Subcommand kFont = {"font",
                          "font IN [--size WxH] OUT [--add FILE:KEY=CHAR]... [--palette P.COL] [--first N]"
                          " [--background N|auto] [--proportional] [--spacing N] [--space-width N]"
                          " [--baseline N|auto] [--colour|--no-colour] [--family NAME] [--copyright TEXT]"
                          " [--format text|xml]",
                          {"IN", "OUT"},
                          With({{"--size", true}, {"--palette", true}, {"--first", true}, {"--add", true, true}},
                               kExportOptions)};
// Lists the options of both kinds of grab, into a font file and straight to an export. Split lets
// them all through, and ParseGrab then refuses those that do not fit the kind OUT asks for.
const Subcommand kGrab = {"grab",
                          "grab PICTURE --cell WxH OUT [--first C | --chars TEXT | --chars-file FILE | --code-page 437]"
                          " [--columns N] [--origin X,Y] [--gap X,Y] [--palette OUT.COL] [--only CHARS]"
                          " [--background auto|#RRGGBB] [font's options]",
                          {"PICTURE", "OUT"},
                          With({{"--cell", true},
                                {"--first", true},
                                {"--columns", true},
                                {"--origin", true},
                                {"--gap", true},
                                {"--palette", true},
                                {"--only", true},
                                {"--chars", true},
                                {"--chars-file", true},
                                {"--code-page", true}},
                               kExportOptions)};
// Does not use kExportOptions: its output is a Runica font file, and --background is a plain
// colour index here.
const Subcommand kImport = {"import",
                            "import FONT.bdf|FONT.psf OUT --ink N [--background N]",
                            {"FONT", "OUT"},
                            {{"--ink", true}, {"--background", true}}};
// Names the three setting options it takes itself, since the rest of kExportOptions concerns
// export files and not a PNG of set text.
const Subcommand kSample = {"sample",
                            "sample FONT --size WxH --text TEXT OUT.png [--scale N] [--palette P.COL] [--first N]"
                            " [--add FILE:KEY=CHAR]... [--proportional] [--spacing N] [--space-width N]",
                            {"FONT", "OUT.png"},
                            {{"--size", true},
                             {"--text", true},
                             {"--scale", true},
                             {"--palette", true},
                             {"--first", true},
                             {"--add", true, true},
                             {"--proportional", false},
                             {"--spacing", true},
                             {"--space-width", true}}};

// The command line after Split: operands in their order, and for every option given the list of
// its values. A name is in the map only if it was given, and then has at least one value.
struct Arguments {
  std::vector<std::string> operands;
  std::map<std::string, std::vector<std::string>> options;  // a flag's value is empty

  std::optional<std::string> Option(const std::string& name) const {
    const auto it = options.find(name);
    if (it == options.end()) return std::nullopt;
    // front() is valid because Split stores a value with every name it enters. A flag therefore
    // gives an empty string here, not nullopt.
    return it->second.front();
  }
  // The values in the order given on the command line; an option not given yields an empty list,
  // so callers can loop without a test.
  std::vector<std::string> All(const std::string& name) const {
    const auto it = options.find(name);
    return it == options.end() ? std::vector<std::string>() : it->second;
  }
  bool Has(const std::string& name) const { return options.count(name) != 0; }
};

// Always throws. Callers rely on [[noreturn]] and use the optional they have just tested without
// an else branch.
[[noreturn]] void Refuse(const Subcommand& sub, const std::string& what) { throw UsageError(sub.name + ": " + what); }

// A single "-" is an operand. An operand that begins with a dash, such as a file "-x", has to come
// after "--".
bool IsOption(const std::string& arg) { return arg.size() > 1 && arg[0] == '-'; }

// Operands and options in any order; "--" ends the options.
Arguments Split(const Subcommand& sub, const std::vector<std::string>& args) {
  Arguments out;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnded || !IsOption(arg)) {
      out.operands.push_back(arg);
      continue;
    }
    // "--" passes IsOption, so it has to be caught before the lookup, which would call it unknown.
    // Only the first one has this meaning; a later one is an operand.
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    // Cut at the first "=" only: "--add=LOWER.FNT:A=a" gives the name "--add" and the value
    // "LOWER.FNT:A=a". Without one, substr takes the whole argument.
    const std::size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    const auto known =
        std::find_if(sub.options.begin(), sub.options.end(), [&](const OptionSpec& o) { return o.name == name; });
    if (known == sub.options.end()) Refuse(sub, "unknown option " + name);
    if (out.options.count(name) != 0 && !known->repeatable) Refuse(sub, name + " given twice");
    std::string value;
    if (!known->takesValue) {
      if (equals != std::string::npos) Refuse(sub, name + " takes no value");
    } else if (equals != std::string::npos) {
      value = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      // The next argument is taken whatever it looks like, so "--spacing -3" works although "-3"
      // alone would pass for an option. The increment keeps the loop from reading it again.
      value = args[++i];
    } else {
      Refuse(sub, name + " needs a value");
    }
    // Catches both "--family=" and an empty next argument. The parsers can thus treat an empty
    // string from an option with a value as not given.
    if (known->takesValue && value.empty()) Refuse(sub, name + " needs a value");
    // A flag stores an empty string, so that Has finds it and front() has something to return.
    out.options[name].push_back(value);
  }
  // The number of operands found is also the index of the first one missing: with only IN given to
  // picture, operands[1] names OUT.CEL.
  if (out.operands.size() < sub.operands.size()) {
    Refuse(sub, "missing " + sub.operands[out.operands.size()] + "; usage: runica-convert " + sub.usage);
  }
  // Names the first surplus operand, which often shows that a text with spaces was not quoted.
  if (out.operands.size() > sub.operands.size()) Refuse(sub, "unexpected argument " + out.operands[sub.operands.size()]);
  return out;
}

// A whole decimal number in lo..hi, or nothing.
std::optional<int> NumberIn(const std::string& text, int lo, int hi) {
  int value = 0;
  const char* end = text.data() + text.size();
  // from_chars takes a minus sign but no plus sign, no leading blank and no prefix, and does not
  // depend on the locale. It reports a number too large for int as an error, so nothing wraps into
  // the range.
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // Comparing stop with end refuses trailing text: "10px" parses as 10 but stops two characters
  // early.
  if (text.empty() || error != std::errc() || stop != end || value < lo || value > hi) return std::nullopt;
  return value;
}

// By name, through links, or (for files that exist) by device and inode: a hard link.
bool SameFile(const std::string& a, const std::string& b) {
  std::error_code same, ea, eb;
  // Answers for files that exist, hard links included. Where one does not exist yet, as is usual
  // for outputs, the paths are compared below.
  if (std::filesystem::equivalent(a, b, same) && !same) return true;
  // Made absolute and canonical as far as the path exists, so that "out/../A.COL" and "A.COL"
  // compare equal even before the file is written.
  const auto pa = std::filesystem::weakly_canonical(std::filesystem::absolute(a, ea), ea);
  const auto pb = std::filesystem::weakly_canonical(std::filesystem::absolute(b, eb), eb);
  // If a path cannot be resolved, the two texts are compared as typed.
  return ea || eb ? a == b : pa == pb;
}

PictureCommand ParsePicture(const std::vector<std::string>& args) {
  const Arguments a = Split(kPicture, args);
  // The values fill the fields in the order PictureCommand declares them, so a field added in the
  // middle of the struct must be added here too.
  PictureCommand command{a.operands[0], a.operands[1], a.Option("--palette"), Fit::Pad, a.options.count("--dither") != 0,
                         a.options.count("--free-ui-colours") != 0};
  // ParseFit puts the choice straight into command.fit; without --fit the Fit::Pad given above
  // remains.
  if (const auto fit = a.Option("--fit"); fit && !ParseFit(*fit, command.fit)) {
    Refuse(kPicture, "--fit must be " + FitNameList() + ", not '" + *fit + "'");
  }
  // Caught here as a usage error, before the picture is decoded and converted, and not only when
  // the files are written.
  if (command.palette && SameFile(*command.palette, command.output)) {
    Refuse(kPicture, "the picture and --palette cannot go to the same file " + command.output);
  }
  // RunPicture derives the GIMP palette's name from this one, so with X.gpl both palettes would
  // get the same name.
  if (command.palette && IsGimpPaletteName(*command.palette)) {
    Refuse(kPicture, "--palette writes a palette file of 6-bit DAC values for LOAD PAL, not " + *command.palette +
                         ": name it NAME.COL, and NAME.gpl is written beside it");
  }
  return command;
}

// Two whole numbers lo..hi joined by one of `separators`, as "10x10" or "5,65".
std::optional<std::pair<int, int>> PairIn(const std::string& text, const char* separators, int lo, int hi) {
  // Splits at the first separator. A further one ends up in the second part, where NumberIn
  // refuses it: "10x10x10" leaves "10x10".
  const std::size_t at = text.find_first_of(separators);
  if (at == std::string::npos) return std::nullopt;
  const auto first = NumberIn(text.substr(0, at), lo, hi);
  const auto second = NumberIn(text.substr(at + 1), lo, hi);
  if (!first || !second) return std::nullopt;
  return std::make_pair(*first, *second);
}

// --size WxH (or --cell WxH for grab): each side 2..`largest`.
std::pair<int, int> BoxSize(const Subcommand& sub, const Arguments& a, const std::string& name,
                            const std::string& missing, int largest = Platform::FontSizes::kLargestSide) {
  const auto text = a.Option(name);
  // `missing` is the caller's words for what the size means; it serves only this message.
  if (!text) Refuse(sub, name + " WxH is missing: " + missing + ", e.g. " + name + " 10x10");
  // Both "10x16" and "10X16" are accepted, width first. The lower limit is the same for every
  // caller, while `largest` may be raised, as ParseGrab does for exports.
  const auto size = PairIn(*text, "xX", Platform::FontSizes::kSmallestSide, largest);
  if (!size) {
    Refuse(sub, name + " must be WxH with W and H 2.." + std::to_string(largest) + ", e.g. 10x10, not '" + *text + "'");
  }
  return *size;
}

// Option `name` as a whole number in lo..hi: nothing when it is not given, a refusal
// ("NAME must be RANGE, not 'TEXT'") when it is not such a number.
std::optional<int> NumberOption(const Subcommand& sub, const Arguments& a, const std::string& name, int lo, int hi,
                                const std::string& range) {
  // Absent and wrong are kept apart: the first is returned as nothing so that the caller can
  // choose a default, the second never returns. `range` is only printed, so it must be kept in
  // step with lo and hi by hand.
  const auto text = a.Option(name);
  if (!text) return std::nullopt;
  const auto value = NumberIn(*text, lo, hi);
  if (!value) Refuse(sub, name + " must be " + range + ", not '" + *text + "'");
  return value;
}

// The last code a first glyph may have: 62 glyphs from it still Unicode characters.
constexpr int kLastFirstCode = 0x10FFFF - 61;

long FirstGlyphCode(const Subcommand& sub, const Arguments& a) {
  // The default of 32 puts the 62 glyphs at codes 32..93. The limit is 1114050, from which the
  // last glyph lands on 1114111, the highest Unicode code.
  return NumberOption(sub, a, "--first", 0, kLastFirstCode, "a code 0.." + std::to_string(kLastFirstCode)).value_or(32);
}

// The key that grabbed glyph k of a font file is the character 32 + k: space to ].
constexpr char32_t kFirstKey = 32, kLastKey = 93;

// --add FILE:K=C or FILE:FIRST, each: the file up to the last colon; after it either "the
// glyph grabbed with key K is the character C" (a value holding "="), which puts glyph
// K - 32 at C, or the code of the file's first glyph.
std::vector<FontSource> AddedFonts(const Subcommand& sub, const Arguments& a) {
  std::vector<FontSource> added;
  for (const std::string& text : a.All("--add")) {
    // The last colon is used because a path may hold colons itself: "C:/LOWER.FNT:A=a" splits into
    // "C:/LOWER.FNT" and "A=a". A key or character that is a colon cannot be given this way.
    const std::size_t colon = text.rfind(':');
    const std::string value = colon == std::string::npos ? std::string() : text.substr(colon + 1);
    // A colon in first place leaves no file name, which is as wrong as no colon at all.
    if (colon == std::string::npos || colon == 0) {
      Refuse(sub, "--add must be FILE:KEY=CHAR or FILE:FIRST, e.g. --add LOWER.FNT:A=a, not '" + text + "'");
    }
    std::optional<long> first;
    // Only the part after the colon is searched, so an "=" in the file's name does not select this
    // form.
    if (value.find('=') != std::string::npos) {
      // The key and the character, one each, either side of the "=" (a key of "=" too).
      const std::vector<char32_t> chars = Platform::Cp437::DecodeUtf8(value);
      std::string again;
      for (const char32_t c : chars) Platform::Cp437::AppendUtf8(again, c);
      // Encoding the decoded characters again must give the same bytes; a difference means that
      // the value was not valid UTF-8. Counting characters and not bytes allows a CHAR of several
      // bytes, such as an accented letter.
      if (again != value || chars.size() != 3 || chars[1] != U'=') {
        Refuse(sub, "--add FILE:KEY=CHAR takes one key and one character, e.g. --add LOWER.FNT:A=a, not '" + text + "'");
      }
      // Must come before the subtraction below, which relies on the key being a glyph number from
      // 0 to 61.
      if (chars[0] < kFirstKey || chars[0] > kLastKey) {
        Refuse(sub, "--add FILE:KEY=CHAR takes a key that grabs, space to ] (capitals, digits and signs), not '" +
                        text + "'");
      }
      // The code of the file's glyph 0, from which the others follow. For A=a the key is glyph 65
      // - 32 = 33 and the character is 97, so the file starts at 64 and its Z, glyph 58, lands on
      // 122, which is z. The casts to long let the result go below zero where char32_t would wrap.
      first = static_cast<long>(chars[2]) - static_cast<long>(chars[0] - kFirstKey);
      // A key far into the file with a low character gives a negative start: "A= " is 32 - 33 =
      // -1, refused with the range -1..60.
      if (*first < 0 || *first > kLastFirstCode) {
        Refuse(sub, "--add " + text + " would give the file's glyphs the codes " + std::to_string(*first) + ".." +
                        std::to_string(*first + 61) + ", not all of them in 0.." +
                        std::to_string(kLastFirstCode + 61));
      }
    } else {
      // The plain form: the number is the code itself, with no key to subtract. An empty value,
      // from "FILE:", is refused here too.
      first = NumberIn(value, 0, kLastFirstCode);
      if (!first) Refuse(sub, "--add must be FILE:KEY=CHAR or FILE:FIRST, e.g. --add LOWER.FNT:A=a, not '" + text + "'");
    }
    // Both branches have set first or refused by now. The order of the options is kept.
    added.push_back({text.substr(0, colon), *first});
  }
  return added;
}

// The UTF-8 text of an option as characters; text that is not UTF-8 is refused.
std::u32string Characters(const Subcommand& sub, const std::string& name, const std::string& text) {
  const std::vector<char32_t> codes = Platform::Cp437::DecodeUtf8(text);
  std::string again;
  for (const char32_t code : codes) Platform::Cp437::AppendUtf8(again, code);
  // Malformed bytes do not survive decoding and encoding unchanged, so comparing with the input
  // finds them.
  if (again != text) Refuse(sub, name + " must be UTF-8 text");
  return {codes.begin(), codes.end()};
}

// The options every export takes: how the glyphs are set, BMFont's flavour, TrueType's layers
// and names.
struct ExportOptionsGiven {
  // setting says how the glyphs are placed, choices what the file format adds. ExportOptions fills
  // both, and TakeExportOptions hands them on.
  FontSetting setting;
  ExportChoices choices;
};

// Checks the options font and grab share, against the output's extension where an option belongs
// to one format. --background is not read here because its meaning differs: a colour index for
// font, #RRGGBB for grab. Each parser handles its own.
ExportOptionsGiven ExportOptions(const Subcommand& sub, const Arguments& a, const std::string& output) {
  ExportOptionsGiven given;
  // Lower case, so that "OUT.TTF" accepts the TrueType options as "out.ttf" does.
  const std::string extension = LowerCase(ExtensionOf(output));
  given.setting.proportional = a.Has("--proportional");
  // Stays unset when not given, so that the default can depend on --proportional later. The
  // printed limits are worked out by hand from a largest cell of 255: -(255 - 1) is -254, and 255
  // + 31 below is 286.
  given.setting.spacing = NumberOption(sub, a, "--spacing", -(kLargestCell - 1), 31, "-254..31 pixels");
  given.setting.spaceWidth = NumberOption(sub, a, "--space-width", 0, kLargestCell + 31, "0..286 pixels");
  // Refused rather than ignored, so that nobody takes the option to have had an effect.
  if (given.setting.spaceWidth && !given.setting.proportional) {
    Refuse(sub, "--space-width is for a --proportional font (otherwise space is as wide as the others)");
  }
  // "auto" and no option at all both leave ascent unset, which is how automatic placing is asked
  // for.
  if (const auto baseline = a.Option("--baseline"); baseline && *baseline != "auto") {
    // Bounded by the tallest cell possible, since this function is not given the font's own
    // height.
    given.setting.ascent = NumberIn(*baseline, 1, kLargestCell);
    if (!given.setting.ascent) {
      Refuse(sub, "--baseline must be N (the rows above it, 1..H) or auto, not '" + *baseline + "'");
    }
  }
  if (const auto format = a.Option("--format")) {
    // The extension is tested before the value, so a wrong format for a .ttf is answered with the
    // reason that matters.
    if (extension != ".fnt") Refuse(sub, "--format is for a BMFont (.fnt) only");
    if (*format != "text" && *format != "xml") Refuse(sub, "--format must be text or xml, not '" + *format + "'");
    given.choices.xml = *format == "xml";
  }
  // WOFF2 counts as TrueType here, being the same font compressed.
  const bool trueType = extension == ".ttf" || extension == ".woff2";
  for (const char* name : {"--colour", "--family", "--copyright"}) {
    if (a.Has(name) && !trueType) {
      Refuse(sub, std::string(name) + " is for a TrueType or WOFF2 font (.ttf, .woff2) only");
    }
  }
  // After this at most one of the next two lines applies; with neither, the default of
  // ExportChoices stands.
  if (a.Has("--colour") && a.Has("--no-colour")) Refuse(sub, "--colour and --no-colour cannot be given together");
  if (a.Has("--colour")) given.choices.layers = TrueTypeFace::Layers::Always;
  if (a.Has("--no-colour")) given.choices.layers = TrueTypeFace::Layers::Never;
  // An empty string means not given, which is unambiguous because Split refuses empty values.
  given.choices.family = a.Option("--family").value_or("");
  given.choices.copyright = a.Option("--copyright").value_or("");
  return given;
}

// The export options put into a command that takes them (font's and grab's, whose fields
// have the same names).
template <typename Command>
void TakeExportOptions(const Subcommand& sub, const Arguments& a, Command& command) {
  // Reads command.output for the extension, so the caller must have set it before this call.
  ExportOptionsGiven given = ExportOptions(sub, a, command.output);
  command.setting = given.setting;
  command.choices = std::move(given.choices);
}

FontExportOptions ParseFont(const std::vector<std::string>& args) {
  const Arguments a = Split(kFont, args);
  FontExportOptions options;
  options.input = a.operands[0];
  options.output = a.operands[1];
  options.palette = a.Option("--palette");
  // A given --size switches the record off entirely: then no recorded palette is taken either,
  // even if the font is known.
  if (!a.Has("--size")) {
    // A font saved by Runica is found as --font finds it, and takes its recorded size and
    // palette; any other still needs --size.
    const Platform::StateRecord::FoundFont found = Platform::StateRecord::FindFont(options.input);
    if (found.recorded) {
      // The path found replaces the name typed, so later steps open the recorded file. The note
      // below still uses the typed name.
      options.input = found.path;
      options.width = found.record.width;
      options.height = found.record.height;
      std::error_code ec;
      const std::string& palette = found.record.palette;
      // The recorded palette, unless the GIMP palette beside it holds its picture's exact
      // colours: the export then takes those by itself, and says so.
      if (!options.palette && !palette.empty() && std::filesystem::is_regular_file(palette, ec) &&
          std::filesystem::file_size(palette, ec) == 768 && !ec && !RecordedGimpPalette(found.path)) {
        options.palette = palette;
      }
      // The palette is mentioned only when it came from the record and not from the command line.
      options.found = Platform::StateRecord::FoundNote(a.operands[0], found, true) +
                      (options.palette && !a.Has("--palette") ? ", with its palette " + *options.palette : std::string());
    }
  }
  // found is filled only where a recorded size was taken. Empty means that --size was given or
  // that nothing is recorded, and in the second case BoxSize refuses with the missing option's
  // name.
  if (options.found.empty()) {
    std::tie(options.width, options.height) = BoxSize(kFont, a, "--size", "the box size the font was saved at");
  }
  options.first = FirstGlyphCode(kFont, a);
  options.added = AddedFonts(kFont, a);
  // Comes after output is set, which it reads.
  TakeExportOptions(kFont, a, options);
  if (const auto background = a.Option("--background"); background && *background != "auto") {
    // A colour index, since a font file stores indices. With "auto" the field stays empty and the
    // colour is chosen from the glyphs later.
    options.background = NumberIn(*background, 0, 255);
    if (!options.background) Refuse(kFont, "--background must be a colour 0..255 or auto, not '" + *background + "'");
  }
  return options;
}

// #RRGGBB as 0xRRGGBB.
std::optional<std::uint32_t> HexColour(const std::string& text) {
  // Exactly seven characters, so the short form "#RGB" is refused.
  if (text.size() != 7 || text[0] != '#') return std::nullopt;
  std::uint32_t colour = 0;
  for (std::size_t n = 1; n < 7; ++n) {
    const char c = text[n];
    const int digit = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
    if (digit < 0) return std::nullopt;
    // Each digit shifts the earlier ones up by four bits, so red ends at the top: "#FF8000" grows
    // 0xF, 0xFF, 0xFF8 and ends as 0xFF8000. Six digits fill 24 of the 32 bits.
    colour = colour << 4 | static_cast<std::uint32_t>(digit);
  }
  return colour;
}

GrabCommand ParseGrab(const std::vector<std::string>& args) {
  const Arguments a = Split(kGrab, args);
  GrabCommand command;
  command.input = a.operands[0];
  command.output = a.operands[1];
  // Decides the rest of the function: the largest cell, which options are allowed, and whether
  // colours are indices or the picture's own.
  const bool direct = IsDirectExport(command.output);
  // A cell for a Runica font file must fit the font sizes it can hold, while an export takes
  // larger ones.
  std::tie(command.width, command.height) =
      BoxSize(kGrab, a, "--cell", "the size of the sheet's cells", direct ? kLargestCell : Platform::FontSizes::kLargestSide);
  // Checked against the whole of Unicode first, because exports need it; the branch for font files
  // narrows it to 255.
  command.first = NumberOption(kGrab, a, "--first", 0, 0x10FFFF, "a code 0..1114111").value_or(32);
  // At most the cells of 2 pixels that fit across the widest picture read.
  constexpr int kMostColumns = static_cast<int>(kMaxPictureSide / 2);
  // Left unset without --columns, so that the number fitting across can be worked out once the
  // picture's width is known.
  command.columns = NumberOption(kGrab, a, "--columns", 1, kMostColumns, "1.." + std::to_string(kMostColumns));
  const auto point = [&](const std::string& name, int& x, int& y) {
    const auto text = a.Option(name);
    // Returns before touching x and y, so an option not given leaves the command's defaults.
    if (!text) return;
    // Zero is allowed here, unlike in a cell size: cells may touch and the sheet may start in the
    // corner.
    const auto value = PairIn(*text, ",", 0, 65535);
    if (!value) Refuse(kGrab, name + " must be X,Y in pixels, e.g. 5,65, not '" + *text + "'");
    std::tie(x, y) = *value;
  };
  point("--origin", command.originX, command.originY);
  point("--gap", command.gapX, command.gapY);
  command.palette = a.Option("--palette");

  // Counts the options given, not the values: command.first is 32 both by default and for "--first
  // 32", and only the second is a choice.
  const int codeSources = (a.Has("--first") ? 1 : 0) + (a.Has("--chars") ? 1 : 0) + (a.Has("--chars-file") ? 1 : 0) +
                          (a.Has("--code-page") ? 1 : 0);
  if (codeSources > 1) {
    Refuse(kGrab, "give the cells' characters one way: --first, --chars, --chars-file or --code-page");
  }
  // This branch returns at its end, so what follows it concerns exports only.
  if (!direct) {
    // Into a Runica font file: codes 32..93 from --first, colour indices and their palette.
    for (const char* name : {"--chars", "--chars-file", "--code-page", "--background", "--proportional", "--spacing",
                             "--space-width", "--baseline", "--colour", "--no-colour", "--family", "--copyright",
                             "--format"}) {
      // Each of these would have no effect on a font file, so it is refused by name instead of
      // being dropped.
      if (a.Has(name)) {
        Refuse(kGrab, std::string(name) + " is for an export (OUT ending in " + ExportExtensions(", ", " or ") +
                          "); " + command.output + " is a Runica font file");
      }
    }
    if (command.first > 255) Refuse(kGrab, "--first must be a code 0..255 for a Runica font file");
    if (const auto only = a.Option("--only")) command.only = Characters(kGrab, "--only", *only);
    // A CEL brings its palette in its header. For another picture the indices written to the font
    // would mean nothing without the palette written along with them.
    if (!command.palette && !IsCelName(command.input)) {
      Refuse(kGrab, command.input + " is not a CEL: --palette OUT.COL is needed, the palette its colour indices refer to");
    }
    // Tested through links and for files that do not exist yet, before anything is read.
    if (command.palette && SameFile(*command.palette, command.output)) {
      Refuse(kGrab, "the font and --palette cannot go to the same file " + command.output);
    }
    return command;
  }
  // The counterpart of the refusals above: from here on the output is an export, which holds no
  // old glyphs to keep and no colour indices.
  if (a.Has("--only")) Refuse(kGrab, "--only replaces glyphs of a Runica font file, not of an export");
  if (command.palette) Refuse(kGrab, "--palette is for a Runica font file; an export takes the picture's own colours");
  // The texts of --chars are decoded here, while for --chars-file only the path is stored.
  if (const auto chars = a.Option("--chars")) command.chars = Characters(kGrab, "--chars", *chars);
  command.charsFile = a.Option("--chars-file");
  if (const auto page = a.Option("--code-page")) {
    if (*page != "437") Refuse(kGrab, "--code-page must be 437, not '" + *page + "'");
    command.codePage437 = true;
  }
  if (const auto background = a.Option("--background"); background && *background != "auto") {
    // A colour and not an index, as the export works in the picture's 8-bit colours. "auto" leaves
    // it unset.
    command.background = HexColour(*background);
    if (!command.background) Refuse(kGrab, "--background must be #RRGGBB or auto, not '" + *background + "'");
  }
  TakeExportOptions(kGrab, a, command);
  return command;
}

ImportCommand ParseImport(const std::vector<std::string>& args) {
  const Arguments a = Split(kImport, args);
  ImportCommand command;
  command.input = a.operands[0];
  command.output = a.operands[1];
  const auto ink = NumberOption(kImport, a, "--ink", 0, 255, "a colour 0..255");
  // There is no default ink. Keeping the optional tells an absent option from --ink 0, which is a
  // valid colour.
  if (!ink) Refuse(kImport, "--ink N is missing: the colour of the glyphs' pixels, e.g. --ink 15");
  command.ink = *ink;
  command.background = NumberOption(kImport, a, "--background", 0, 255, "a colour 0..255").value_or(0);
  // Equal colours would leave the glyphs invisible. As the background defaults to 0, --ink 0 is
  // refused unless --background names another colour.
  if (command.ink == command.background) Refuse(kImport, "--ink and --background must be two colours");
  return command;
}

SampleCommand ParseSample(const std::vector<std::string>& args) {
  const Arguments a = Split(kSample, args);
  SampleCommand command;
  command.input = a.operands[0];
  command.output = a.operands[1];
  // Always asks for --size: unlike ParseFont, this does not look the font up in the record.
  std::tie(command.width, command.height) = BoxSize(kSample, a, "--size", "the box size the font was saved at");
  command.first = FirstGlyphCode(kSample, a);
  command.added = AddedFonts(kSample, a);
  const auto text = a.Option("--text");
  // Tested for absence only, since Split has already refused an empty text.
  if (!text) Refuse(kSample, "--text is missing: the text to set, e.g. --text \"HELLO, WORLD\"");
  command.text = *text;
  // The default is whatever SampleCommand starts with, so it is kept in one place.
  command.scale = NumberOption(kSample, a, "--scale", 1, 16, "1..16").value_or(command.scale);
  command.palette = a.Option("--palette");
  command.setting.proportional = a.Has("--proportional");
  // The same limits and messages as in ExportOptions, which is not called because its other
  // options are unknown to sample. A change to a limit has to be made in both.
  command.setting.spacing = NumberOption(kSample, a, "--spacing", -(kLargestCell - 1), 31, "-254..31 pixels");
  command.setting.spaceWidth = NumberOption(kSample, a, "--space-width", 0, kLargestCell + 31, "0..286 pixels");
  if (command.setting.spaceWidth && !command.setting.proportional) {
    Refuse(kSample, "--space-width is for a --proportional font (otherwise space is as wide as the others)");
  }
  return command;
}

}  // namespace

// The way in: picks the subcommand by the first argument and hands the rest to its parser, which
// calls Split with its table and then checks the values. It returns one finished command or throws
// UsageError, and carries nothing out itself.
Command ParseCommandLine(const std::vector<std::string>& args) {
  if (args.empty()) throw UsageError(std::string("no subcommand given: ") + kSubcommands);
  // Searched before anything is parsed, so --help or -h gives the help wherever it stands, even in
  // a command line with other mistakes, after "--" or in the place of an option's value.
  const bool help = std::any_of(args.begin(), args.end(), [](const std::string& a) { return a == "--help" || a == "-h"; });
  // The bare word counts only in first place; elsewhere "help" may be a file's name.
  if (help || args[0] == "help") return HelpCommand{};
  const std::string& name = args[0];
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (name == kPicture.name) return ParsePicture(rest);
  if (name == kPalette.name) {
    // palette and view need no checks beyond Split's, so their commands are built here from the
    // operands, which Split guarantees to be two.
    const Arguments a = Split(kPalette, rest);
    return PaletteCommand{a.operands[0], a.operands[1]};
  }
  if (name == kView.name) {
    const Arguments a = Split(kView, rest);
    return ViewCommand{a.operands[0], a.operands[1], a.Option("--palette")};
  }
  if (name == kFont.name) return ParseFont(rest);
  if (name == kGrab.name) return ParseGrab(rest);
  if (name == kSample.name) return ParseSample(rest);
  if (name == kImport.name) return ParseImport(rest);
  // Reached only if no name matched: the parsers above return or throw.
  throw UsageError("unknown subcommand '" + name + "': " + kSubcommands);
}

}  // namespace Convert
