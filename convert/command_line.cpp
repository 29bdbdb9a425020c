// SPDX-License-Identifier: MIT
// convert/command_line.cpp — parsing runica-convert's arguments.
#include "convert/command_line.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <map>
#include <optional>
#include <tuple>
#include <utility>

#include "convert/pictures/cel_file.h"
#include "convert/pictures/picture_decode.h"
#include "platform/core/font_sizes.h"

namespace Convert {

const char kHelpText[] = R"(runica-convert: your own pictures into Runica, its fonts out.

  runica-convert picture IN OUT.CEL [--palette OUT.COL] [--fit pad|crop|scale] [--dither]
                         [--free-ui-colours]
    A PNG, GIF, BMP, PCX, TGA or JPEG picture as a full-screen CEL, and with --palette
    the palette file that shows it in its own colours. In Runica, LOAD PAL the palette,
    then LOAD CEL the picture.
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

  runica-convert font IN --size WxH OUT [--palette P.COL] [--first N]
                   [--background N|auto] [--colour|--no-colour] [--family NAME]
                   [--copyright TEXT] [--spacing N] [--format text|xml]
    A font file written by SAVE (or grab) as a PNG sheet, BDF, PSF, C header, TrueType
    or WOFF2 font or BMFont, by OUT's extension (.png .bdf .psf .psfu .h .ttf .woff2
    .fnt). --size is the box size at SAVE (2..31 each); --palette gives the colours of
    the PNG sheet, the TrueType font and the BMFont atlas (else the power-on palette);
    --first is the code of the first glyph (0..194, default 32). BDF, PSF and the
    TrueType outlines draw every pixel not of the background colour; --background auto
    (the default) takes the commonest colour of the glyphs' borders, named in the output
    line. The TrueType font (128 units a pixel, codes 32..126 and 160..255 as those
    Unicode characters) is named --family NAME (default: OUT's name), with --copyright
    TEXT. Glyphs of one colour are plain outlines, drawn in the text colour (CSS color);
    glyphs of more carry colour layers (COLR/CPAL) in those colours. --colour keeps the
    layers of one colour too, --no-colour leaves them out. .woff2 is the same font
    compressed, for a web page's @font-face. A BMFont is OUT.fnt (text, or --format xml)
    and its atlas OUT_0.png, the glyphs in their colours on transparent; --spacing N adds
    N pixels to each advance.
      runica-convert font MYFONT --size 10x10 myfont.bdf
      runica-convert font MYFONT --size 8x16 myfont.png --palette PALLETTE.COL
      runica-convert font MYFONT --size 10x10 MyFont.ttf --palette PALLETTE.COL
      runica-convert font MYFONT --size 10x10 myfont.woff2 --family "My Font"
      runica-convert font MYFONT --size 10x10 myfont.fnt --palette PALLETTE.COL

  runica-convert grab PICTURE --cell WxH OUT [--first C] [--columns N] [--origin X,Y]
                   [--gap X,Y] [--palette OUT.COL]
    A ready font sheet as a font file, as SAVE writes it: the picture (a CEL, or any
    picture `picture` takes, read whole at its own size) cut into cells of WxH
    (2..31 each) from X,Y (default 0,0) with X,Y pixels between them (default 0,0),
    --columns to a row (default: all that fit across). The first cell is code C (default
    32) and the next ones follow it; the font holds codes 32..93, the rest are left out.
    A cell not wholly inside the picture stays empty. A picture that is not a CEL needs
    --palette, the palette its colour indices refer to.
      runica-convert grab SAMPLE.CEL --cell 10x10 --origin 5,65 --gap 10,10 MYFONT
      runica-convert grab sheet.png --cell 8x16 MYFONT --palette MYFONT.COL

  runica-convert sample FONT --size WxH --text TEXT OUT.png [--scale N] [--palette P.COL]
                   [--first N]
    TEXT set in the font as a PNG in the glyphs' colours, each pixel N x N (1..16,
    default 1); characters the font does not hold are left out, with a note.
      runica-convert sample MYFONT --size 10x10 --text "HELLO, WORLD" hello.png --scale 4

Each file written is named on standard output. On failure runica-convert prints
"runica-convert: FILE: REASON", exits with 2 and leaves no file half-written.
)";

namespace {

constexpr const char* kSubcommands = "picture, palette, view, font, grab or sample";

struct OptionSpec {
  std::string name;
  bool takesValue;
};

struct Subcommand {
  std::string name;
  std::string usage;
  std::vector<std::string> operands;
  std::vector<OptionSpec> options;
};

const Subcommand kPicture = {"picture",
                             "picture IN OUT.CEL [--palette OUT.COL] [--fit pad|crop|scale] [--dither]"
                             " [--free-ui-colours]",
                             {"IN", "OUT.CEL"},
                             {{"--palette", true}, {"--fit", true}, {"--dither", false}, {"--free-ui-colours", false}}};
const Subcommand kPalette = {"palette", "palette IN.CEL OUT.COL", {"IN.CEL", "OUT.COL"}, {}};
const Subcommand kView = {"view", "view IN.CEL OUT.png [--palette P.COL]", {"IN.CEL", "OUT.png"}, {{"--palette", true}}};
const Subcommand kFont = {"font",
                          "font IN --size WxH OUT [--palette P.COL] [--first N] [--background N|auto]"
                          " [--colour|--no-colour] [--family NAME] [--copyright TEXT] [--spacing N]"
                          " [--format text|xml]",
                          {"IN", "OUT"},
                          {{"--size", true},
                           {"--palette", true},
                           {"--first", true},
                           {"--background", true},
                           {"--no-colour", false},
                           {"--colour", false},
                           {"--family", true},
                           {"--copyright", true},
                           {"--spacing", true},
                           {"--format", true}}};
const Subcommand kGrab = {"grab",
                          "grab PICTURE --cell WxH OUT [--first C] [--columns N] [--origin X,Y] [--gap X,Y]"
                          " [--palette OUT.COL]",
                          {"PICTURE", "OUT"},
                          {{"--cell", true},
                           {"--first", true},
                           {"--columns", true},
                           {"--origin", true},
                           {"--gap", true},
                           {"--palette", true}}};
const Subcommand kSample = {"sample",
                            "sample FONT --size WxH --text TEXT OUT.png [--scale N] [--palette P.COL] [--first N]",
                            {"FONT", "OUT.png"},
                            {{"--size", true}, {"--text", true}, {"--scale", true}, {"--palette", true}, {"--first", true}}};

struct Arguments {
  std::vector<std::string> operands;
  std::map<std::string, std::string> options;  // a flag's value is empty

  std::optional<std::string> Option(const std::string& name) const {
    const auto it = options.find(name);
    if (it == options.end()) return std::nullopt;
    return it->second;
  }
};

[[noreturn]] void Refuse(const Subcommand& sub, const std::string& what) { throw UsageError(sub.name + ": " + what); }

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
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    const std::size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    const auto known =
        std::find_if(sub.options.begin(), sub.options.end(), [&](const OptionSpec& o) { return o.name == name; });
    if (known == sub.options.end()) Refuse(sub, "unknown option " + name);
    if (out.options.count(name) != 0) Refuse(sub, name + " given twice");
    std::string value;
    if (!known->takesValue) {
      if (equals != std::string::npos) Refuse(sub, name + " takes no value");
    } else if (equals != std::string::npos) {
      value = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      value = args[++i];
    } else {
      Refuse(sub, name + " needs a value");
    }
    if (known->takesValue && value.empty()) Refuse(sub, name + " needs a value");
    out.options[name] = value;
  }
  if (out.operands.size() < sub.operands.size()) {
    Refuse(sub, "missing " + sub.operands[out.operands.size()] + "; usage: runica-convert " + sub.usage);
  }
  if (out.operands.size() > sub.operands.size()) Refuse(sub, "unexpected argument " + out.operands[sub.operands.size()]);
  return out;
}

// A whole decimal number in lo..hi, or nothing.
std::optional<int> NumberIn(const std::string& text, int lo, int hi) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end || value < lo || value > hi) return std::nullopt;
  return value;
}

// By name, through links, or (for files that exist) by device and inode: a hard link.
bool SameFile(const std::string& a, const std::string& b) {
  std::error_code same, ea, eb;
  if (std::filesystem::equivalent(a, b, same) && !same) return true;
  const auto pa = std::filesystem::weakly_canonical(std::filesystem::absolute(a, ea), ea);
  const auto pb = std::filesystem::weakly_canonical(std::filesystem::absolute(b, eb), eb);
  return ea || eb ? a == b : pa == pb;
}

PictureCommand ParsePicture(const std::vector<std::string>& args) {
  const Arguments a = Split(kPicture, args);
  PictureCommand command{a.operands[0], a.operands[1], a.Option("--palette"), Fit::Pad, a.options.count("--dither") != 0,
                         a.options.count("--free-ui-colours") != 0};
  if (const auto fit = a.Option("--fit"); fit && !ParseFit(*fit, command.fit)) {
    Refuse(kPicture, "--fit must be pad, crop or scale, not '" + *fit + "'");
  }
  if (command.palette && SameFile(*command.palette, command.output)) {
    Refuse(kPicture, "the picture and --palette cannot go to the same file " + command.output);
  }
  return command;
}

// Two whole numbers lo..hi joined by one of `separators`, as "10x10" or "5,65".
std::optional<std::pair<int, int>> PairIn(const std::string& text, const char* separators, int lo, int hi) {
  const std::size_t at = text.find_first_of(separators);
  if (at == std::string::npos) return std::nullopt;
  const auto first = NumberIn(text.substr(0, at), lo, hi);
  const auto second = NumberIn(text.substr(at + 1), lo, hi);
  if (!first || !second) return std::nullopt;
  return std::make_pair(*first, *second);
}

// --size WxH (or --cell WxH for grab): each side 2..31, as the box.
std::pair<int, int> BoxSize(const Subcommand& sub, const Arguments& a, const std::string& name,
                            const std::string& missing) {
  const auto text = a.Option(name);
  if (!text) Refuse(sub, name + " WxH is missing: " + missing + ", e.g. " + name + " 10x10");
  const auto size = PairIn(*text, "xX", Platform::FontSizes::kSmallestSide, Platform::FontSizes::kLargestSide);
  if (!size) Refuse(sub, name + " must be WxH with W and H 2..31, e.g. 10x10, not '" + *text + "'");
  return *size;
}

// --first for the commands that read a font: 62 glyphs from it on, the last code still a byte.
// Option `name` as a whole number in lo..hi: nothing when it is not given, a refusal
// ("NAME must be RANGE, not 'TEXT'") when it is not such a number.
std::optional<int> NumberOption(const Subcommand& sub, const Arguments& a, const std::string& name, int lo, int hi,
                                const std::string& range) {
  const auto text = a.Option(name);
  if (!text) return std::nullopt;
  const auto value = NumberIn(*text, lo, hi);
  if (!value) Refuse(sub, name + " must be " + range + ", not '" + *text + "'");
  return value;
}

int FirstGlyphCode(const Subcommand& sub, const Arguments& a) {
  return NumberOption(sub, a, "--first", 0, 255 - 61, "a code 0..194 (62 glyphs up to 255 at most)").value_or(32);
}

bool HasExtension(const std::string& path, const std::string& lowerCase) {
  std::string extension = std::filesystem::path(path).extension().string();
  for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return extension == lowerCase;
}

FontExportOptions ParseFont(const std::vector<std::string>& args) {
  const Arguments a = Split(kFont, args);
  FontExportOptions options;
  options.input = a.operands[0];
  options.output = a.operands[1];
  options.palette = a.Option("--palette");
  const bool trueType = HasExtension(options.output, ".ttf") || HasExtension(options.output, ".woff2");
  for (const std::string name : {"--colour", "--family", "--copyright"}) {
    if (a.Option(name) && !trueType) Refuse(kFont, name + " is for a TrueType or WOFF2 font (.ttf, .woff2) only");
  }
  if (a.Option("--colour") && a.Option("--no-colour")) {
    Refuse(kFont, "--colour and --no-colour cannot be given together");
  }
  if (a.Option("--colour")) options.colour = true;
  if (a.Option("--no-colour")) options.colour = false;
  options.family = a.Option("--family");
  options.copyright = a.Option("--copyright").value_or("");
  std::tie(options.width, options.height) = BoxSize(kFont, a, "--size", "the box size the font was saved at");
  options.first = FirstGlyphCode(kFont, a);
  const bool bmFont = HasExtension(options.output, ".fnt");
  if (a.Option("--spacing") && !bmFont) Refuse(kFont, "--spacing is for a BMFont (.fnt) only");
  options.spacing = NumberOption(kFont, a, "--spacing", 0, 31, "0..31 pixels").value_or(0);
  if (const auto format = a.Option("--format")) {
    if (!bmFont) Refuse(kFont, "--format is for a BMFont (.fnt) only");
    if (*format != "text" && *format != "xml") Refuse(kFont, "--format must be text or xml, not '" + *format + "'");
    options.xml = *format == "xml";
  }
  if (const auto background = a.Option("--background"); background && *background != "auto") {
    options.background = NumberIn(*background, 0, 255);
    if (!options.background) Refuse(kFont, "--background must be a colour 0..255 or auto, not '" + *background + "'");
  }
  return options;
}

GrabCommand ParseGrab(const std::vector<std::string>& args) {
  const Arguments a = Split(kGrab, args);
  GrabCommand command;
  command.input = a.operands[0];
  command.output = a.operands[1];
  std::tie(command.width, command.height) = BoxSize(kGrab, a, "--cell", "the size of the sheet's cells");
  command.first = NumberOption(kGrab, a, "--first", 0, 255, "a code 0..255").value_or(command.first);
  // At most the cells of 2 pixels that fit across the widest picture read.
  constexpr int kMostColumns = static_cast<int>(kMaxPictureSide / 2);
  command.columns = NumberOption(kGrab, a, "--columns", 1, kMostColumns, "1.." + std::to_string(kMostColumns));
  const auto point = [&](const std::string& name, int& x, int& y) {
    const auto text = a.Option(name);
    if (!text) return;
    const auto value = PairIn(*text, ",", 0, 65535);
    if (!value) Refuse(kGrab, name + " must be X,Y in pixels, e.g. 5,65, not '" + *text + "'");
    std::tie(x, y) = *value;
  };
  point("--origin", command.originX, command.originY);
  point("--gap", command.gapX, command.gapY);
  command.palette = a.Option("--palette");
  if (!command.palette && !IsCelName(command.input)) {
    Refuse(kGrab, command.input + " is not a CEL: --palette OUT.COL is needed, the palette its colour indices refer to");
  }
  if (command.palette && SameFile(*command.palette, command.output)) {
    Refuse(kGrab, "the font and --palette cannot go to the same file " + command.output);
  }
  return command;
}

SampleCommand ParseSample(const std::vector<std::string>& args) {
  const Arguments a = Split(kSample, args);
  SampleCommand command;
  command.input = a.operands[0];
  command.output = a.operands[1];
  std::tie(command.width, command.height) = BoxSize(kSample, a, "--size", "the box size the font was saved at");
  command.first = FirstGlyphCode(kSample, a);
  const auto text = a.Option("--text");
  if (!text) Refuse(kSample, "--text is missing: the text to set, e.g. --text \"HELLO, WORLD\"");
  command.text = *text;
  command.scale = NumberOption(kSample, a, "--scale", 1, 16, "1..16").value_or(command.scale);
  command.palette = a.Option("--palette");
  return command;
}

}  // namespace

Command ParseCommandLine(const std::vector<std::string>& args) {
  if (args.empty()) throw UsageError(std::string("no subcommand given: ") + kSubcommands);
  const bool help = std::any_of(args.begin(), args.end(), [](const std::string& a) { return a == "--help" || a == "-h"; });
  if (help || args[0] == "help") return HelpCommand{};
  const std::string& name = args[0];
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (name == kPicture.name) return ParsePicture(rest);
  if (name == kPalette.name) {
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
  throw UsageError("unknown subcommand '" + name + "': " + kSubcommands);
}

}  // namespace Convert
