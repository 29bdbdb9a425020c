// SPDX-License-Identifier: MIT
// convert/command_line.cpp — parsing runica-convert's arguments.
#include "convert/command_line.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <map>
#include <optional>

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
                   [--background N|auto] [--no-colour]
    A font file written by SAVE as a PNG sheet, BDF, PSF, C header or TrueType font,
    by OUT's extension (.png .bdf .psf .psfu .h .ttf). --size is the box size at SAVE
    (2..31 each); --palette gives the colours of the PNG sheet and the TrueType font;
    --first is the code of the first glyph (0..194, default 32). BDF, PSF and the
    TrueType outlines draw every pixel not of the background colour; --background
    auto (the default) takes the commonest colour of the glyphs' borders, named in
    the output line. The TrueType font (128 units a pixel, codes 32..126 and 160..255
    as those Unicode characters) carries colour layers (COLR/CPAL) unless --no-colour.
      runica-convert font MYFONT --size 10x10 myfont.bdf
      runica-convert font MYFONT --size 8x16 myfont.png --palette PALLETTE.COL
      runica-convert font MYFONT --size 10x10 MyFont.ttf --palette PALLETTE.COL

Each file written is named on standard output. On failure runica-convert prints
"runica-convert: FILE: REASON", exits with 2 and leaves no file half-written.
)";

namespace {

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
                          "font IN --size WxH OUT [--palette P.COL] [--first N] [--background N|auto] [--no-colour]",
                          {"IN", "OUT"},
                          {{"--size", true},
                           {"--palette", true},
                           {"--first", true},
                           {"--background", true},
                           {"--no-colour", false}}};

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

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ea, eb;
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

FontExportOptions ParseFont(const std::vector<std::string>& args) {
  const Arguments a = Split(kFont, args);
  FontExportOptions options;
  options.input = a.operands[0];
  options.output = a.operands[1];
  options.palette = a.Option("--palette");
  options.colour = a.options.count("--no-colour") == 0;
  const auto size = a.Option("--size");
  if (!size) Refuse(kFont, "--size WxH is missing: the box size the font was saved at, e.g. --size 10x10");
  const std::size_t x = size->find_first_of("xX");
  const auto width = x == std::string::npos ? std::nullopt : NumberIn(size->substr(0, x), 2, 31);
  const auto height = x == std::string::npos ? std::nullopt : NumberIn(size->substr(x + 1), 2, 31);
  if (!width || !height) Refuse(kFont, "--size must be WxH with W and H 2..31, e.g. 10x10, not '" + *size + "'");
  options.width = *width;
  options.height = *height;
  if (const auto first = a.Option("--first")) {
    // 62 glyphs from `first` on: the last code must still be a byte.
    const auto code = NumberIn(*first, 0, 255 - 61);
    if (!code) Refuse(kFont, "--first must be a code 0..194 (62 glyphs up to 255 at most), not '" + *first + "'");
    options.first = *code;
  }
  if (const auto background = a.Option("--background"); background && *background != "auto") {
    options.background = NumberIn(*background, 0, 255);
    if (!options.background) Refuse(kFont, "--background must be a colour 0..255 or auto, not '" + *background + "'");
  }
  return options;
}

}  // namespace

Command ParseCommandLine(const std::vector<std::string>& args) {
  if (args.empty()) throw UsageError("no subcommand given: picture, palette, view or font");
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
  throw UsageError("unknown subcommand '" + name + "': picture, palette, view or font");
}

}  // namespace Convert
